#include "platform/gui/FileDialog.h"

#include <QDir>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPushButton>
#include <QPointer>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QSettings>
#include <QStringList>
#include <QTreeView>
#include <QUrl>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <private/qfiledialog_p.h>
#include <private/qfilesystemmodel_p.h>
#include <QTimer>
#include <QToolButton>
#include <QComboBox>
#include <QListView>
#include <atomic>
#include <chrono>
#include <set>
#include <sys/stat.h>

#include "platform/core/AtomicFile.h"
#include "platform/core/StringTable.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/MsgBox.h"
#include "platform/gui/Window.h"

namespace vyn {

namespace {
std::function<std::string(bool, const std::string&)> gAnswer;
TWriteNameCheck gWriteNameCheck;

constexpr int kStrReplaceFile = 23858;  // "%s already exists.\nDo you want to replace it?"

constexpr int kMsgFolderDoesNotAnswer = 21153;  // "Its folder does not answer (...)."

// A file of that name is there to be replaced (a link counts by what it names). Looked at as a
// write's request is: a folder that answers slowly is waited for, and one that does not answer
// holds none the dialog could know of (the write after it is given up on as well).
bool FileStandsThere(const std::string& name)
{
    auto st = std::make_shared<struct stat>();
    const int error = ChangeWithin(name, [name, st](const std::atomic<bool>&) {
        return ::stat(name.c_str(), st.get()) == 0 ? 0 : errno;
    }, RequestWaitMs());
    return error == 0 && S_ISREG(st->st_mode);
}

// MayWriteChosenFile, with whether a file stands there asked of standsThere (once the check let
// the name pass).
bool MayWriteKnown(TWindow* parent, const std::string& path, const TDocument* saving, const std::string& caption,
                   const std::function<bool()>& standsThere);

// ------------------------------------------------------------ the folders the dialog lists
//
// The toolkit's dialog looks at a folder on the user's thread as it goes there (the folder and
// each folder above it, every name typed into the name field), and lists it on a thread of its
// own that the dialog's end waits for: a folder that stops answering (a network folder that
// hangs, a file system whose daemon stalls) would hold the whole program, and a folder holding
// such a mount point would hold the dialog's end. So every folder the dialog is to show is looked
// at first, within the file service's bound, as the listing would look at it: the folder read,
// and each name in it that leads to another file system (a mount point) or elsewhere (a link)
// looked at by itself.

// The name typed (absolute, or in the folder shown), as the toolkit takes it while it is typed.
QString TypedName(const QString& typed, const QString& shown)
{
    QString text = typed;
    if (text == u"~" || text.startsWith(u"~/")) text = QDir::homePath() + text.mid(1);
    return QDir::cleanPath(QDir::isAbsolutePath(text) ? text : shown + u'/' + text);
}

// What was typed into the name field since a Return on typed: the text after it while the field
// still begins with it (no slash to lead the name out of the folder it opened), else the text as
// the user made it over.
QString TypedSince(const QString& text, const QString& typed)
{
    if (!text.startsWith(typed)) return text;
    QString since = text.mid(typed.size());
    while (since.startsWith(u'/')) since.remove(0, 1);
    return since;
}

QString FolderOfName(const QString& path)
{
    const int slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// The folders the user was told about for the dialog being opened: each is told once.
std::set<QString>& gToldFolders = *new std::set<QString>;

// The title of the dialog being opened, the caption of what it tells.
std::string& gDialogTitle = *new std::string;

void TellFolderDoesNotAnswer(const QString& folder)
{
    if (!gToldFolders.insert(QDir::cleanPath(folder)).second) return;
    const std::string text = QDir::toNativeSeparators(folder).toStdString() + "\n" + GetResStringStd(kMsgFolderDoesNotAnswer);
    MessageBox(nullptr, text, gDialogTitle, MB_OK | MB_ICONEXCLAMATION);
}

// The folders the toolkit's dialog remembers between dialogs (its sidebar's, the history of its
// look-in list, in its settings): it would look at each on the user's thread while the dialog is
// made (and at the history's as the look-in list opens). So they are taken out of the settings
// while the dialog is made and given back to it one by one, as each answers; one that has not
// answered by the dialog's end is put back in the settings as it was.
struct RememberedFolders {
    QStringList shortcuts, history;
};

const char* const kRememberedKeys[] = {"shortcuts", "history"};

RememberedFolders TakeRememberedFolders()
{
    // The one in the process goes before the one in the settings.
    QFileDialogPrivate::setLastVisitedDirectory(QUrl::fromLocalFile(QStringLiteral("/")));
    RememberedFolders taken;
    QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    settings.beginGroup(QStringLiteral("FileDialog"));
    for (const char* key : kRememberedKeys) {
        const QStringList remembered = settings.value(key).toStringList();
        QStringList kept;
        for (const QString& entry : remembered) {
            const QUrl url(entry);
            // The computer's own entry ("file:") names no folder.
            if (!url.isLocalFile() || url.toLocalFile().isEmpty()) kept << entry;
            else (key == kRememberedKeys[0] ? taken.shortcuts : taken.history) << entry;
        }
        if (kept != remembered) settings.setValue(key, kept);
    }
    return taken;
}

// Puts back the folders taken that the dialog did not take up again, where they stood.
void PutBackRememberedFolders(const RememberedFolders& left)
{
    QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    settings.beginGroup(QStringLiteral("FileDialog"));
    for (const char* key : kRememberedKeys) {
        const QStringList& back = key == kRememberedKeys[0] ? left.shortcuts : left.history;
        if (back.isEmpty()) continue;
        QStringList now = settings.value(key).toStringList();
        for (const QString& entry : back)
            if (!now.contains(entry)) now << entry;
        settings.setValue(key, now);
    }
}

QString QtFilter(const std::string& filter)
{
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // The dialog reads the patterns from the parentheses; a text that already names them
        // ("Plates (*.plt)") is not given them a second time.
        const QString patterns = "(" + QString(parts[i + 1]).replace(';', ' ') + ")";
        out << (parts[i].trimmed().endsWith(patterns) ? parts[i] : parts[i] + " " + patterns);
    }
    return out.join(";;");
}

QWidget* Owner(TWindow* parent) { return parent ? parent->Widget() : nullptr; }

// Icons and type names from the names alone. Qt's own provider opens every listed file to
// guess its type from the content, and a file such as /proc/kmsg keeps that read waiting
// for ever, with the program's only thread inside it.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot()) return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile()) return QFileIconProvider::type(info);  // no content read for these
        // By the name alone: asked of a file, the database looks at it again (whether it is a
        // device), on the user's thread where the list asks.
        const QList<QMimeType> named = QMimeDatabase().mimeTypesForFileName(info.fileName());
        const QMimeType mime = named.isEmpty() ? QMimeDatabase().mimeTypeForName(QStringLiteral("application/octet-stream")) : named.first();
        // An ending the desktop does not know (a plate's, a report's) is named by itself.
        if (mime.isDefault()) return info.suffix().isEmpty() ? QStringLiteral("File") : info.suffix().toUpper() + " File";
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }
};

