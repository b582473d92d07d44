/*
 * Tests the document/view framework: a TDocManager holds templates that create documents and their
 * views, and these tests check how notifications reach views, how deleting a view or a document
 * cascades, how file names pick a template, how every spelling of a file finds its one open
 * document, and how closing depends on the user's save answers. TestDoc and TestView record what
 * the framework asks of them in plain fields and in static counters. The static counters are
 * shared by every test, so the fixture resets them in SetUp before it registers three templates.
 * Plates and Sample share one filter, and Sample is hidden.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

#include "StallingFolder.h"
#include "platform/core/DocManager.h"
#include "platform/core/Document.h"

namespace vyn {
namespace {

// A document that records what the framework asked of it.
struct TestDoc : TDocument {
    // The parent lets one TestDoc be the child of another, as the dirtiness test needs.
    explicit TestDoc(TDocument* parent = nullptr) : TDocument(parent) {}
    // The counter is static so it can still be read after the manager has deleted a document it
    // made itself.
    ~TestDoc() override { ++destroyed; }
    // This is static because the manager constructs the document inside CreateDoc, before a test
    // can reach the instance, so setting it false makes every new document fail InitDoc.
    bool InitDoc() override { return initResult; }
    // Commit records the path it would save to, and clears the dirty flag only on success, so a
    // failed save leaves the changes marked as unsaved.
    bool Commit(bool) override
    {
        committedPath = GetDocPath();
        if (commitResult) SetDirty(false);
        return commitResult;
    }
    // Close counts its calls and always agrees.
    bool Close() override
    {
        ++closed;
        return true;
    }
    static inline int destroyed = 0;
    static inline bool initResult = true;
    // This is per instance: a test sets it on the pointer CreateDoc returns, before closing.
    bool commitResult = true;
    int closed = 0;
    // The sentinel tells "Commit never ran" apart from a commit to an empty path.
    std::string committedPath = "<none>";
};

// One notification as a view saw it; the defaulted == lets whole logs be compared in a single
// EXPECT_EQ.
struct Event {
    std::string view;
    int event;
    long item;
    bool operator==(const Event&) const = default;
};

struct TestView : TView {
    TestView(TestDoc& doc, const char* name = "QPView") : TView(doc), name_(name) {}
    ~TestView() override { ++destroyed; }
    const char* GetViewName() override { return name_; }
    // Each call is logged, then the hook runs (it may delete another view), and the answer is
    // returned for NotifyViews to combine.
    bool VnNotify(int event, long item) override
    {
        if (log) log->push_back({name_, event, item});
        if (onNotify) onNotify();
        return answer;
    }
    // The name is held as a pointer, so it must outlive the view; every caller passes a literal.
    const char* name_;
    std::vector<Event>* log = nullptr;
    std::function<void()> onNotify;
    bool answer = true;
    static inline int destroyed = 0;
};

// GraphView is a distinct type only so that a template can tell its views from plain TestViews.
struct GraphView : TestView {
    explicit GraphView(TestDoc& doc) : TestView(doc, "QNView") {}
};

class DocViewTest : public ::testing::Test {
protected:
    // The statics are reset here because an earlier test may have left them at any value.
    void SetUp() override
    {
        TestDoc::destroyed = 0;
        TestDoc::initResult = true;
        TestView::destroyed = 0;
        // The templates are added in this order, and MatchTemplate relies on that order when two
        // filters fit.
        plates = &mgr.AddTemplate(std::make_unique<TDocViewTemplate<TestDoc, TestView>>(
            "Plates", "*.plt", "plt", dtAutoDelete | dtUpdateDir | 0x1006));
        graphs = &mgr.AddTemplate(std::make_unique<TDocViewTemplate<TestDoc, GraphView>>(
            "Sample", "*.plt", "plt", dtAutoDelete | dtUpdateDir | dtHidden | 0x4));
        reports = &mgr.AddTemplate(std::make_unique<TDocViewTemplate<TestDoc, TestView>>(
            "Report", "*.qrp;*.rep", "qrp", dtSingleView));
    }
    // The manager owns the templates through unique_ptr, so the three raw pointers below stay
    // valid for as long as mgr lives.
    TDocManager mgr;
    TDocTemplate* plates = nullptr;
    TDocTemplate* graphs = nullptr;
    TDocTemplate* reports = nullptr;
};

TEST_F(DocViewTest, NotifyViewsReachesEveryViewInOrderExceptTheExcludedOne)
{
    TestDoc doc;
    std::vector<Event> log;
    TestView a(doc, "QPView"), b(doc, "QLView"), c(doc, "QNView");
    a.log = b.log = c.log = &log;

    // Every view answers true, and the log shows them notified in the order they were made.
    EXPECT_TRUE(doc.NotifyViews(103, 7));
    EXPECT_EQ(log, (std::vector<Event>{{"QPView", 103, 7}, {"QLView", 103, 7}, {"QNView", 103, 7}}));

    log.clear();
    b.answer = false;
    // Excluding a skips it; b refuses, yet c is still notified, so one refusal does not stop the
    // round.
    EXPECT_FALSE(doc.NotifyViews(101, 0, &a)) << "one refusing view makes the answer false";
    EXPECT_EQ(log, (std::vector<Event>{{"QLView", 101, 0}, {"QNView", 101, 0}}));
}

TEST_F(DocViewTest, AViewDestroyedByAnotherViewsHandlerIsNotCalled)
{
    TestDoc doc;
    std::vector<Event> log;
    auto* a = new TestView(doc, "QPView");
    auto* b = new TestView(doc, "QNView");
    a->log = b->log = &log;
    // Deleting b inside a's handler must take b out of the iteration that is running, or
    // NotifyViews would call a destroyed view.
    a->onNotify = [&] { delete b; };

    EXPECT_TRUE(doc.NotifyViews(101, 0));
    EXPECT_EQ(log, (std::vector<Event>{{"QPView", 101, 0}}));
    // a is still registered, and the document deletes it when doc leaves scope.
    EXPECT_EQ(doc.GetViewCount(), 1);
}

TEST_F(DocViewTest, DestroyedViewLeavesTheViewIteration)
{
    TestDoc doc;
    auto* a = new TestView(doc, "QPView");
    auto* b = new TestView(doc, "QLView");
    auto* c = new TestView(doc, "QNView");
    EXPECT_EQ(doc.NextView(nullptr), a);
    EXPECT_EQ(doc.NextView(a), b);
    // c is the last view, so there is nothing after it.
    EXPECT_EQ(doc.NextView(c), nullptr);

    delete b;
    // Once b is deleted, the iteration goes straight from a to c.
    EXPECT_EQ(doc.NextView(a), c);
    EXPECT_FALSE(doc.HasView(b));
    EXPECT_EQ(doc.GetViewCount(), 2);  // the document deletes a and c when it goes
}

TEST_F(DocViewTest, LastViewOfAnAutoDeleteDocumentTakesTheDocumentWithIt)
{
    // CreateDoc also makes the template's first view, which NextView(nullptr) finds.
    TDocument* doc = mgr.CreateDoc(*plates, "/data/a.plt");
    ASSERT_NE(doc, nullptr);
    TView* first = doc->NextView(nullptr);
    ASSERT_NE(first, nullptr) << "the template made the first view";
    // A view from the hidden Sample template can be attached to a Plates document; its name shows
    // that the GraphView type was used.
    TView* second = mgr.CreateView(*graphs, *doc);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetViewName(), "QNView");

    // The document survives while one view remains.
    delete first;
    EXPECT_EQ(mgr.GetDocuments().size(), 1u);
    EXPECT_EQ(TestDoc::destroyed, 0);
    // Deleting the last view of a document whose template has dtAutoDelete deletes the document
    // and removes it from the manager.
    delete second;
    EXPECT_TRUE(mgr.GetDocuments().empty());
    EXPECT_EQ(TestDoc::destroyed, 1);
}

TEST_F(DocViewTest, DocumentWithoutAutoDeleteOutlivesItsViews)
{
    TDocument* doc = mgr.CreateDoc(*reports, "r.qrp");
    ASSERT_NE(doc, nullptr);
    // The Report template has no dtAutoDelete, so the document outlives its only view.
    delete doc->NextView(nullptr);
    EXPECT_EQ(mgr.GetDocuments().size(), 1u);
    EXPECT_EQ(TestDoc::destroyed, 0);
}

TEST_F(DocViewTest, DeletingADocumentDeletesItsViewsAndClearsTheActiveView)
{
    TDocument* doc = mgr.CreateDoc(*plates, "a.plt");
    ASSERT_NE(doc, nullptr);
    mgr.CreateView(*plates, *doc);
    // Making one of its views active makes doc the current document.
    mgr.SetActiveView(doc->NextView(nullptr));
    EXPECT_EQ(mgr.GetCurrentDoc(), doc);

    std::vector<const TView*> gone;
    mgr.onViewDestroyed = [&](const TView* v) { gone.push_back(v); };
    // Deleting the document directly destroys both views, reports each one through
    // onViewDestroyed, and clears the active view that pointed into it.
    delete doc;
    EXPECT_EQ(TestView::destroyed, 2);
    EXPECT_EQ(gone.size(), 2u);
    EXPECT_EQ(mgr.GetActiveView(), nullptr);
    EXPECT_EQ(mgr.GetCurrentDoc(), nullptr);
    EXPECT_TRUE(mgr.GetDocuments().empty());
}

TEST_F(DocViewTest, FailedInitDiscardsTheDocument)
{
    TestDoc::initResult = false;
    int announced = 0;
    mgr.onViewCreated = [&](TView&) { ++announced; };
    // With InitDoc failing, CreateDoc deletes the document it made, lists nothing, and announces
    // no view.
    EXPECT_EQ(mgr.CreateDoc(*plates, "bad.plt"), nullptr);
    EXPECT_TRUE(mgr.GetDocuments().empty());
    EXPECT_EQ(TestDoc::destroyed, 1);
    EXPECT_EQ(announced, 0);
}

TEST_F(DocViewTest, InitDocTakesTheCallersDocumentAndAnnouncesItsView)
{
    std::vector<std::string> announced;
    mgr.onViewCreated = [&](TView& v) { announced.push_back(v.GetViewName()); };
    // With dtNewDoc the given path is ignored, and the auto-made view is announced through
    // onViewCreated.
    TDocument* doc = mgr.InitDoc(std::make_unique<TestDoc>(), *plates, "ignored.plt", dtNewDoc);
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->HasDocPath()) << "a new document has no path";
    EXPECT_EQ(doc->GetTemplate(), plates);
    EXPECT_EQ(doc->GetDocManager(), &mgr);
    EXPECT_EQ(announced, std::vector<std::string>{"QPView"});

    // dtNoAutoView leaves the document without any view.
    TDocument* quiet = mgr.InitDoc(std::make_unique<TestDoc>(), *plates, "", dtNoAutoView);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->GetViewCount(), 0);
}

TEST_F(DocViewTest, TemplatesAreMatchedByFilterInOrderSkippingHiddenOnes)
{
    struct Row {
        const char* name;
        const char* path;
        const char* expected;  // description, or nullptr for no template
    };
    // Matching ignores case, tries each ';'-separated pattern, looks only at the file name and not
    // the folder, and must cover the whole name.
    const Row rows[] = {
        {"plate file", "/home/u/x.plt", "Plates"},
        {"upper-case extension", "/home/u/X.PLT", "Plates"},
        {"second pattern of a filter", "old.rep", "Report"},
        {"no match", "notes.txt", nullptr},
        {"extension only in the folder", "/a.plt/notes", nullptr},
        {"pattern must cover the whole name", "x.plt.bak", nullptr},
    };
    for (const Row& r : rows) {
        TDocTemplate* t = mgr.MatchTemplate(r.path);
        EXPECT_EQ(t ? t->GetDescription() : std::string("<none>"),
                  r.expected ? r.expected : "<none>")
            << r.name;
    }
    // The hidden "Sample" template shares the filter but is never chosen by name; shown
    // alone it is.
    plates->SetFlag(dtHidden);
    EXPECT_EQ(mgr.MatchTemplate("x.plt"), nullptr);
    // Unhidden, Sample is the first visible template whose filter fits, so it is chosen.
    graphs->ClearFlag(dtHidden);
    EXPECT_EQ(mgr.MatchTemplate("x.plt"), graphs);
    EXPECT_EQ(mgr.FindTemplate("Report"), reports);
    EXPECT_EQ(mgr.GetTemplates().size(), 3u);
}

TEST_F(DocViewTest, FindDocumentComparesThePathExactly)
{
    // These names point at no file on disk, so only the exact spelling finds the document, and
    // case counts.
    TDocument* doc = mgr.CreateDoc(*plates, "/d/Plate.plt");
    EXPECT_EQ(mgr.FindDocument("/d/Plate.plt"), doc);
    EXPECT_EQ(mgr.FindDocument("/d/plate.plt"), nullptr);
}

// A second document of one file would overwrite what the first one saved: whatever spelling
// names an open document's file finds that document, and saving another document there is refused.
TEST_F(DocViewTest, OneFileIsOneDocumentHoweverItsNameIsSpelled)
{
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "vyn-docs-XXXXXX").string();
    // mkdtemp rewrites the X's in place, which is why it is given the string's writable buffer.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const std::string dir = tmpl;
    fs::create_directories(dir + "/data");
    fs::create_directories(dir + "/other");
    std::ofstream(dir + "/data/A.plt") << "A";
    std::ofstream(dir + "/data/B.plt") << "B";
    // A linked folder and a hard link give two more spellings of A.plt that a text comparison
    // would miss.
    fs::create_directory_symlink(dir + "/data", dir + "/linked");
    fs::create_hard_link(dir + "/data/A.plt", dir + "/other/hard.plt");

    TDocument* a = mgr.CreateDoc(*plates, dir + "/data/A.plt");
    // Not on the disk yet: a new file saved under this name later.
    TDocument* fresh = mgr.CreateDoc(*plates, dir + "/data/new.plt");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(fresh, nullptr);
    struct Row {
        const char* name;
        std::string path;
        TDocument* found;
    };
    const Row rows[] = {
        {"as opened", dir + "/data/A.plt", a},
        {"with a dot", dir + "/data/./A.plt", a},
        {"up and down again", dir + "/other/../data/A.plt", a},
        {"through a linked folder", dir + "/linked/A.plt", a},
        {"up from a linked folder", dir + "/linked/../data/A.plt", a},
        {"a hard link", dir + "/other/hard.plt", a},
        {"a file to be made, through the link", dir + "/linked/new.plt", fresh},
        {"another file", dir + "/data/B.plt", nullptr},
        {"another case", dir + "/data/a.plt", nullptr},
        {"nothing", "", nullptr},
    };
    for (const Row& r : rows) EXPECT_EQ(mgr.FindDocument(r.path), r.found) << r.name;

    // A relative name is taken in the current folder.
    const fs::path here = fs::current_path();
    // The working folder belongs to the process, so it is restored right away; the EXPECT between
    // the two calls does not return on failure.
    fs::current_path(dir + "/other");
    EXPECT_EQ(mgr.FindDocument("../linked/A.plt"), a);
    fs::current_path(here);

    // A new document saved on closing, under a name that the open A.plt holds: refused, kept open.
    TDocument* held = nullptr;
    // Every close is answered "save", to a path that names A.plt through the linked folder, and
    // the refusal hook records which open document holds that file.
    mgr.onAskSave = [](TDocument&) { return TDocManager::SaveAnswer::Save; };
    mgr.onAskSavePath = [&dir](TDocument&) { return dir + "/linked/A.plt"; };
    mgr.onWriteRefused = [&held](const std::string&, const TDocManager::WriteRefusal& why) { held = why.holder; };
    auto* unnamed = static_cast<TestDoc*>(mgr.InitDoc(std::make_unique<TestDoc>(), *plates, {}, dtNewDoc));
    ASSERT_NE(unnamed, nullptr);
    unnamed->SetDirty();
    EXPECT_FALSE(mgr.CloseDoc(*unnamed));
    EXPECT_EQ(held, a);
    EXPECT_EQ(unnamed->committedPath, "<none>");
    EXPECT_FALSE(unnamed->HasDocPath());
    // The holder itself may write its file, but no other document may, and neither may a write
    // that names no document.
    EXPECT_EQ(mgr.RefusalToWrite(dir + "/linked/A.plt", a).holder, nullptr) << "a document may be saved over its own file";
    EXPECT_EQ(mgr.RefusalToWrite(dir + "/linked/A.plt", unnamed).holder, a);
    EXPECT_EQ(mgr.RefusalToWrite(dir + "/linked/A.plt", nullptr).holder, a) << "nothing else is written over it";

    // The program's own files are nobody's to write over, whether they exist yet or not.
    mgr.AddProgramFile(7, [&dir] { return dir + "/data/LIB.MTW"; });
    mgr.AddProgramFile(8, [] { return std::string(); });  // not in use
    std::ofstream(dir + "/data/LIB.MTW") << "methods";
    // Reached up through the linked folder, the existing LIB.MTW is still identified as program
    // file 7.
    EXPECT_EQ(mgr.RefusalToWrite(dir + "/linked/../data/LIB.MTW", a).programFile, 7);
    EXPECT_EQ(mgr.RefusalToWrite(dir + "/linked/LIB.MTW", nullptr).programFile, 7);
    fs::remove(dir + "/data/LIB.MTW");
    // After the file is removed, the path still matches, so a program file is protected before it
    // exists.
    EXPECT_EQ(mgr.RefusalToWrite(dir + "/other/../data/LIB.MTW", nullptr).programFile, 7);
    // A refusal converts to false when nothing holds the path.
    EXPECT_FALSE(mgr.RefusalToWrite(dir + "/data/B.plt", nullptr));
    EXPECT_FALSE(mgr.RefusalToWrite("", nullptr));
    fs::remove_all(dir);
}

// The name a save is about to write, on a folder that answers each request slowly, checked against
// the program's own files and the open documents: it is looked at a few times in all, not once for
// each file it is compared with (each look is a request the user waits for).
TEST_F(DocViewTest, TheNameToWriteIsLookedAtOnceHoweverManyFilesItIsComparedWith)
{
    namespace fs = std::filesystem;
    // A char array gives mkdtemp the writable template it needs.
    char made[] = "/tmp/vyn-looked-once-XXXXXX";
    ASSERT_NE(::mkdtemp(made), nullptr);
    const std::string dir = made;
    fs::create_directories(dir + "/own");
    fs::create_directories(dir + "/slow");
    {
        test::StallingFolder slow(dir + "/slow");
        // StallingFolder may be unusable on this system, in which case the test is skipped after
        // removing its folder.
        if (!slow.Works()) {
            fs::remove_all(dir);
            GTEST_SKIP() << slow.Why();
        }
        slow.Put("A.plt", "plate");
        // Twelve files of the program's own, half of them not made yet, and a document kept elsewhere.
        for (int i = 0; i < 12; ++i) {
            const std::string own = dir + "/own/F" + std::to_string(i);
            if (i % 2 == 0) std::ofstream(own) << "kept";
            mgr.AddProgramFile(100 + i, [own] { return own; });
        }
        std::ofstream(dir + "/own/B.plt") << "other plate";
        ASSERT_NE(mgr.CreateDoc(*plates, dir + "/own/B.plt"), nullptr);
        // Only the lookups made by RefusalToWrite are counted, not those made while the folder was
        // set up.
        const int before = slow.Seen(test::StallingFolder::Step::Lookup);
        EXPECT_FALSE(mgr.RefusalToWrite(dir + "/slow/A.plt", nullptr));
        const int looks = slow.Seen(test::StallingFolder::Step::Lookup) - before;
        // The name is compared with twelve program files and one open document, thirteen in all,
        // so a limit of eight fails if there is one lookup per comparison.
        EXPECT_LE(looks, 8) << "the name was looked at once for every file it was compared with";
    }
    fs::remove_all(dir);
}

TEST_F(DocViewTest, TemplateShowsOnlyDocumentsOfItsKind)
{
    struct OtherDoc : TDocument {
        explicit OtherDoc(TDocument* parent) : TDocument(parent) {}
    };
    struct OtherView : TView {
        explicit OtherView(OtherDoc& d) : TView(d) {}
        const char* GetViewName() override { return "QRepView"; }
    };
    TDocViewTemplate<OtherDoc, OtherView> other("Other", "*.x", "x", 0);
    TestDoc doc;
    // A template for another document type refuses to add a view to a TestDoc, and the document
    // gains none.
    EXPECT_EQ(mgr.CreateView(other, doc), nullptr);
    EXPECT_EQ(doc.GetViewCount(), 0);
    EXPECT_FALSE(other.IsMyKindOfDoc(doc));
    TestView v(doc);
    // The Plates template's view type is TestView, so v matches; Sample expects a GraphView, so it
    // does not.
    EXPECT_TRUE(plates->IsMyKindOfView(v));
    EXPECT_FALSE(graphs->IsMyKindOfView(v));
}

// Closing a dirty document: what the user answers decides, and a failed save keeps it open.
TEST_F(DocViewTest, DirtyDocumentClosesOnlyWhenSavedOrDiscarded)
{
    using A = TDocManager::SaveAnswer;
    struct Row {
        const char* name;
        bool hooks;
        A answer;
        const char* docPath;
        const char* pathAnswer;
        bool commitOk;
        bool closes;
        const char* committed;
    };
    // Without hooks the manager cannot ask, so it keeps the document open; a failed save still
    // reaches Commit, but an empty path answer means Commit is never called.
    const Row rows[] = {
        {"no question can be asked", false, A::Save, "a.plt", "", true, false, "<none>"},
        {"cancel", true, A::Cancel, "a.plt", "", true, false, "<none>"},
        {"discard", true, A::Discard, "a.plt", "", true, true, "<none>"},
        {"save to its path", true, A::Save, "a.plt", "", true, true, "a.plt"},
        {"save fails", true, A::Save, "a.plt", "", false, false, "a.plt"},
        {"save without path, path given", true, A::Save, "", "new.plt", true, true, "new.plt"},
        {"save without path, none given", true, A::Save, "", "", true, false, "<none>"},
    };
    for (const Row& r : rows) {
        // Each row gets a fresh manager, so a document left open is destroyed with m at the end of
        // the iteration and cannot affect the next row.
        TDocManager m;
        TDocTemplate& t = m.AddTemplate(
            std::make_unique<TDocViewTemplate<TestDoc, TestView>>("Plates", "*.plt", "plt", 0));
        if (r.hooks) {
            m.onAskSave = [&](TDocument&) { return r.answer; };
            m.onAskSavePath = [&](TDocument&) { return std::string(r.pathAnswer); };
        }
        auto* doc = static_cast<TestDoc*>(m.CreateDoc(t, r.docPath));
        ASSERT_NE(doc, nullptr) << r.name;
        doc->commitResult = r.commitOk;
        doc->SetDirty();
        EXPECT_EQ(m.CloseDoc(*doc), r.closes) << r.name;
        EXPECT_EQ(m.GetDocuments().size(), r.closes ? 0u : 1u) << r.name;
        if (!r.closes) {
            EXPECT_EQ(doc->committedPath, r.committed) << r.name;
            // Every refused close must leave the dirty flag set.
            EXPECT_TRUE(doc->IsDirty()) << r.name << ": the changes are still there";
        }
    }
}

TEST_F(DocViewTest, CloseAllClosesNothingWhenOneDocumentRefuses)
{
    // Only keep.plt is answered Cancel; every other document is discarded.
    mgr.onAskSave = [](TDocument& d) {
        return d.GetDocPath() == "keep.plt" ? TDocManager::SaveAnswer::Cancel
                                            : TDocManager::SaveAnswer::Discard;
    };
    TDocument* a = mgr.CreateDoc(*plates, "a.plt");
    TDocument* keep = mgr.CreateDoc(*plates, "keep.plt");
    a->SetDirty();
    keep->SetDirty();
    // CloseAll is all or nothing: a.plt would be discarded, but keep.plt's refusal leaves both
    // open.
    EXPECT_FALSE(mgr.CloseAll());
    EXPECT_EQ(mgr.GetDocuments().size(), 2u);

    // Once keep.plt is clean, no question is asked for it and both close.
    keep->SetDirty(false);
    EXPECT_TRUE(mgr.CloseAll());
    EXPECT_TRUE(mgr.GetDocuments().empty());
    EXPECT_EQ(TestDoc::destroyed, 2);
}

TEST_F(DocViewTest, DirtinessComesFromTheDocumentItsChildrenAndItsViews)
{
    struct DirtyView : TestView {
        using TestView::TestView;
        bool IsDirty() override { return dirty; }
        bool dirty = false;
    };
    TestDoc parent;
    auto* child = new TestDoc(&parent);
    EXPECT_FALSE(parent.IsDirty());
    child->SetDirty();
    // A child's dirty flag makes its parent dirty.
    EXPECT_TRUE(parent.IsDirty());
    // The manager is what would save the child; without one, the parent refuses to close.
    EXPECT_FALSE(parent.CanClose()) << "a dirty child outside a manager cannot be flushed";
    // Revert(true) clears the child's changes too.
    EXPECT_TRUE(parent.Revert(true));
    EXPECT_FALSE(parent.IsDirty());

    DirtyView v(parent);
    v.dirty = true;
    EXPECT_TRUE(parent.IsDirty());
    // A dirty view makes IsDirty true while the document's own flag stays clear.
    EXPECT_FALSE(parent.GetDirtyFlag());
}

TEST_F(DocViewTest, ViewAsksTheDocumentOnlyWhenItIsTheLastView)
{
    TestDoc doc;
    doc.SetDirty();  // outside a manager a dirty document refuses to close
    TestView a(doc);
    {
        TestView b(doc);
        // While b exists, a is not the last view, so it does not ask the dirty document.
        EXPECT_TRUE(a.CanClose());
    }
    // With b gone, a is the last view and the dirty document refuses.
    EXPECT_FALSE(a.CanClose());
    doc.SetDirty(false);
    EXPECT_TRUE(a.CanClose());
}

TEST_F(DocViewTest, UntitledNumbersRunUpwards)
{
    // Each manager numbers untitled documents from 1 upward.
    EXPECT_EQ(mgr.NextUntitledIndex(), 1);
    EXPECT_EQ(mgr.NextUntitledIndex(), 2);
}

// A document whose views read its own parts as they go: it takes its views down itself.
TEST(DocumentTeardown, ViewsDestroyedByTheDerivedDocumentSeeItWhole)
{
    struct PartsDoc : TDocument {
        // Destroying the views here runs each view's destructor while part and Part still belong
        // to a live PartsDoc; in the base destructor those members would already be destroyed.
        ~PartsDoc() override { DestroyViews(); }
        virtual std::string Part() const { return part; }
        std::string part = "whole";
    };
    struct PartsView : TView {
        PartsView(PartsDoc& doc, std::string& seen) : TView(doc), doc_(doc), seen_(seen) {}
        ~PartsView() override { seen_ = doc_.Part(); }
        const char* GetViewName() override { return "PartsView"; }
        PartsDoc& doc_;
        std::string& seen_;
    };
    std::string seen;
    auto* doc = new PartsDoc;
    // The view registers with the document, which destroys it, so the test never deletes it
    // itself.
    new PartsView(*doc, seen);
    delete doc;
    EXPECT_EQ(seen, "whole");
}

}  // namespace
}  // namespace vyn
