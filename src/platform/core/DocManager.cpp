/*
 * Matches file names against templates' wildcard filters, builds and initialises documents with
 * their first view, and keeps the list of open documents. CreateDoc and InitDoc hand a document to
 * Register before its own InitDoc runs. A document leaves docs_ through Unregister from its
 * destructor, so every delete here also shortens the list. Saves pass through FlushDoc or
 * SaveToItsFile, then MayWrite and RefusalToWrite, before Commit. RefusalToWrite refuses the
 * program's own files and any file another open document is kept in.
 */
#include "platform/core/DocManager.h"

#include <algorithm>
#include <cctype>

#include "platform/core/AtomicFile.h"

namespace vyn {

namespace {

unsigned char Fold(char c)
{
    // std::tolower takes an unsigned char value, so the char is widened through unsigned char
    // first; a negative char passed directly would be out of its range.
    return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
}

// Wildcard match with '*' and '?'; iterative with one backtrack point, so that a long name
// against many stars cannot blow up.
bool WildMatch(const std::string& pattern, const std::string& name)
{
    // starP is the last '*' seen and starN the name position that star has absorbed up to; only
    // this one point is ever backtracked to, which keeps the work bounded.
    std::size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            // Let the last star absorb one more character and retry: for "*.plt" against "a.plt",
            // 'a' fails against '.', so n moves to 1 and ".plt" then matches to the end.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string Trim(const std::string& s)
{
    // Only spaces are trimmed, so "*.plt; *.PLT" yields two clean patterns.
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// Whether the document is kept in the file the path names, however either spells it.
bool KeptIn(const TDocument& doc, const std::string& path)
{
    if (path.empty() || !doc.HasDocPath()) return false;
    return doc.GetDocPath() == path || SameFile(doc.GetDocPath(), path);
}

// The same for a name looked at once.
bool KeptIn(const TDocument& doc, const std::string& path, const LookedAtName& looked)
{
    if (path.empty() || !doc.HasDocPath()) return false;
    // The given name is looked at once by the caller; only the document's own path is looked at
    // here.
    return doc.GetDocPath() == path || LookedAtName(doc.GetDocPath()).SameAs(looked);
}

}  // namespace

TDocTemplate::TDocTemplate(std::string description, std::string filter, std::string defaultExt,
                           long flags)
    : description_(std::move(description)),
      filter_(std::move(filter)),
      defaultExt_(std::move(defaultExt)),
      flags_(flags)
{
}

bool TDocTemplate::MatchesPath(const std::string& path) const
{
    const std::string name = DocTitleOf(path);
    if (name.empty()) return false;
    std::size_t start = 0;
    // The "<=" visits the empty piece after a trailing ';' as well; empty pieces are skipped
    // below.
    while (start <= filter_.size()) {
        std::size_t end = filter_.find(';', start);
        if (end == std::string::npos) end = filter_.size();
        const std::string pattern = Trim(filter_.substr(start, end - start));
        if (!pattern.empty() && WildMatch(pattern, name)) return true;
        start = end + 1;
    }
    return false;
}

TDocManager::TDocManager() = default;

TDocManager::~TDocManager()
{
    while (!docs_.empty()) delete docs_.back();
    templates_.clear();
}

TDocTemplate& TDocManager::AddTemplate(std::unique_ptr<TDocTemplate> tpl)
{
    templates_.push_back(std::move(tpl));
    return *templates_.back();
}

std::vector<TDocTemplate*> TDocManager::GetTemplates() const
{
    std::vector<TDocTemplate*> list;
    for (const auto& tpl : templates_) list.push_back(tpl.get());
    return list;
}

TDocTemplate* TDocManager::FindTemplate(const std::string& description) const
{
    for (const auto& tpl : templates_)
        if (tpl->GetDescription() == description) return tpl.get();
    return nullptr;
}

TDocTemplate* TDocManager::MatchTemplate(const std::string& path) const
{
    for (const auto& tpl : templates_)
        if (tpl->IsVisible() && tpl->MatchesPath(path)) return tpl.get();
    return nullptr;
}

TDocument* TDocManager::CreateDoc(TDocTemplate& tpl, const std::string& path, long flags)
{
    std::unique_ptr<TDocument> doc = tpl.ConstructDoc(nullptr);
    if (!doc) return nullptr;
    return InitDoc(std::move(doc), tpl, path, flags);
}

TDocument* TDocManager::InitDoc(std::unique_ptr<TDocument> owned, TDocTemplate& tpl,
                                const std::string& path, long flags)
{
    if (!owned) return nullptr;
    // From here the document is not held by any smart pointer; every failing branch below deletes
    // it itself.
    TDocument* doc = owned.release();
    doc->SetTemplate(&tpl);
    if (!(flags & dtNewDoc) && !path.empty()) {
        doc->SetDocPath(path);
        // Where the document is named in lists and reports: its file's name.
        if (doc->GetTitle().empty()) doc->SetTitle(DocTitleOf(path));
    }
    // Registered before the document's InitDoc, so it already knows its manager; a delete on
    // failure takes it off the list again through its destructor.
    Register(*doc);
    if (!doc->InitDoc()) {
        delete doc;
        return nullptr;
    }
    if (!(flags & dtNoAutoView) && !CreateView(tpl, *doc)) {
        // A document nobody can see would stay open for ever.
        delete doc;
        return nullptr;
    }
    return doc;
}

TView* TDocManager::CreateView(TDocTemplate& tpl, TDocument& doc)
{
    std::unique_ptr<TView> view = tpl.ConstructView(doc);
    if (!view) return nullptr;
    TView* v = view.release();  // the document owns its views from here on
    if (onViewCreated) onViewCreated(*v);
    return v;
}

TDocument* TDocManager::FindDocument(const std::string& path) const
{
    for (TDocument* doc : docs_)
        if (KeptIn(*doc, path)) return doc;
    return nullptr;
}

void TDocManager::AddProgramFile(int id, std::function<std::string()> path)
{
    programFiles_.emplace_back(id, std::move(path));
}

TDocManager::WriteRefusal TDocManager::RefusalToWrite(const std::string& path, const TDocument* saving) const
{
    WriteRefusal why;
    if (path.empty()) return why;
    // Looked at once, however many files it is compared with.
    const LookedAtName looked(path);
    for (const auto& [id, file] : programFiles_) {
        // A function left empty counts as naming no file.
        const std::string own = file ? file() : std::string();
        if (!own.empty() && (own == path || LookedAtName(own).SameAs(looked))) {
            why.programFile = id;
            why.file = own;
            return why;
        }
    }
    for (TDocument* doc : docs_)
        if (doc != saving && KeptIn(*doc, path, looked)) {
            why.holder = doc;
            why.file = doc->GetDocPath();
            break;
        }
    return why;
}

bool TDocManager::MayWrite(const std::string& path, const TDocument* saving)
{
    const WriteRefusal why = RefusalToWrite(path, saving);
    if (why && onWriteRefused) onWriteRefused(path, why);
    return !why;
}

bool TDocManager::SaveToItsFile(TDocument& doc)
{
    return doc.EndOpenEdits() && MayWrite(doc.GetDocPath(), &doc) && doc.Commit(true);
}

bool TDocManager::CloseDoc(TDocument& doc)
{
    if (!doc.CanClose()) return false;
    doc.Close();
    delete &doc;
    return true;
}

bool TDocManager::CloseAll()
{
    // The questions may change docs_, so a snapshot is walked and each document is asked only
    // while it is still listed; the first refusal stops the loop with nothing yet closed.
    const std::vector<TDocument*> snapshot = docs_;
    for (TDocument* doc : snapshot)
        if (std::find(docs_.begin(), docs_.end(), doc) != docs_.end() && !doc->CanClose())
            return false;
    // Reached only when every document agreed; each delete removes the back entry through the
    // destructor.
    while (!docs_.empty()) {
        TDocument* doc = docs_.back();
        doc->Close();
        delete doc;
    }
    return true;
}

TDocument* TDocManager::GetCurrentDoc() const
{
    return active_ ? &active_->GetDocument() : nullptr;
}

bool TDocManager::FlushDoc(TDocument& doc)
{
    // Without onAskSave, the answer is Cancel and the document stays open.
    const SaveAnswer answer = onAskSave ? onAskSave(doc) : SaveAnswer::Cancel;
    switch (answer) {
    case SaveAnswer::Discard:
        return true;
    case SaveAnswer::Cancel:
        return false;
    case SaveAnswer::Save:
        break;
    }
    if (!doc.HasDocPath()) {
        const std::string path = onAskSavePath ? onAskSavePath(doc) : std::string();
        if (path.empty()) return false;
        // The name is checked before it is set, so a refused name never becomes the document's.
        if (!MayWrite(path, &doc)) return false;
        doc.SetDocPath(path);
        // A file that could not be written is not the document's: it stays unnamed, and the
        // next save asks for a name again.
        if (!doc.Commit(true)) {
            doc.SetDocPath(std::string());
            return false;
        }
        // The close may still be cancelled by a later question: the document then stays open
        // and must be known by the file it is kept in from now on.
        doc.SetTitle(DocTitleOf(path));
        if (onDocRenamed) onDocRenamed(doc);
        return true;
    }
    // A document with a path is saved in place: open edits ended, the file checked, then
    // committed.
    return SaveToItsFile(doc);
}

void TDocManager::Register(TDocument& doc)
{
    doc.manager_ = this;
    // A document registered twice still appears once in the list.
    if (std::find(docs_.begin(), docs_.end(), &doc) == docs_.end()) docs_.push_back(&doc);
}

void TDocManager::Unregister(TDocument& doc)
{
    docs_.erase(std::remove(docs_.begin(), docs_.end(), &doc), docs_.end());
    doc.manager_ = nullptr;
}

void TDocManager::ViewDestroyed(const TView* view)
{
    // The active pointer is cleared before the view it names is gone.
    if (active_ == view) active_ = nullptr;
    if (onViewDestroyed) onViewDestroyed(view);
}

void TDocManager::LastViewGone(TDocument& doc)
{
    // Reached from DetachView while the last view is being destroyed; the document is closed and
    // deleted here, which also unregisters it.
    doc.Close();
    delete &doc;
}

}  // namespace vyn