// The completion of the name field: the toolkit's, over the dialog's list, but only where the
// folder it completes in is known to answer. Completing a name has the list's thread read that
// folder (the folders above it it only walks as far as they were read already), which a folder
// that never answers would hold for good, and the dialog's end with it. Whether it answers is
// asked aside (mayRead answers at once from what is known, and asks what is not): the completion
// follows when the answer comes.
class AnsweringCompleter final : public QCompleter {
public:
    using MayRead = std::function<bool(const QString& typed, const QString& way)>;
    AnsweringCompleter(QFileSystemModel* model, const QFileDialog* dialog, MayRead mayRead, QObject* parent)
        : QCompleter(model, parent), dialog_(dialog), mayRead_(std::move(mayRead))
    {
    }
    QStringList splitPath(const QString& path) const override
    {
        const QString name = TypedName(path, dialog_->directory().absolutePath());
        // The folder the completion lists: the one typed up to its last slash.
        const QString way = path.endsWith(u'/') ? name : FolderOfName(name);
        // A part no folder holds: nothing is completed, nothing read.
        if (!mayRead_(path, way)) return {QStringLiteral("\u0001")};
        // The folder's own end counts: "folder/" completes in it.
        return QCompleter::splitPath(path.endsWith(u'/') ? name + u'/' : name);
    }
    QString pathFromIndex(const QModelIndex& index) const override
    {
        // A name in the folder shown completes to the name alone, as the user typed it.
        const QString path = QCompleter::pathFromIndex(index);
        const QString shown = QDir::cleanPath(dialog_->directory().absolutePath());
        const QString prefix = shown == u"/" ? shown : shown + u'/';
        return path.startsWith(prefix) && !lastTypedAbsolute() ? path.mid(prefix.size()) : path;
    }

private:
    bool lastTypedAbsolute() const { return QDir::isAbsolutePath(completionPrefix()) || completionPrefix().startsWith(u'~'); }
    const QFileDialog* dialog_;
    MayRead mayRead_;
};

// ------------------------------------------------------------ the name typed, looked at aside
//
// A name typed is a file the dialog must look at: whether it is there (Open greys for a name that
// is not), whether it is a folder (Save then opens it), what the default ending adds. While the
// user types, each key asks again, and a folder answering slowly (a network folder over a slow
// line) held every key for the time of several answers. So the keys never wait: what the name
// is, and whether the completion may read the folder it completes in, is looked at aside as the
// dialog looks at a folder it goes to (FolderLook, NameLooks), and shown when the answer comes,
// for the name still typed.

// A name typed, taken as Open and Save take it: in the folder shown unless absolute, a leading
// "~" the home folder (unless a file of that name is there), the default ending added to a name
// that has none and is no folder.
struct TakenName {
    QString path;
    // Of the look at path: 0 (st filled), ENOENT..., ETIMEDOUT when it, or its folder, did not
    // answer.
    int looked = 0;
    struct stat st {};
    bool Folder() const { return looked == 0 && S_ISDIR(st.st_mode); }
};

struct NameQuestion {
    QString typed, shown, defaultSuffix;
    // The folder the completion would read, when it asks; else empty.
    QString way;
};

struct NameAnswer {
    NameQuestion asked;
    TakenName taken;
    bool wayLists = false;
    // The folders on the way, down to it, with all the list asks of them known.
    std::vector<std::pair<QString, QFileInfo>> wayChain;
};

// ------------------------------------------------------------ the folders gone to, looked at aside
//
// Going to a folder, the toolkit looks at it and at each folder above it on the user's thread
// (whether it exists, what it is, what the user may do there), several requests each, and a
// folder answering slowly held every click for seconds. So the folder is looked at first on a
// thread of its own, as the toolkit would look at it and as its listing would (the folder read,
// each mount point and link in it looked at), and the dialog goes there only once the answer
// came, the toolkit then finding all it looks at known already. Meanwhile every key and click is
// handled. A folder is given up on only while one request makes no progress, never for being
// slow: a folder answering each request after seconds is waited for.

// One request may go unanswered for as long as the file service waits for one of a read or a
// write (RequestWaitMs) before its folder counts as not answering: the dialog judges a folder as
// every other step on the user's files does, so a folder a save would wait for is never said not
// to answer in the dialog. A look at a name deep in a network folder that keeps no names is one
// call of the system but a request of the folder for each folder on the way.

qint64 SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct FolderAnswer {
    // 0 when the folder can be shown; else the errno of the look (ENOENT, ENOTDIR, EACCES...).
    int error = 0;
    // The root, then each folder down to the one looked at, with all the toolkit asks of them
    // known.
    std::vector<std::pair<QString, QFileInfo>> chain;
};

class FolderLook {
public:
    explicit FolderLook(QString folder) : folder_(std::move(folder)) { Progress(folder_); }

    // Looks at the folder on a thread of its own; it may never end (a folder that stalls), and
    // holds only what it shares with this look.
    static std::shared_ptr<FolderLook> Start(const QString& folder)
    {
        auto look = std::make_shared<FolderLook>(QDir::cleanPath(folder));
        std::thread([look] {
            look->Run();
            look->ended_ = true;
        }).detach();
        return look;
    }

    // Looks at a name typed as Open and Save take it (TakenName), on a thread of its own.
    static std::shared_ptr<FolderLook> StartName(const QString& typed, const QString& shown, const QString& defaultSuffix)
    {
        auto look = std::make_shared<FolderLook>(QDir::cleanPath(shown));
        std::thread([look, typed, shown, defaultSuffix] {
            look->RunName(typed, shown, defaultSuffix);
            look->ended_ = true;
        }).detach();
        return look;
    }

    // Looks at what the name typed asks (NameQuestion): the name, as StartName, when one is
    // typed, and the folder the completion would read, as Start, when it asks for one.
    static std::shared_ptr<FolderLook> StartQuestion(const NameQuestion& question)
    {
        auto look = std::make_shared<FolderLook>(QDir::cleanPath(question.way.isEmpty() ? question.shown : question.way));
        std::thread([look, question] {
            if (!question.typed.isEmpty()) look->RunName(question.typed, question.shown, question.defaultSuffix);
            // The folder shown, and those above it, the list knows already: only its listing is
            // looked at again.
            if (!question.way.isEmpty()) {
                if (QDir::cleanPath(question.way) == QDir::cleanPath(question.shown)) look->answer_.error = look->ReadAsListed();
                else look->Run();
            }
            look->ended_ = true;
        }).detach();
        return look;
    }

    const QString& Folder() const { return folder_; }
    bool Ended() const { return ended_; }
    // Waits for the end a moment at most: a folder that answers at once is gone to at once.
    bool EndsWithin(int ms) const
    {
        const qint64 until = SteadyMs() + ms;
        while (!ended_ && SteadyMs() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ended_;
    }
    // The name looked at (StartName), read only once Ended().
    const TakenName& Taken() const { return taken_; }
    // Read only once Ended().
    const FolderAnswer& Answer() const { return answer_; }
    // The name of the request that has waited past the bound, or empty.
    QString Unanswered() const
    {
        if (ended_ || SteadyMs() - lastProgress_ < RequestWaitMs()) return {};
        std::lock_guard<std::mutex> guard(m_);
        return at_;
    }

private:
    void Progress(const QString& at)
    {
        {
            std::lock_guard<std::mutex> guard(m_);
            at_ = at;
        }
        lastProgress_ = SteadyMs();
    }

    // Every look of the toolkit at a folder, one request at a time, so that each answer counts
    // as progress; the answers stay in info.
    bool Know(QFileInfo& info)
    {
        const QString path = info.absoluteFilePath();
        Progress(path);
        const bool exists = info.exists();
        for (const auto& ask : std::initializer_list<std::function<void()>>{
                 [&] { (void)info.isSymLink(); }, [&] { (void)info.isReadable(); }, [&] { (void)info.isWritable(); },
                 [&] { (void)info.isExecutable(); }, [&] { (void)info.permissions(); }, [&] { (void)info.size(); },
                 [&] { (void)info.lastModified(); }, [&] { (void)info.isHidden(); }, [&] { (void)info.isDir(); },
                 [&] { (void)info.isFile(); }}) {
            Progress(path);
            ask();
        }
        Progress(path);
        return exists;
    }

    int Stat(const QString& path, struct stat& st)
    {
        Progress(path);
        const int error = ::stat(path.toStdString().c_str(), &st) == 0 ? 0 : errno;
        Progress(path);
        return error;
    }

    void RunName(const QString& typed, const QString& shown, const QString& defaultSuffix)
    {
        QString path = QDir::isAbsolutePath(typed) ? typed : QDir(shown).absoluteFilePath(typed);
        struct stat st {};
        if ((typed == u"~" || typed.startsWith(u"~/")) && Stat(path, st) == ENOENT) path = QDir::homePath() + typed.mid(1);
        const bool isFolder = Stat(path, st) == 0 && S_ISDIR(st.st_mode);
        if (!defaultSuffix.isEmpty() && !isFolder && !QFileInfo(path).fileName().contains(u'.'))
            path += u'.' + defaultSuffix;
        taken_.path = path;
        taken_.looked = Stat(path, taken_.st);
    }

    void Run()
    {
        QString path = QStringLiteral("/");
        const QStringList parts = folder_.split(u'/', Qt::SkipEmptyParts);
        for (int i = -1; i < parts.size(); ++i) {
            if (i >= 0) path = (i == 0 ? QString() : path) + u'/' + parts[i];
            QFileInfo info(path);
            info.setCaching(true);
            if (!Know(info)) {
                answer_.error = ENOENT;
                break;
            }
            answer_.chain.emplace_back(i < 0 ? QStringLiteral("/") : parts[i], info);
            if (!info.isDir()) {
                answer_.error = ENOTDIR;
                break;
            }
        }
        if (answer_.error == 0) answer_.error = ReadAsListed();
        Progress(folder_);
    }

    // The folder read as its listing reads it: a mount point or a link in it looked at by
    // itself, so that the listing (which the dialog's end waits for) never meets one that stalls.
    int ReadAsListed()
    {
        const std::string path = folder_.toStdString();
        DIR* dir = ::opendir(path.c_str());
        if (!dir) return errno;
        std::vector<std::pair<std::string, unsigned char>> names;
        for (;;) {
            Progress(folder_);
            const dirent* entry = ::readdir(dir);
            if (!entry) break;
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.emplace_back(name, entry->d_type);
        }
        ::closedir(dir);
        const std::set<std::string> points = MountPoints();
        const std::string prefix = path == "/" ? path : path + "/";
        for (const auto& [name, type] : names) {
            const std::string entry = prefix + name;
            if (type != DT_LNK && type != DT_UNKNOWN && points.count(entry) == 0) continue;
            Progress(QString::fromStdString(entry));
            struct stat st;
            (void)::stat((entry + "/.").c_str(), &st);
        }
        return 0;
    }

    const QString folder_;
    std::atomic<qint64> lastProgress_{0};
    std::atomic<bool> ended_{false};
    mutable std::mutex m_;
    QString at_;
    FolderAnswer answer_;
    TakenName taken_;
};

// The questions about the names typed, each looked at by a FolderLook of its own: the answers
// come as the folder gives them, for the last name typed in each folder (a name typed while the
// one before in its folder is looked at waits its turn). A folder that leaves a request of a look
// unanswered for the dialog's bound is answered as not known (the name stays to be tried, the
// completion does not read there), and names typed elsewhere meanwhile are looked at all the
// same: one folder that stalls holds no answer of another. Followed from the user's thread.
class NameLooks {
public:
    explicit NameLooks(std::function<void(const NameAnswer&)> take) : take_(std::move(take)) {}

    // The name and the way, each a look of its own: the name is answered without waiting for
    // the listing of the way.
    void Ask(const NameQuestion& question)
    {
        NameQuestion name = question, way = question;
        name.way.clear();
        way.typed.clear();
        Slot& named = slots_[FolderOfName(TypedName(name.typed, name.shown))];
        Put(named, std::move(name));
        if (!way.way.isEmpty()) Put(ways_[way.way], std::move(way));
    }

    void Follow()
    {
        std::vector<NameAnswer> answers;
        for (std::map<QString, Slot>* slots : {&slots_, &ways_}) {
            for (auto& [folder, slot] : *slots) {
                if (!slot.look) continue;
                NameAnswer answer;
                answer.asked = slot.asked;
                if (slot.look->Ended()) {
                    answer.taken = slot.look->Taken();
                    // A folder the completion reads that is not there lists nothing: it answered.
                    answer.wayLists = !answer.asked.way.isEmpty();
                    if (slot.look->Answer().error == 0) answer.wayChain = slot.look->Answer().chain;
                } else if (!slot.look->Unanswered().isEmpty()) {
                    // Left to end by itself.
                    answer.taken.looked = ETIMEDOUT;
                } else {
                    continue;
                }
                slot.look.reset();
                if (slot.next) {
                    Start(slot, std::move(*slot.next));
                    slot.next.reset();
                }
                answers.push_back(std::move(answer));
            }
        }
        for (const NameAnswer& answer : answers) take_(answer);
    }

private:
    struct Slot {
        std::shared_ptr<FolderLook> look;
        NameQuestion asked;
        std::optional<NameQuestion> next;
    };
    static void Start(Slot& slot, NameQuestion question)
    {
        slot.look = FolderLook::StartQuestion(question);
        slot.asked = std::move(question);
    }
    static void Put(Slot& slot, NameQuestion question)
    {
        if (slot.look) slot.next = std::move(question);
        else Start(slot, std::move(question));
    }
    std::function<void(const NameAnswer&)> take_;
    // The names, by their folder; the ways the completion reads, by themselves.
    std::map<QString, Slot> slots_, ways_;
};

// The sidebar's way to a folder, which the toolkit gives only by a signal of a private class.
class UrlGate final : public QObject {
    Q_OBJECT
public:
    UrlGate(QObject* parent, std::function<void(const QUrl&)> go) : QObject(parent), go_(std::move(go)) {}
public Q_SLOTS:
    void Go(const QUrl& url) { go_(url); }

private:
    std::function<void(const QUrl&)> go_;
};

// The dialog of every file name the program asks for, opened or saved: our own widgets, so that
// the listing is ours too (a dialog of the desktop would guess types from contents again),
// listing by names from the start: even a file selected before the dialog shows is looked up in
// the list.
//
// The name is the name field's text, whole. The toolkit's own reading (selectedFiles) takes
// quotes as the marks of several names and splits the text at them, so that a name holding a
// quote became another name, written or opened without a word; no dialog here takes several
// names, so a quote is just a character of the name.
//
// The save dialog's own replace question is left out, for the program's check of the name must
// come first, and both come before the dialog takes the name.
class NameDialog final : public QFileDialog {
public:
    // Whether Open (Save), asked for, waits for the answer of a look before it acts.
    bool WaitsForAnAnswer() const { return nameLook_ != nullptr || (look_ != nullptr && acceptShown_); }

    // start: the folder to show first, which is left for one that answers when it does not.
    NameDialog(QWidget* owner, const QString& title, const QString& nameFilter, bool save, const TDocument* saving,
               NameOnlyIconProvider& icons, const QString& start)
        : QFileDialog(owner, title, StartFolder(), nameFilter), saving_(saving)
    {
        BackToCurrentFolder();
        clock_.start();
        setOption(QFileDialog::DontUseNativeDialog);
        // What changes in a folder while it is shown is not watched: the watch would look at
        // the folder again on the user's thread.
        if (auto* model = findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model")))
            model->setOption(QFileSystemModel::DontWatchForChanges);
        GateEveryWayToAFolder();
        setIconProvider(&icons);
        // The program's files come from systems that do not tell "TXT" from "txt": a filter
        // matches an ending in any case.
        setFilter(filter() & ~QDir::CaseSensitive);
        setOption(QFileDialog::DontConfirmOverwrite);
        setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The looks at a folder gone to are followed from the user's thread.
        auto* follow = new QTimer(this);
        connect(follow, &QTimer::timeout, this, [this] { FollowLook(); });
        follow->start(kFollowMs);
        if (auto* model = Model())
            connect(model, &QFileSystemModel::directoryLoaded, this, [this](const QString& folder) {
                if (QDir::cleanPath(folder) == QDir::cleanPath(directory().absolutePath())) listed_ = true;
            });
        // The remembered folders, each once it answered.
        for (const QString& entry : gTakenFolders.shortcuts) remembered_.push_back({true, entry, FolderLook::Start(QUrl(entry).toLocalFile())});
        for (const QString& entry : gTakenFolders.history) remembered_.push_back({false, entry, FolderLook::Start(QUrl(entry).toLocalFile())});
        gTakenFolders = {};
        // The folder asked for, once it answered; else the home folder, else the root.
        const QString home = QDir::homePath();
        GoTo(start, {}, [this, home, start] {
            if (QDir::cleanPath(home) != QDir::cleanPath(start)) GoTo(home, {}, [] {});
        });
    }

    std::string Chosen() const { return chosen_; }

    // The remembered folders not given back to the dialog (they did not answer in its time).
    RememberedFolders NotTakenUp() const
    {
        RememberedFolders left;
        for (const Remembered& r : remembered_) (r.shortcut ? left.shortcuts : left.history) << r.entry;
        return left;
    }

    // The name offered, shown in the name field at once; the list selects it once its folder is
    // listed.
    void OfferName(const QString& name)
    {
        if (QLineEdit* field = NameField()) field->setText(name);
    }

    // Whether the dialog's listing may still wait on a folder: one did not answer while the
    // dialog was open, a folder gone to has not answered yet, or the one shown is not listed yet
    // (the toolkit's end waits for its listing).
    bool ListingMayWait() const { return stalled_ || look_ || !listed_; }

    void accept() override
    {
        QLineEdit* field = NameField();
        const QString typed = field ? field->text() : QString();
        if (typed.isEmpty()) return;
        // A name typed while the dialog goes to another folder is taken there, once it is shown.
        if (look_) {
            acceptShown_ = true;
            return;
        }
        // A Return already waits for its answer: one on a name typed since acts once that answer
        // was taken (in the folder it named, when it named one).
        if (nameLook_) {
            if (typed != nameTyped_) acceptShown_ = true;
            return;
        }
        // Looked at now, whatever the answers while it was typed said: the folder may have
        // changed since, and a Return typed before they came acts on the name all the same.
        // Taken at once from a folder that answers at once, else when the answer comes.
        auto look = FolderLook::StartName(typed, directory().absolutePath(), defaultSuffix());
        if (look->EndsWithin(kAtOnceMs)) {
            TakeName(look->Taken(), typed);
            return;
        }
        nameLook_ = std::move(look);
        nameTyped_ = typed;
    }

    // MayWriteChosenFile, for a name whose look said whether a file stands there.
    bool MayWriteNamed(const std::string& path, bool standsThere) const
    {
        return MayWriteKnown(nullptr, path, saving_, windowTitle().toStdString(), [standsThere] { return standsThere; });
    }

    // Open (Save) of the name looked at, typed: the field's text the Return acted on.
    void TakeName(const TakenName& name, const QString& typed)
    {
        QLineEdit* field = NameField();
        if (!field) return;
        const QString& path = name.path;
        const QFileInfo info(path);
        // A folder named is opened, not taken. The keys typed while it was gone to are the name
        // in it: the folder's name goes from the field, what was typed since stays.
        if (name.Folder()) {
            const QString folder = info.absoluteFilePath();
            GoTo(folder, [this, folder, typed] {
                GoThere(folder);
                if (QLineEdit* typedIn = NameField()) {
                    const QString since = TypedSince(typedIn->text(), typed);
                    if (since.isEmpty()) typedIn->clear();
                    else typedIn->setText(since);
                }
            });
            return;
        }
        const bool taken = acceptMode() == QFileDialog::AcceptSave
                               ? MayWriteNamed(path.toStdString(), name.looked == 0 && S_ISREG(name.st.st_mode))
                               : OpenedNameStands(info, name.looked == 0);
        if (!taken) {
            // The name not taken is there to be typed over.
            field->setFocus();
            field->selectAll();
            return;
        }
        chosen_ = path.toStdString();
        QDialog::accept();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Return while the completion's list shows, no completion chosen in it: the dialog's
        // Return. The list (or the name field, where the window system leaves the keyboard with
        // the field) would take it only to close the list, and the user would press it again.
        // Taken as the field takes it, also where Open is greyed: a name that is not there is
        // said to be not there, never passed over without a word.
        if (event->type() == QEvent::KeyPress && popup_ && (watched == popup_ || watched == NameField())) {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && popup_->isVisible() &&
                !popup_->currentIndex().isValid()) {
                popup_->hide();
                accept();
                return true;
            }
        }
        // The lists' own keys that leave the folder (Backspace, Alt+Up: its parent; Back,
        // Alt+Left: the one before).
        if (event->type() == QEvent::KeyPress && (watched == ListView() || watched == TreeView())) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool alt = key->modifiers() == Qt::AltModifier;
            if (key->key() == Qt::Key_Backspace || (alt && key->key() == Qt::Key_Up)) {
                GoToParent();
                return true;
            }
            if (key->key() == Qt::Key_Back || (alt && key->key() == Qt::Key_Left)) {
                GoBack(-1);
                return true;
            }
        }
        return QFileDialog::eventFilter(watched, event);
    }

private:
    // The dialog is made in the root, which the toolkit looks at without waiting on any other
    // file system, and goes to the folder asked for once that answered.
    // The toolkit also looks at the program's current folder while the dialog is made: the
    // process stands in the root meanwhile, and goes back by the folder's handle.
    static QString StartFolder()
    {
        const QString root = QStringLiteral("/");
        gTakenFolders = TakeRememberedFolders();
        gCurrentFolder = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (gCurrentFolder >= 0 && ::chdir("/") != 0) {
            ::close(gCurrentFolder);
            gCurrentFolder = -1;
        }
        return root;
    }
    static void BackToCurrentFolder()
    {
        if (gCurrentFolder < 0) return;
        // Going back asks the folder whether it may be entered: aside, as it may be slow.
        std::thread([folder = gCurrentFolder] {
            if (::fchdir(folder) != 0) {
                // Left in the root: the program names every file it keeps by its whole path.
            }
            ::close(folder);
        }).detach();
        gCurrentFolder = -1;
    }
    static inline int gCurrentFolder = -1;
    static inline RememberedFolders gTakenFolders;

    // Every way of the toolkit's dialog to another folder goes through GoTo: the sidebar, the
    // look-in list, a folder opened in the list, Back, Forward and Up; the name field's own
    // look at the name typed only while that name's folder answers.
    void GateEveryWayToAFolder()
    {
        auto* sidebar = findChild<QWidget*>(QStringLiteral("sidebar"));
        if (sidebar && disconnect(sidebar, SIGNAL(goToUrl(QUrl)), this, SLOT(_q_goToUrl(QUrl)))) {
            auto* gate = new UrlGate(this, [this](const QUrl& url) {
                if (url.isLocalFile()) GoTo(url.toLocalFile());
                else QMetaObject::invokeMethod(this, "_q_goToUrl", Q_ARG(QUrl, url));
            });
            connect(sidebar, SIGNAL(goToUrl(QUrl)), gate, SLOT(Go(QUrl)));
        }
        auto* lookIn = findChild<QComboBox*>(QStringLiteral("lookInCombo"));
        if (lookIn && disconnect(lookIn, SIGNAL(textActivated(QString)), this, SLOT(_q_goToDirectory(QString))))
            connect(lookIn, &QComboBox::textActivated, this, [this, lookIn](const QString& text) {
                // The folder of the entry chosen, or the text typed there.
                const QUrl url = lookIn->itemData(lookIn->currentIndex(), Qt::UserRole + 1).toUrl();
                const QString folder = lookIn->itemText(lookIn->currentIndex()) == text && url.isLocalFile() ? url.toLocalFile() : text;
                RestoreLookIn();
                GoTo(folder);
            });
        for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(ListView()), static_cast<QAbstractItemView*>(TreeView())}) {
            if (!view) continue;
            view->installEventFilter(this);
            if (disconnect(view, SIGNAL(activated(QModelIndex)), this, SLOT(_q_enterDirectory(QModelIndex))))
                connect(view, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
                    // What the listing found, not looked at again.
                    auto* model = qobject_cast<const QFileSystemModel*>(index.model());
                    if (model && model->isDir(index)) GoTo(model->filePath(index));
                    else QMetaObject::invokeMethod(this, "_q_enterDirectory", Q_ARG(QModelIndex, index));
                });
        }
        if (auto* back = findChild<QToolButton*>(QStringLiteral("backButton"));
            back && disconnect(back, SIGNAL(clicked()), this, SLOT(_q_navigateBackward())))
            connect(back, &QToolButton::clicked, this, [this] { GoBack(-1); });
        if (auto* forward = findChild<QToolButton*>(QStringLiteral("forwardButton"));
            forward && disconnect(forward, SIGNAL(clicked()), this, SLOT(_q_navigateForward())))
            connect(forward, &QToolButton::clicked, this, [this] { GoBack(+1); });
        if (auto* up = findChild<QToolButton*>(QStringLiteral("toParentButton"));
            up && disconnect(up, SIGNAL(clicked()), this, SLOT(_q_navigateToParent())))
            connect(up, &QToolButton::clicked, this, [this] { GoToParent(); });
        // The toolkit's own answer to a folder shown looks at it again (whether Up leads anywhere).
        if (auto* model = Model(); model && disconnect(model, SIGNAL(rootPathChanged(QString)), this, SLOT(_q_pathChanged(QString))))
            connect(model, &QFileSystemModel::rootPathChanged, this, [this](const QString& folder) { Shown(folder); });
        if (QLineEdit* field = NameField()) {
            if (auto* model = findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model"))) {
                field->setCompleter(new AnsweringCompleter(
                    model, this, [this](const QString& typed, const QString& way) { return CompletionMayRead(typed, way); }, field));
                popup_ = field->completer()->popup();
                popup_->installEventFilter(this);
                field->installEventFilter(this);
                // The folder of the name typed listed: its names complete it (the toolkit's
                // completion comes back only for a name typed from the root).
                connect(model, &QFileSystemModel::directoryLoaded, this, [this](const QString& folder) {
                    QLineEdit* typed = NameField();
                    const QString shown = QDir::cleanPath(directory().absolutePath());
                    if (edited_ && typed && FolderOfName(TypedName(typed->text(), shown)) == QDir::cleanPath(folder))
                        CompleteNow();
                });
            }
            // The toolkit's own answers to a key (the row of the list, the button) look at the
            // name on this thread; ours do not.
            disconnect(field, SIGNAL(textChanged(QString)), this, SLOT(_q_autoCompleteFileName(QString)));
            disconnect(field, SIGNAL(textChanged(QString)), this, SLOT(_q_updateOkButton()));
            connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { NameTyped(text); });
            connect(field, &QLineEdit::textEdited, this, [this] { edited_ = true; });
            // Nor do its answers to a row chosen in the list.
            if (QItemSelectionModel* selections = ListView() ? ListView()->selectionModel() : nullptr) {
                if (disconnect(selections, SIGNAL(selectionChanged(QItemSelection,QItemSelection)), this, SLOT(_q_selectionChanged())))
                    connect(selections, &QItemSelectionModel::selectionChanged, this, [this] { RowsChosen(); });
                if (disconnect(selections, SIGNAL(currentChanged(QModelIndex,QModelIndex)), this, SLOT(_q_currentChanged(QModelIndex))))
                    connect(selections, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
                        Q_EMIT currentChanged(index.data(QFileSystemModel::FilePathRole).toString());
                    });
            }
        }
    }

    // ---- the name typed

    // A key changed the name: shown at once, with the row of the list it names, and asked about.
    void NameTyped(const QString& text)
    {
        SelectListedName(text);
        // Until the answer for this name comes, Open (Save) takes it: a Return typed at once
        // acts, and says what stands in the way.
        ShowAcceptButton(!text.isEmpty(), false);
        question_ = {text, directory().absolutePath(), defaultSuffix(), {}};
        if (!text.isEmpty()) AskSoon();
    }

    // Asked once the key is handled, so that the completion's question goes along with it.
    void AskSoon()
    {
        if (askPosted_) return;
        askPosted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                askPosted_ = false;
                if (!question_.typed.isEmpty()) looks_.Ask(question_);
            },
            Qt::QueuedConnection);
    }

    void TakeAnswer(const NameAnswer& answer)
    {
        if (!answer.asked.way.isEmpty()) {
            // The list then asks nothing of these folders on this thread as the completion reads.
            MakeKnown(answer.wayChain);
            ways_[answer.asked.way] = {answer.wayLists, clock_.elapsed()};
            if (answer.asked.way == completionWaitsFor_) {
                completionWaitsFor_.clear();
                CompleteNow();
            }
        }
        QLineEdit* field = NameField();
        // An answer for a name typed over, or for another folder, is left.
        if (!field || answer.asked.typed.isEmpty() || field->text() != answer.asked.typed ||
            QDir::cleanPath(directory().absolutePath()) != QDir::cleanPath(answer.asked.shown))
            return;
        // A name whose folder does not answer stays to be tried: Open (Save) says so.
        const TakenName& name = answer.taken;
        bool enable = true;
        if (name.looked != ETIMEDOUT && !name.Folder())
            enable = acceptMode() == QFileDialog::AcceptOpen ? name.looked == 0 : name.looked != ENAMETOOLONG;
        ShowAcceptButton(enable, name.Folder());
    }

    // The completion of the name typed, once what it waited for came (whether the folders on its
    // way answer, the listing of its folder).
    void CompleteNow()
    {
        QLineEdit* field = NameField();
        QCompleter* completer = field ? field->completer() : nullptr;
        if (!completer || !field->hasFocus() || field->text().isEmpty() || (popup_ && popup_->isVisible())) return;
        completer->setCompletionPrefix(field->text());
        completer->complete();
    }

    // Whether the completion may read the folder way (each folder on the way to it answers), by
    // what the last answers said; what is not known, or known too long ago, is asked, and the
    // completion waits for the answer.
    bool CompletionMayRead(const QString& typed, const QString& way)
    {
        const auto known = ways_.find(way);
        const bool fresh = known != ways_.end() && clock_.elapsed() - known->second.at < kWayAnswerKeptMs;
        // Still typing in the folder it last read: it has read it already.
        const bool sameWay = known != ways_.end() && known->second.lists && way == lastWay_;
        lastWay_ = way;
        if (fresh) return known->second.lists;
        if (question_.typed != typed) question_ = {typed, directory().absolutePath(), defaultSuffix(), {}};
        question_.way = way;
        AskSoon();
        if (sameWay) return true;
        completionWaitsFor_ = way;
        return false;
    }

    // The row of the folder shown that the name typed names (with the default ending where the
    // name takes it), selected as the toolkit does, from the listing made: the list shows what
    // the listing found.
    void SelectListedName(const QString& text)
    {
        QAbstractItemView* list = ListView();
        auto* model = list ? qobject_cast<QFileSystemModel*>(list->model()) : nullptr;
        QItemSelectionModel* selections = list ? list->selectionModel() : nullptr;
        if (!model || !selections) return;
        // The toolkit reads a quote as the mark of several names and selected the pieces ("te.plt"
        // of q'uo"te.plt) in the list; a later change of that selection (the listing arriving as
        // the Open button is pressed) then wrote the piece into the name field and opened another
        // file. A name holding a quote is one name, and a network path none of the list's.
        if (text.contains(u'"') || text.startsWith(u"//")) {
            selections->clearSelection();
            return;
        }
        const QString shown = QDir::cleanPath(directory().absolutePath());
        const QString path = TypedName(text, shown);
        QModelIndex found;
        if (!text.isEmpty() && FolderOfName(path) == shown) {
            const QString name = path.mid(shown == u"/" ? 1 : shown.size() + 1);
            const QModelIndex root = list->rootIndex();
            const auto row = [&](const QString& wanted) {
                for (int r = 0; r < model->rowCount(root); ++r) {
                    const QModelIndex index = model->index(r, 0, root);
                    if (index.data(QFileSystemModel::FileNameRole).toString() == wanted) return index;
                }
                return QModelIndex();
            };
            found = row(name);
            if (!defaultSuffix().isEmpty() && !name.contains(u'.') && !(found.isValid() && model->isDir(found)))
                found = row(name + u'.' + defaultSuffix());
        }
        if (found.isValid() && !selections->isSelected(found))
            selections->select(found, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (NameField() && NameField()->hasFocus())
            for (const QModelIndex& old : selections->selectedRows())
                if (old != found) selections->select(old, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }

    // Rows chosen in the list name the file in the name field, as the toolkit does (not while
    // the user types there).
    void RowsChosen()
    {
        QAbstractItemView* list = ListView();
        auto* model = list ? qobject_cast<QFileSystemModel*>(list->model()) : nullptr;
        QLineEdit* field = NameField();
        if (!model || !field) return;
        QStringList names;
        for (const QModelIndex& index : list->selectionModel()->selectedRows())
            if (!model->isDir(index)) names << index.data().toString();
        if (names.size() > 1)
            for (QString& name : names) name = u'"' + name + u'"';
        if (!names.isEmpty() && !field->hasFocus() && field->isVisible()) field->setText(names.join(u' '));
    }

    // opensFolder: the name is a folder, which Save opens.
    void ShowAcceptButton(bool enabled, bool opensFolder)
    {
        QPushButton* button = AcceptButton();
        if (!button) return;
        button->setEnabled(enabled);
        button->setText(acceptMode() == QFileDialog::AcceptOpen || opensFolder ? QFileDialog::tr("&Open")
                                                                               : QFileDialog::tr("&Save"));
    }

    // Goes to folder once it answered (go: what goes there, the toolkit's setDirectory when
    // empty; failed: what follows when it cannot be shown, the toolkit's message when empty). A
    // folder gone to later takes its place.
    void GoTo(const QString& folder, std::function<void()> go = {}, std::function<void()> failed = {})
    {
        look_ = FolderLook::Start(folder);
        go_ = std::move(go);
        failed_ = std::move(failed);
        if (auto* lookIn = findChild<QComboBox*>(QStringLiteral("lookInCombo"))) lookIn->setEditText(look_->Folder());
        if (look_->EndsWithin(kAtOnceMs)) FollowLook();
    }

    // The look at the folder gone to: told once when a request of it does not answer, and the
    // dialog goes there when it ended.
    void FollowLook()
    {
        if (following_) return;
        following_ = true;
        FollowRemembered();
        FollowName();
        looks_.Follow();
        if (!look_) {
            following_ = false;
            return;
        }
        if (!look_->Ended()) {
            if (const QString at = look_->Unanswered(); !at.isEmpty()) RefuseFolder(at);
        } else {
            const std::shared_ptr<FolderLook> look = std::move(look_);
            auto go = std::move(go_);
            auto failed = std::move(failed_);
            const FolderAnswer& answer = look->Answer();
            if (answer.error == 0 || answer.error == EACCES) {
                MakeKnown(answer.chain);
                if (go) go();
                else GoThere(look->Folder());
                if (acceptShown_ && !look_) {
                    acceptShown_ = false;
                    accept();
                }
            } else if (failed) {
                acceptShown_ = false;
                failed();
            } else {
                acceptShown_ = false;
                RestoreLookIn();
                const QString text = QFileDialog::tr("%1\nDirectory not found.\nPlease verify the correct directory name was given.");
                MessageBox(nullptr, text.arg(look->Folder()).toStdString(), windowTitle().toStdString(), MB_OK | MB_ICONEXCLAMATION);
            }
        }
        following_ = false;
    }

    // The look at a name Open (Save) was asked for: taken when it came, for the name still
    // typed; given up on, and its folder told, once a request of it made no progress.
    void FollowName()
    {
        if (!nameLook_) return;
        if (nameLook_->Ended()) {
            const std::shared_ptr<FolderLook> look = std::move(nameLook_);
            const QString typed = std::move(nameTyped_);
            // Closed meanwhile (Escape): the Return is withdrawn with the dialog.
            if (!NameField() || !isVisible()) return;
            // A file named is opened (saved) as the Return named it, in the folder it was typed
            // in, as it would have been at once in a folder that answers at once: keys typed after
            // the Return (more of a name, a Backspace, Up) come after it, and the Return is never
            // dropped without a word. A folder named is gone to all the same, unless the user went
            // to another since: the keys typed meanwhile are the name in it, and the user's own
            // way replaced it.
            const bool wentElsewhere = look_ || QDir::cleanPath(directory().absolutePath()) != look->Folder();
            if (!look->Taken().Folder() || !wentElsewhere) TakeName(look->Taken(), typed);
            // A Return typed meanwhile on the name shown, when no folder is gone to first.
            if (acceptShown_ && !look_ && !nameLook_ && isVisible()) {
                acceptShown_ = false;
                accept();
            }
        } else if (const QString at = nameLook_->Unanswered(); !at.isEmpty()) {
            nameLook_.reset();
            acceptShown_ = false;
            RefuseFolder(FolderOfName(at));
            if (QLineEdit* field = NameField()) {
                field->setFocus();
                field->selectAll();
            }
        }
    }

    void FollowRemembered()
    {
        for (auto r = remembered_.begin(); r != remembered_.end();) {
            if (!r->look->Ended()) {
                if (const QString at = r->look->Unanswered(); !at.isEmpty()) RefuseFolder(at);
                ++r;
                continue;
            }
            if (r->look->Answer().error == 0) {
                MakeKnown(r->look->Answer().chain);
                const QUrl url(r->entry);
                if (r->shortcut) {
                    QList<QUrl> urls = sidebarUrls();
                    if (!urls.contains(url)) setSidebarUrls(urls << url);
                } else {
                    QStringList folders = history();
                    if (!folders.contains(url.toLocalFile())) setHistory(folders << url.toLocalFile());
                }
            }
            r = remembered_.erase(r);
        }
    }

    // The toolkit's way into a folder, once it is known.
    void GoThere(const QString& folder)
    {
        setDirectory(folder);
        Q_EMIT directoryEntered(folder);
    }

    // What the look found, given to the toolkit's list as known: the toolkit then asks the
    // file system nothing of these folders on the user's thread.
    void MakeKnown(const std::vector<std::pair<QString, QFileInfo>>& chain)
    {
        QFileSystemModel* model = Model();
        if (!model) return;
        auto* d = static_cast<QFileSystemModelPrivate*>(QObjectPrivate::get(model));
        QFileSystemModelPrivate::QFileSystemNode* parent = &d->root;
        for (const auto& [name, info] : chain) {
            QFileSystemModelPrivate::QFileSystemNode* node = parent->children.value(name);
            if (!node) node = d->addNode(parent, name, info);
            node->populate(d->fileInfoGatherer.getInfo(info));
            parent = node;
        }
    }

    // The toolkit's own answer to the folder shown, but from what is known: the look-in list,
    // the sidebar's mark, Back, Forward and Up.
    void Shown(const QString& folder)
    {
        listed_ = false;
        auto* d = static_cast<QFileDialogPrivate*>(QObjectPrivate::get(this));
        auto* lookIn = findChild<QComboBox*>(QStringLiteral("lookInCombo"));
        if (lookIn) lookIn->setToolTip(QDir::toNativeSeparators(folder));
        if (auto* up = findChild<QToolButton*>(QStringLiteral("toParentButton")))
            up->setEnabled(!folder.isEmpty() && QDir::cleanPath(folder) != u"/");
        if (auto* sidebar = findChild<QListView*>(QStringLiteral("sidebar")); sidebar && sidebar->model()) {
            const QUrl url = QUrl::fromLocalFile(folder);
            sidebar->selectionModel()->clear();
            for (int r = 0; r < sidebar->model()->rowCount(); ++r)
                if (sidebar->model()->index(r, 0).data(Qt::UserRole + 1).toUrl() == url)
                    sidebar->selectionModel()->select(sidebar->model()->index(r, 0), QItemSelectionModel::ClearAndSelect);
        }
        setHistory(history());
        const QString native = QDir::toNativeSeparators(folder);
        // The same folder again: Back or Forward went there.
        if (d->currentHistoryLocation < 0 || d->currentHistory.value(d->currentHistoryLocation).path != native) {
            if (d->currentHistoryLocation >= 0) d->saveHistorySelection();
            while (d->currentHistoryLocation >= 0 && d->currentHistoryLocation + 1 < d->currentHistory.size())
                d->currentHistory.removeLast();
            d->currentHistory.append({native, {}});
            ++d->currentHistoryLocation;
        }
        if (auto* forward = findChild<QToolButton*>(QStringLiteral("forwardButton")))
            forward->setEnabled(d->currentHistory.size() - d->currentHistoryLocation > 1);
        if (auto* back = findChild<QToolButton*>(QStringLiteral("backButton"))) back->setEnabled(d->currentHistoryLocation > 0);
        // The name in the field means another file here: Open (Save) follows what it names in
        // this folder, not what it named in the one before.
        if (QLineEdit* field = NameField()) NameTyped(field->text());
    }

    void GoToParent()
    {
        const QString shown = QDir::cleanPath(directory().absolutePath());
        if (shown != u"/") GoTo(FolderOfName(shown));
    }

    // step -1: Back, +1: Forward, to the folder the dialog's own history holds there.
    void GoBack(int step)
    {
        auto* d = static_cast<QFileDialogPrivate*>(QObjectPrivate::get(this));
        const int at = d->currentHistoryLocation + step;
        if (at < 0 || at >= d->currentHistory.size()) return;
        GoTo(d->currentHistory[at].path,
             [this, step] { QMetaObject::invokeMethod(this, step < 0 ? "_q_navigateBackward" : "_q_navigateForward"); });
    }

    void RestoreLookIn()
    {
        if (auto* lookIn = findChild<QComboBox*>(QStringLiteral("lookInCombo"))) lookIn->setEditText(directory().absolutePath());
    }

    // Told once for each folder in a dialog: the user who tries it again knows already.
    void RefuseFolder(const QString& folder)
    {
        stalled_ = true;
        TellFolderDoesNotAnswer(QDir::cleanPath(folder));
    }

    QFileSystemModel* Model() const { return findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model")); }
    QListView* ListView() const { return findChild<QListView*>(QStringLiteral("listView")); }
    QTreeView* TreeView() const { return findChild<QTreeView*>(QStringLiteral("treeView")); }
    QLineEdit* NameField() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }
    QPushButton* AcceptButton() const
    {
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!buttons) return nullptr;
        for (QAbstractButton* b : buttons->buttons())
            if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) return qobject_cast<QPushButton*>(b);
        return nullptr;
    }

    // A file opened must be there; the user is told when it is not.
    bool OpenedNameStands(const QFileInfo& info, bool exists) const
    {
        if (exists) return true;
        const QString text = QFileDialog::tr("%1\nFile not found.\nPlease verify the correct file name was given.");
        MessageBox(nullptr, text.arg(info.fileName()).toStdString(), windowTitle().toStdString(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }

    // How long an answer whether the completion may read a folder is taken without asking again.
    static constexpr qint64 kWayAnswerKeptMs = 3000;
    struct WayAnswer {
        bool lists;
        qint64 at;
    };

    // How often the look at a folder gone to is followed.
    static constexpr int kFollowMs = 40;
    // How long the user's thread waits for a look before it follows the look aside.
    static constexpr int kAtOnceMs = 50;

    const TDocument* saving_;
    std::string chosen_;
    bool stalled_ = false;
    // The look at the folder being gone to, and what follows its answer.
    std::shared_ptr<FolderLook> look_;
    std::function<void()> go_, failed_;
    bool following_ = false;
    struct Remembered {
        bool shortcut;
        QString entry;
        std::shared_ptr<FolderLook> look;
    };
    std::vector<Remembered> remembered_;
    // The look at the name Open (Save) was asked for, and the name.
    std::shared_ptr<FolderLook> nameLook_;
    QString nameTyped_;
    // Open (Save) was asked for while the folder was being gone to.
    bool acceptShown_ = false;
    // Whether the folder shown was listed.
    bool listed_ = false;
    QPointer<QAbstractItemView> popup_;
    // The last question about the name typed, and whether it waits to be asked.
    NameQuestion question_;
    bool askPosted_ = false;
    // Whether the user typed into the name field.
    bool edited_ = false;
    NameLooks looks_{[this](const NameAnswer& answer) { TakeAnswer(answer); }};
    std::map<QString, WayAnswer> ways_;
    // The folder the completion waits to hear about.
    QString lastWay_, completionWaitsFor_;
    QElapsedTimer clock_;
};

// The lists of dialogs whose listing may still wait on a folder that stopped answering: their
// end would wait for that listing's thread, so they are kept (with the icons the listing uses)
// and never ended, not even at the process's end.
struct HeldListing {
    QFileSystemModel* model;
    NameOnlyIconProvider* icons;
};
std::vector<HeldListing>& gHeldListings = *new std::vector<HeldListing>;

bool RunDialog(std::unique_ptr<NameDialog> dlg, std::unique_ptr<NameOnlyIconProvider> icons, std::string& path)
{
    bool accepted = false;
    {
        TModalRun run(dlg.get());
        run.SetCancel([d = dlg.get()] { d->reject(); });
        accepted = !run.Cancelled() && dlg->exec() == QDialog::Accepted && !run.Cancelled();
        dlg->hide();
    }
    const std::string chosen = dlg->Chosen();
    const RememberedFolders left = dlg->NotTakenUp();
    if (dlg->ListingMayWait()) {
        if (auto* model = dlg->findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model"))) {
            model->setParent(nullptr);
            gHeldListings.push_back({model, icons.release()});
        }
    }
    dlg.reset();
    PutBackRememberedFolders(left);
    gToldFolders.clear();
    if (!accepted || chosen.empty()) return false;
    path = chosen;
    return true;
}
}  // namespace

void SetFileDialogAnswer(std::function<std::string(bool, const std::string&)> answer) { gAnswer = std::move(answer); }

bool FileDialogWaitsForAnAnswer(const QWidget* dialog)
{
    const auto* named = dynamic_cast<const NameDialog*>(dialog);
    return named && named->WaitsForAnAnswer();
}

void SetWriteNameCheck(TWriteNameCheck check) { gWriteNameCheck = std::move(check); }

bool MayWriteChosenFile(TWindow* parent, const std::string& path, const TDocument* saving, const std::string& caption)
{
    return MayWriteKnown(parent, path, saving, caption, [&path] { return FileStandsThere(path); });
}

namespace {
bool MayWriteKnown(TWindow* parent, const std::string& path, const TDocument* saving, const std::string& caption,
                   const std::function<bool()>& standsThere)
{
    if (gWriteNameCheck && !gWriteNameCheck(path, saving)) return false;
    if (!standsThere()) return true;
    const std::string question = FormatWithArg(GetResString(kStrReplaceFile), path.c_str());
    return MessageBox(parent, question, caption, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}
}  // namespace

bool GetOpenFileName(TWindow* parent, const std::string& title, const std::string& filter, std::string& path)
{
    if (gAnswer) {
        path = gAnswer(false, title);
        return !path.empty();
    }
    gDialogTitle = title;
    auto icons = std::make_unique<NameOnlyIconProvider>();
    auto dlg = std::make_unique<NameDialog>(Owner(parent), QString::fromStdString(title), QtFilter(filter), false, nullptr,
                                            *icons, QDir::currentPath());
    return RunDialog(std::move(dlg), std::move(icons), path);
}

bool GetSaveFileName(TWindow* parent, const std::string& title, const std::string& filter,
                     const std::string& defaultExt, std::string& path, const TDocument* saving)
{
    if (gAnswer) {
        // The name as the user would have typed it into the dialog, which then asks as it
        // would; there is no dialog to stay in, so a name not taken is a cancel.
        path = gAnswer(true, title);
        return !path.empty() && MayWriteChosenFile(nullptr, path, saving, title);
    }
    // The folder of the name offered first, when it answers.
    const QString offered = QString::fromStdString(path);
    const QString wanted = QDir::isAbsolutePath(offered) ? QFileInfo(offered).path() : QDir::currentPath();
    gDialogTitle = title;
    auto icons = std::make_unique<NameOnlyIconProvider>();
    auto dlg = std::make_unique<NameDialog>(Owner(parent), QString::fromStdString(title), QtFilter(filter), true, saving,
                                            *icons, wanted);
    dlg->setDefaultSuffix(QString::fromStdString(defaultExt));
    // The name alone: the dialog goes to its folder, or, when that does not answer, the name is
    // saved in the folder shown.
    if (!offered.isEmpty()) dlg->OfferName(QFileInfo(offered).fileName());
    return RunDialog(std::move(dlg), std::move(icons), path);
}

}  // namespace vyn

#include "FileDialog.moc"
