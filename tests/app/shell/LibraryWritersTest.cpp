// The method and report libraries shared by two programs, as two workstations share a data
// folder on a laboratory drive: the program under test is driven as its user drives it, the
// other workstation's program is a second process working on the same files. Whatever the two
// do in whichever order, nothing either of them stored is lost, no choice lands on another
// method or report than the one chosen, and the user whose list went stale is told and shown
// the library as it is. Also "Save in report list" after the library was compacted, and every
// writer over a library that is damaged (a part cut short, a header that disagrees with its
// entries) or that is no file the program can read.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../../common/AsOtherUser.h"
#include "MethodLibraryShell.h"
#include "ShellTestFixture.h"
#include "app/AppGlobals.h"
#include "app/QDlgNameInfo.h"
#include "app/QSelMet.h"
#include "app/ReportCommands.h"
#include "app/RwMainWindow.h"
#include "app/vynwApp.h"
#include "document/MethodPaths.h"
#include "document/PlateFile.h"
#include "document/QDoc.h"
#include "document/QMetod.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/FieldInput.h"
#include "platform/gui/testing/ShownScreen.h"
#include "platform/gui/testing/UserInput.h"
#include "report_designer/QRepView.h"
#include "report_designer/RPListDialogs.h"
#include "report_designer/DesignerDialogs.h"
#include "reports/ByteIO.h"
#include "reports/CRepList.h"
#include "reports/QRepDoc.h"

namespace library_writers_test {

using namespace vyn;

namespace {

struct Shell : MethodLibraryShell {
    // The command picked from the main window's menu bar.
    void Command(unsigned id)
    {
        RwMainWindow& main = *app->GetMainFrame();
        if (!main.IsWindowVisible()) main.ShowWindow(SW_SHOW);
        EXPECT_TRUE(ChooseMenuItem(main, id)) << "command " << id;
        TTestHook::ProcessEvents();
    }
};

// The other workstation's program: fn runs in a process of its own on the same files; its
// answer is the process's exit code.
pid_t StartOtherProgram(const std::function<int()>& fn)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int rc = 99;
        try {
            rc = fn();
        } catch (...) {
        }
        ::_exit(rc);
    }
    return pid;
}

int WaitForOtherProgram(pid_t pid)
{
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int InOtherProgram(const std::function<int()>& fn) { return WaitForOtherProgram(StartOtherProgram(fn)); }

// The rows a library list paints, top to bottom.
std::vector<std::string> Rows(TDialog& d)
{
    std::vector<std::string> rows;
    for (const TShownText& t : ShownTexts(*d.GetDlgItem(101))) rows.push_back(t.text);
    return rows;
}

// A click on the row where the list paints the name.
bool ClickRow(TDialog& d, const std::string& name)
{
    TWindow& list = *d.GetDlgItem(101);
    for (const TShownText& t : ShownTexts(list))
        if (t.text == name) {
            ClickAt(ScreenPoint(list, t.rect.center().x(), t.rect.center().y()));
            TTestHook::ProcessEvents();
            return true;
        }
    ADD_FAILURE() << "no row " << name;
    return false;
}

bool Click(TDialog& d, int id)
{
    TWindow* w = d.GetDlgItem(id);
    if (!w) return false;
    const bool reached = ClickReaches(*w);
    TTestHook::ProcessEvents();
    return reached;
}

// The text a static control of the dialog paints.
std::string Shown(TDialog& d, int id)
{
    std::string s;
    for (const TShownText& t : ShownTexts(*d.GetDlgItem(id))) s += (s.empty() ? "" : " ") + t.text;
    return s;
}

std::vector<std::string> MethodNames() { return StoredMethodNames(); }

std::vector<std::string> Without(std::vector<std::string> names, const std::vector<std::string>& gone)
{
    for (const std::string& g : gone) std::erase(names, g);
    return names;
}

// Live reports of the library with their comments, "name (comment)", in file order; the
// deleted ones after a "|".
std::string ReportEntries()
{
    CRepList list(ReportLibraryPath());
    list.Open(true);
    std::string live, deleted;
    for (int i = 0; i < list.Count(); ++i) {
        const SRepDescr& d = list.GetDescr(i);
        std::string& to = d.deleted ? deleted : live;
        to += (to.empty() ? "" : ", ") + d.name + " (" + d.description + ")";
    }
    return live + " | " + deleted;
}

void AddReport(const std::string& name, const std::string& comment)
{
    CRepList list(ReportLibraryPath());
    list.Open(false);
    RPReport r;
    r.SetName(name);
    r.SetDescription(comment);
    ASSERT_EQ(list.Append(r), 0);
}

std::string Changed(int id) { return GetResStringStd(id); }

}  // namespace

// A deletes a method in its list while B stores one: A is told at OK, sees B's method in its
// list read again with its own mark kept, and confirms; the library keeps B's method.
TEST(LibraryWriters, DeletingMethodsKeepsAMethodAnotherProgramStoredMeanwhile)
{
    TTestHook hook;
    Shell s;
    ASSERT_NE(s.app->OpenPlate(s.env.data + "/Demo.plt"), nullptr);
    const std::vector<std::string> demo = MethodNames();
    ASSERT_GE(demo.size(), 3u);
    const std::string doomed = demo[1];

    std::vector<std::string> rowsAfter;
    std::string okAfter;
    hook.AnswerDialog(QSelMet::kUpdateId, 0, [&](TDialog& d) {
        ASSERT_TRUE(ClickRow(d, doomed));
        ASSERT_TRUE(Click(d, 106));  // Delete
        QPlate& plate = gCurrentDoc->GetPlate();
        ASSERT_EQ(InOtherProgram([&plate] {
                      QMetod b;
                      b.List();
                      return b.AddMethod(plate, "From B2", "stored by the other workstation");
                  }),
                  0);
        ASSERT_TRUE(Click(d, IDOK));
        ASSERT_FALSE(d.HasEnded()) << "told, and shown the library as it is now";
        rowsAfter = Rows(d);
        okAfter = ButtonFaceText(*d.GetDlgItem(IDOK));
        ASSERT_TRUE(Click(d, IDOK));
    });
    hook.AnswerMessageBox(IDOK);
    s.Command(CM_METHODS);
    ASSERT_EQ(hook.Messages().size(), 1u);
    EXPECT_EQ(hook.Messages()[0].text, Changed(kMsgLibraryChanged));
    std::vector<std::string> both = demo;
    both.push_back("From B2");
    EXPECT_EQ(rowsAfter, both);
    EXPECT_EQ(okAfter, "OK") << "the mark on " << doomed << " is kept";
    EXPECT_EQ(MethodNames(), Without(both, {doomed}));
}

// B's "Change" with a list read before A deleted a method: the remembered place now holds
// another method ("From C"), which must not be hidden. B is told, its choice kept on the
// method it chose, and the second Change replaces that method.
TEST(LibraryWriters, ChangeWithAStaleListReplacesOnlyTheChosenMethod)
{
    TTestHook hook;
    Shell s;
    ASSERT_NE(s.app->OpenPlate(s.env.data + "/Demo.plt"), nullptr);
    std::remove(GetMtwFilePath().c_str());
    {
        QMetod lib;
        lib.List();
        // Three methods of one length: deleting the first moves the third to the second's place.
        for (const char* n : {"From A", "From B", "From C"})
            ASSERT_EQ(lib.AddMethod(gCurrentDoc->GetPlate(), n, std::string("comment ") + n[5]), 0);
    }
    ASSERT_EQ(MethodNames(), (std::vector<std::string>{"From A", "From B", "From C"}));

    std::vector<std::string> rowsAfter;
    std::string commentAfter;
    hook.AnswerDialog(QSelMet::kAddId, 0, [&](TDialog& d) {
        ASSERT_TRUE(ClickRow(d, "From B"));
        ASSERT_TRUE(TypeIntoField(*d.GetDlgItem(113), "From B v2"));
        ASSERT_EQ(InOtherProgram([] {
                      QMetod a;
                      a.List();
                      a.ToggleMark(0);
                      return a.Rewrite(-1);
                  }),
                  0);
        ASSERT_TRUE(Click(d, 115));  // Change
        ASSERT_FALSE(d.HasEnded());
        rowsAfter = Rows(d);
        commentAfter = Shown(d, 102);
        ASSERT_TRUE(Click(d, 115));
    });
    hook.AnswerMessageBox(IDOK);
    s.Command(CM_SAVEASMETHOD);
    ASSERT_EQ(hook.Messages().size(), 1u);
    EXPECT_EQ(hook.Messages()[0].text, Changed(kMsgLibraryChanged));
    EXPECT_EQ(rowsAfter, (std::vector<std::string>{"From B", "From C"}));
    EXPECT_EQ(commentAfter, "comment B") << "the chosen method is still the one chosen";
    EXPECT_EQ(MethodNames(), (std::vector<std::string>{"From C", "From B v2"}));
}

namespace {
// The second rewrite, started while the first one is about to put its file in place.
int gGo[2] = {-1, -1};
pid_t gMain = 0, gOther = 0;
bool gSent = false, gOtherEnded = false;
int gOtherStatus = 0;

int LetTheOtherRewriteGo(FileStep step)
{
    if (step != FileStep::Rename || ::getpid() != gMain || gSent) return 0;
    gSent = true;
    if (::write(gGo[1], "g", 1) != 1) return 0;
    // The other program gets as far as it can before this rewrite goes on: to its end where
    // nothing keeps it out, else to the lock it waits for.
    for (int i = 0; i < 50 && !gOtherEnded; ++i) {
        gOtherEnded = ::waitpid(gOther, &gOtherStatus, WNOHANG) == gOther;
        if (!gOtherEnded) ::usleep(10000);
    }
    return 0;
}
}  // namespace

// Two maintenance rewrites at once: each program's temporary file is its own, the later one
// waits for the earlier and finds the library changed, and both changes end in the library.
TEST(LibraryWriters, TwoRewritesAtOnceBothTakeEffect)
{
    TTestHook hook;
    Shell s;
    const std::vector<std::string> demo = MethodNames();
    ASSERT_GE(demo.size(), 3u);
    const std::string mine = demo[0], theirs = demo[2];
    int listed[2];
    ASSERT_EQ(::pipe(listed), 0);
    ASSERT_EQ(::pipe(gGo), 0);
    gMain = ::getpid();
    gSent = gOtherEnded = false;

    hook.AnswerDialog(QSelMet::kUpdateId, 0, [&](TDialog& d) {
        ASSERT_TRUE(ClickRow(d, mine));
        ASSERT_TRUE(Click(d, 106));
        gOther = StartOtherProgram([&] {
            QMetod b;
            b.List();
            for (int i = 0; i < b.EntryCount(); ++i)
                if (b.Entries()[i].name == theirs) b.ToggleMark(i);
            char c = 0;
            if (::write(listed[1], "l", 1) != 1 || ::read(gGo[0], &c, 1) != 1) return 98;
            int r = b.Rewrite(-1);
            // Its user, told the list changed, confirms the list read again.
            if (r == kMsgLibraryChanged && b.MarkedCount() == 1) r = b.Rewrite(-1);
            return r;
        });
        char c = 0;
        ASSERT_EQ(::read(listed[0], &c, 1), 1) << "the other program has listed the library";
        SetFileFaultHook(LetTheOtherRewriteGo);
        ASSERT_TRUE(Click(d, IDOK));
        SetFileFaultHook(nullptr);
        EXPECT_TRUE(d.HasEnded()) << "this program's rewrite went through";
        if (!d.HasEnded()) Click(d, IDCANCEL);
    });
    s.Command(CM_METHODS);
    if (!gOtherEnded) gOtherEnded = ::waitpid(gOther, &gOtherStatus, 0) == gOther;
    const int other = gOtherEnded && WIFEXITED(gOtherStatus) ? WEXITSTATUS(gOtherStatus) : -1;
    for (int fd : {listed[0], listed[1], gGo[0], gGo[1]}) ::close(fd);
    EXPECT_EQ(other, 0) << "the other program's rewrite went through";
    EXPECT_EQ(MethodNames(), Without(demo, {mine, theirs}));
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(GetMtwFilePath()).parent_path()))
        if (e.path().filename().string().find(".tmp-") != std::string::npos) left.push_back(e.path().filename());
    EXPECT_TRUE(left.empty()) << left.front();
}

// The report list's Confirm after another workstation stored a report while the list stood open
// here: the other program lists the library and stores at once (the list holds no lock while it
// is open); Confirm then tells the user, shows the list read again and keeps the mark;
// confirmed again, both changes stand.
TEST(LibraryWriters, ReportListConfirmKeepsWhatAnotherProgramStored)
{
    TTestHook hook;
    Shell s;
    for (const char* n : {"one", "two", "three"}) AddReport(n, std::string("about ") + n);
    const std::string lib = ReportLibraryPath();

    std::vector<std::string> rowsAfter;
    std::string buttonAfter;
    hook.AnswerDialog(kDlgRepManager, 0, [&](TDialog& d) {
        ASSERT_TRUE(ClickRow(d, "one"));
        ASSERT_TRUE(Click(d, 107));  // Delete
        ASSERT_EQ(InOtherProgram([&lib] {
                      CRepList b(lib);
                      if (b.Open(false) != 0 || b.Count() != 3 || b.inUse) return 1;
                      RPReport r;
                      r.SetName("From B");
                      r.SetDescription("about B");
                      return b.Append(r) == 0 ? 0 : 2;
                  }),
                  0);
        ASSERT_TRUE(Click(d, 103));  // Confirm
        ASSERT_FALSE(d.HasEnded());
        rowsAfter = Rows(d);
        buttonAfter = ButtonFaceText(*d.GetDlgItem(103));
        ASSERT_TRUE(Click(d, 103));
    });
    hook.AnswerMessageBox(IDOK);
    s.Command(CM_REPORTS);
    ASSERT_EQ(hook.Messages().size(), 1u);
    EXPECT_EQ(hook.Messages()[0].text, Changed(7929));
    EXPECT_EQ(rowsAfter, (std::vector<std::string>{"From B", "one", "three", "two"}));
    EXPECT_EQ(buttonAfter, "Confirm") << "the mark on \"one\" is kept";
    EXPECT_EQ(ReportEntries(), "two (about two), three (about three), From B (about B) | one (about one)");
}

// "Save in report list" for a report opened from the library, after the library was compacted
// under it: the dialog offers the report's own entry wherever compacting moved it, and none
// when that entry is gone or renamed, never another report at the remembered place (the
// fixture's reports differ only in their names) or of the same name.
TEST(LibraryWriters, SaveInReportListFindsTheReportsOwnEntryAfterConsolidate)
{
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> renames;  // in Reports..., before
        std::vector<std::string> deletes;
        std::string offered;  // comment of the entry offered, "" none
        std::string after;
    };
    const std::vector<Row> rows = {
        {"another report deleted", {}, {"RepA"}, "about RepC",
         "RepB (about RepB), RepD (about RepD), RepC (about RepC) | RepC (about RepC)"},
        {"the open report deleted", {}, {"RepC"}, "",
         "RepA (about RepA), RepB (about RepB), RepD (about RepD), RepC (about RepC) | "},
        // A renamed report is another report now; so is one given the report's name.
        {"renamed, another given its name", {{"RepC", "RepX"}, {"RepD", "RepC"}}, {"RepA"}, "",
         "RepB (about RepB), RepX (about RepC), RepC (about RepD), RepC (about RepC) | "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TTestHook hook;
        Shell s;
        std::remove(ReportLibraryPath().c_str());
        for (const char* n : {"RepA", "RepB", "RepC", "RepD"}) AddReport(n, std::string("about ") + n);

        // RepC opened from Definition > Reports...
        hook.AnswerDialog(kDlgRepManager, 0, [](TDialog& d) {
            ASSERT_TRUE(ClickRow(d, "RepC"));
            ASSERT_TRUE(Click(d, 105));  // Edit
        });
        s.Command(CM_REPORTS);
        QRepView* view = ActiveReportView(*s.app);
        ASSERT_NE(view, nullptr);

        // In Reports...: renames, deletions, More... > Consolidate, Close.
        for (const auto& rename : row.renames) {
            hook.AnswerDialog(kDlgRepName, 0, [to = rename.second](TDialog& d) {
                ASSERT_TRUE(TypeIntoField(*d.GetDlgItem(121), to));
                ASSERT_TRUE(Click(d, IDOK));
            });
        }
        hook.AnswerDialog(kDlgRepDetails, 0, [](TDialog& d) { ASSERT_TRUE(Click(d, 102)); });
        hook.AnswerDialog(kDlgRepManager, 0, [&row](TDialog& d) {
            for (const auto& [from, to] : row.renames) {
                ASSERT_TRUE(ClickRow(d, from));
                ASSERT_TRUE(Click(d, 106));  // Name...
            }
            for (const std::string& n : row.deletes) {
                ASSERT_TRUE(ClickRow(d, n));
                ASSERT_TRUE(Click(d, 107));
            }
            ASSERT_TRUE(Click(d, 108));  // More... > Consolidate
            ASSERT_TRUE(Click(d, 103));  // Close
        });
        s.Command(CM_REPORTS);
        ASSERT_EQ(ActiveReportView(*s.app), view);

        // In the designer: File > Save in report list.
        std::string name, offered;
        bool replaceOffered = false;
        hook.AnswerDialog(kDlgRepAdd, 0, [&](TDialog& d) {
            name = Shown(d, 121);
            offered = Shown(d, 102);
            replaceOffered = d.GetDlgItem(104)->IsWindowEnabled();
            ASSERT_TRUE(Click(d, 104));  // Replace: nothing without an entry offered
            if (!d.HasEnded()) {
                ASSERT_TRUE(Click(d, 103));  // Append
            }
        });
        s.Command(cmRepSaveInList);
        TTestHook::ProcessEvents();
        EXPECT_EQ(name, "RepC");
        EXPECT_EQ(offered, row.offered);
        EXPECT_EQ(replaceOffered, !row.offered.empty());
        EXPECT_EQ(ReportEntries(), row.after);
        EXPECT_EQ(hook.UnansweredDialogs(), 0);
    }
}

namespace {

std::string ReadText(const std::string& path)
{
    std::string s;
    ReadWholeFile(path, s);
    return s;
}

void WriteText(const std::string& path, const std::string& s) { ASSERT_TRUE(WriteFileAtomic(path, s)); }

// The first n lines of a text, line ends kept: a write cut short.
std::string FirstLines(const std::string& s, int n)
{
    std::size_t at = 0;
    for (int i = 0; i < n && at != std::string::npos; ++i) at = s.find('\n', at) == std::string::npos ? std::string::npos : s.find('\n', at) + 1;
    return at == std::string::npos ? s : s.substr(0, at);
}

// A library file damaged one way, and the entries its dialogs list.
struct Damage {
    const char* name;
    std::string bytes;
    std::vector<std::string> listed;
    // The report library's deleted report could be read, so that its list offers to consolidate.
    bool deletedHidden = true;
};

// One command of the program that writes a library, given as the user gives it; it ends with
// the command's dialog closed.
struct LibraryWriter {
    const char* name;
    std::function<void(Shell&, TTestHook&)> run;
    // Whether the user can give the command on that library: a command on a listed entry
    // needs that entry in the list. Empty: always.
    std::function<bool(const Damage&)> applies = {};
};

// Every writer over every damaged library: the dialog lists what the library holds whole, the
// user is told once on opening and once on the refusal, in the same words, and the file stays
// byte for byte as it was. shownRows is what the writer's dialog listed.
void EveryWriterRefusesEveryDamage(Shell& s, TTestHook& hook, const std::string& path, const std::vector<Damage>& damages,
                                   const std::vector<LibraryWriter>& writers, const std::vector<std::string>& shownRows,
                                   const std::string& told, const std::function<void()>& after = {})
{
    for (const Damage& damage : damages) {
        for (const LibraryWriter& w : writers) {
            if (w.applies && !w.applies(damage)) continue;
            SCOPED_TRACE(std::string(damage.name) + " / " + w.name);
            WriteText(path, damage.bytes);
            const std::size_t before = hook.Messages().size();
            hook.AnswerMessageBox(IDOK);
            hook.AnswerMessageBox(IDOK);
            w.run(s, hook);
            TTestHook::ProcessEvents();
            EXPECT_EQ(shownRows, damage.listed);
            ASSERT_EQ(hook.Messages().size(), before + 2) << "told once on opening, and on refusing";
            EXPECT_EQ(hook.Messages()[before].text, told);
            EXPECT_EQ(hook.Messages()[before + 1].text, told);
            EXPECT_EQ(ReadText(path), damage.bytes);
            if (after) after();
        }
    }
    EXPECT_EQ(hook.UnansweredDialogs(), 0);
}

}  // namespace

// A damaged method library, whichever part of it cannot be read: every dialog that lists it
// shows the methods it still holds whole and says once that the file is damaged; every command
// that would write it refuses with the same words, the dialog stays open, and the file stays
// byte for byte as it was.
TEST(LibraryWriters, ADamagedMethodLibraryIsListedAndNeverWritten)
{
    TTestHook hook;
    Shell s;
    ASSERT_NE(s.app->OpenPlate(s.env.data + "/Demo.plt"), nullptr);
    const std::string path = GetMtwFilePath();
    const std::string demo = ReadText(path);
    const std::vector<std::string> names = MethodNames();
    ASSERT_EQ(names.size(), 6u);
    std::string badName = demo;
    const std::size_t second = badName.find("MNAM '" + names[1] + "'");
    ASSERT_NE(second, std::string::npos);
    badName.insert(badName.find(';', badName.find(';', second) + 1) + 1, "'third field';");
    // The library's own structure: methods one after another up to the end of the file, with
    // nothing between them but their replaced versions.
    auto before = [&demo](const std::string& name, const std::string& inserted) {
        std::string b = demo;
        b.insert(b.find("MNAM '" + name + "'"), inserted);
        return b;
    };
    std::string lostTag = demo;
    lostTag.replace(lostTag.find("MNAM '" + names[1] + "'"), 4, "MNAX");
    const std::vector<Damage> damages = {
        {"cut inside its last method", FirstLines(demo, 150), Without(names, {names[5]})},
        {"a name line of three fields", badName, Without(names, {names[1]})},
        {"an end-of-file mark before its last method", before(names[5], "\x1a"), Without(names, {names[5]})},
        {"a method whose name line lost its tag", lostTag, Without(names, {names[1]})},
        {"a line that belongs to no method", before(names[2], "DSEP '.';\r\n"), names},
    };
    const std::string told = GetResStringStd(kMsgLibraryDamaged);
    std::vector<std::string> shownRows;
    // Each writer opens its dialog, looks at what it lists and gives the command; the refusal
    // leaves the dialog open, and Cancel closes it.
    auto inDialog = [&](int id, std::function<void(TDialog&)> act) {
        hook.AnswerDialog(id, 0, [&shownRows, act](TDialog& d) {
            TTestHook::ProcessEvents();
            shownRows = Rows(d);
            act(d);
            EXPECT_FALSE(d.HasEnded()) << "the refused command leaves the dialog open";
            if (!d.HasEnded()) Click(d, IDCANCEL);
        });
    };
    const std::vector<LibraryWriter> writers = {
        {"Save as method, Add",
         [&](Shell& sh, TTestHook&) {
             inDialog(QSelMet::kAddId, [](TDialog& d) {
                 ASSERT_TRUE(TypeIntoField(*d.GetDlgItem(113), "Added here"));
                 Click(d, 114);
             });
             sh.Command(CM_SAVEASMETHOD);
         }},
        {"Save as method, Change",
         [&](Shell& sh, TTestHook&) {
             inDialog(QSelMet::kAddId, [&](TDialog& d) {
                 ClickRow(d, names[0]);
                 Click(d, 115);
             });
             sh.Command(CM_SAVEASMETHOD);
         }},
        {"Methods..., Delete, OK",
         [&](Shell& sh, TTestHook&) {
             inDialog(QSelMet::kUpdateId, [&](TDialog& d) {
                 ClickRow(d, names[4]);
                 Click(d, 106);
                 Click(d, IDOK);
             });
             sh.Command(CM_METHODS);
         }},
        {"Methods..., Name, OK",
         [&](Shell& sh, TTestHook& h) {
             h.AnswerDialog(QDlgNameInfo::kResId, 0, [](TDialog& d) {
                 ASSERT_TRUE(TypeIntoField(*d.GetDlgItem(113), "Renamed"));
                 Click(d, IDOK);
             });
             inDialog(QSelMet::kUpdateId, [&](TDialog& d) {
                 ClickRow(d, names[0]);
                 Click(d, 105);
                 Click(d, IDOK);
             });
             sh.Command(CM_METHODS);
         }},
    };
    EveryWriterRefusesEveryDamage(s, hook, path, damages, writers, shownRows, told);
}

// The same for the report library: "Save in report list" and the list manager's commands.
TEST(LibraryWriters, ADamagedReportLibraryIsListedAndNeverWritten)
{
    TTestHook hook;
    Shell s;
    // A deleted report first, so that Consolidate has something to drop.
    for (const char* n : {"gone", "one", "two", "three"}) AddReport(n, std::string("about ") + n);
    {
        CRepList list(ReportLibraryPath());
        ASSERT_EQ(list.Open(false), 0);
        list.ToggleMark(0);
        ASSERT_EQ(list.Commit(), 1);
    }
    const std::string path = ReportLibraryPath();
    const std::string good = ReadText(path);
    auto entrySize = [&good](std::uint32_t at) { return GetU32(reinterpret_cast<const std::uint8_t*>(good.data()) + at); };
    const std::uint32_t one = 64 + entrySize(64), two = one + entrySize(one), three = two + entrySize(two),
                        end = three + entrySize(three), size = static_cast<std::uint32_t>(good.size());
    ASSERT_EQ(end + 64, size);
    // The sound library with one 32-bit field set to a value.
    auto with = [&good](std::uint32_t at, std::uint32_t value) {
        std::string b = good;
        PutU32(reinterpret_cast<std::uint8_t*>(b.data()) + at, value);
        return b;
    };
    const std::vector<std::string> all = {"one", "three", "two"};
    const std::vector<Damage> damages = {
        {"cut inside its last report", good.substr(0, good.size() - 100), {"one", "two"}},
        {"a report's record count 253", with(two + 64 + 148, 253), {"one", "three"}},
        // The header's end offset is where the next report goes: anywhere but the end mark
        // behind the last entry it would write over the header or stored reports.
        {"end offset 0", with(16, 0), all},
        {"end offset inside the header", with(16, 32), all},
        {"end offset at the first entry", with(16, 64), all},
        {"end offset inside an entry", with(16, one + 100), all},
        {"end offset before the end mark", with(16, three), all},
        {"end offset past the file", with(16, size + 64), all},
        {"end offset 0x7FFFFFFF", with(16, 0x7FFFFFFF), all},
        {"end offset 0xFFFFFFFF", with(16, 0xFFFFFFFF), all},
        {"first entry 0", with(8, 0), {}, false},
        {"first entry inside the header", with(8, 32), {}, false},
        {"first entry inside an entry", with(8, 64 + 100), {}, false},
        {"first entry at the second entry", with(8, one), all, false},
        {"first entry past the file", with(8, size + 64), {}, false},
        {"first entry 0xFFFFFFFF", with(8, 0xFFFFFFFF), {}, false},
        {"count 0", with(12, 0), {}, false},
        {"count one too small", with(12, 3), {"one", "two"}},
        {"count one too large", with(12, 5), all},
        {"count negative", with(12, 0xFFFFFFFF), {}, false},
        // An entry's size that disagrees with its report: the walk loses where the next one is.
        {"an entry 4 bytes longer than its report", with(one, entrySize(one) + 4), {"one"}},
        {"an entry 4 bytes shorter than its report", with(one, entrySize(one) - 4), {}},
        {"an entry spanning the next one", with(one, entrySize(one) + entrySize(two)), {"one", "three"}},
        {"the last entry running into the end mark", with(three, entrySize(three) + 64), all},
        {"an end mark that is not empty", with(end, 64), all},
    };
    // A designer to save from.
    TDocTemplate* tpl = s.app->GetDocManager().FindTemplate("Report");
    ASSERT_NE(s.app->GetDocManager().CreateDoc(*tpl, "", dtNewDoc), nullptr);
    TTestHook::ProcessEvents();
    QRepView* view = ActiveReportView(*s.app);
    ASSERT_NE(view, nullptr);

    const std::string told = LibraryWriteMessage(CRepList::kListDamaged);
    std::vector<std::string> shownRows;
    auto inDialog = [&](int id, int closeId, std::function<void(TDialog&)> act) {
        hook.AnswerDialog(id, 0, [&shownRows, act, closeId](TDialog& d) {
            TTestHook::ProcessEvents();
            shownRows = Rows(d);
            act(d);
            if (!d.HasEnded() && closeId) Click(d, closeId);
        });
    };
    auto listsOne = [](const Damage& d) { return std::find(d.listed.begin(), d.listed.end(), "one") != d.listed.end(); };
    const std::vector<LibraryWriter> writers = {
        {"Save in report list, Append",
         [&](Shell& sh, TTestHook&) {
             inDialog(kDlgRepAdd, 0, [](TDialog& d) { Click(d, 103); });
             sh.Command(cmRepSaveInList);
         }},
        {"Save in report list, Replace",
         [&](Shell& sh, TTestHook&) {
             inDialog(kDlgRepAdd, 0, [](TDialog& d) {
                 ClickRow(d, "one");
                 Click(d, 104);
             });
             sh.Command(cmRepSaveInList);
         },
         listsOne},
        {"Reports..., Delete, Confirm",
         [&](Shell& sh, TTestHook&) {
             inDialog(kDlgRepManager, 0, [](TDialog& d) {
                 ClickRow(d, "one");
                 Click(d, 107);
                 Click(d, 103);
             });
             sh.Command(CM_REPORTS);
         },
         listsOne},
        {"Reports..., Name, Confirm",
         [&](Shell& sh, TTestHook& h) {
             h.AnswerDialog(kDlgRepName, 0, [](TDialog& d) {
                 ASSERT_TRUE(TypeIntoField(*d.GetDlgItem(121), "renamed"));
                 Click(d, IDOK);
             });
             inDialog(kDlgRepManager, 0, [](TDialog& d) {
                 ClickRow(d, "one");
                 Click(d, 106);
                 Click(d, 103);
             });
             sh.Command(CM_REPORTS);
         },
         listsOne},
        {"Reports..., More, Consolidate",
         [&](Shell& sh, TTestHook& h) {
             h.AnswerDialog(kDlgRepDetails, 0, [](TDialog& d) { Click(d, 102); });
             inDialog(kDlgRepManager, 103, [](TDialog& d) { Click(d, 108); });
             sh.Command(CM_REPORTS);
         },
         [](const Damage& d) { return d.deletedHidden; }},
    };
    EveryWriterRefusesEveryDamage(s, hook, path, damages, writers, shownRows, told,
                                  [&] { EXPECT_EQ(ActiveReportView(*s.app), view) << "the designer stays open"; });
}

// A library that stands there but is no file the program can read (a folder, a pipe): every
// dialog that lists it says once why nothing is listed, a store is refused, and what stands
// there stays as it was.
TEST(LibraryWriters, ALibraryThatCannotBeReadSaysWhy)
{
    TTestHook hook;
    Shell s;
    ASSERT_NE(s.app->OpenPlate(s.env.data + "/Demo.plt"), nullptr);
    struct Kind {
        const char* name;
        std::function<bool(const std::string&)> make;
        int reason;
    };
    const std::vector<Kind> kinds = {
        {"a folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0755) == 0; }, 21140},
        {"a pipe", [](const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; }, 21142},
    };
    struct Listing {
        const char* name;
        std::string path;
        int said;
        unsigned command;
        int dialog;
        int store;        // the button that stores, 0: none
        int refusedWith;  // the message of the refused store
        int close = IDCANCEL;
    };
    // The method library's commands from the plate's window, then the report library's from a
    // designer's.
    const std::vector<Listing> listings = {
        {"Methods...", GetMtwFilePath(), kMsgLibraryUnreadable, CM_METHODS, QSelMet::kUpdateId, 0, 0},
        {"New plate", GetMtwFilePath(), kMsgLibraryUnreadable, CM_FILENEW, QSelMet::kSelectId, 0, 0},
        {"Save as method, Add", GetMtwFilePath(), kMsgLibraryUnreadable, CM_SAVEASMETHOD, QSelMet::kAddId, 114,
         kMsgLibraryOpen},
        {"Reports...", ReportLibraryPath(), 7933, CM_REPORTS, kDlgRepManager, 0, 0, 103},
        {"Save in report list, Append", ReportLibraryPath(), 7933, cmRepSaveInList, kDlgRepAdd, 103, 7252},
    };
    const std::string mtw = ReadText(GetMtwFilePath());
    for (const Listing& l : listings) {
        if (l.command == CM_REPORTS && !ActiveReportView(*s.app)) {
            TDocTemplate* tpl = s.app->GetDocManager().FindTemplate("Report");
            ASSERT_NE(s.app->GetDocManager().CreateDoc(*tpl, "", dtNewDoc), nullptr);
            TTestHook::ProcessEvents();
            ASSERT_NE(ActiveReportView(*s.app), nullptr);
        }
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(kind.name) + " / " + l.name);
            std::filesystem::remove_all(l.path);
            ASSERT_TRUE(kind.make(l.path));
            const std::size_t before = hook.Messages().size();
            std::vector<std::string> rows;
            hook.AnswerMessageBox(IDOK);
            if (l.store) hook.AnswerMessageBox(IDOK);
            hook.AnswerDialog(l.dialog, 0, [&rows, &l](TDialog& d) {
                TTestHook::ProcessEvents();
                rows = Rows(d);
                if (l.store) Click(d, l.store);
                if (!d.HasEnded()) Click(d, l.close);
            });
            s.Command(l.command);
            TTestHook::ProcessEvents();
            EXPECT_TRUE(rows.empty());
            ASSERT_EQ(hook.Messages().size(), before + (l.store ? 2 : 1)) << "told once on opening";
            EXPECT_EQ(hook.Messages()[before].text,
                      FormatWithArg(GetResString(l.said), l.path.c_str()) + " " + GetResStringStd(kind.reason));
            if (l.store) {
                EXPECT_EQ(hook.Messages()[before + 1].text,
                          GetResStringStd(l.refusedWith) + " " + GetResStringStd(kind.reason));
            }
            struct stat st {};
            ASSERT_EQ(::lstat(l.path.c_str(), &st), 0);
            EXPECT_TRUE(kind.reason == 21140 ? S_ISDIR(st.st_mode) : S_ISFIFO(st.st_mode)) << "left as it stood";
            std::filesystem::remove_all(l.path);
        }
    }
    WriteText(GetMtwFilePath(), mtw);
    EXPECT_EQ(hook.UnansweredDialogs(), 0);
}

namespace {

// The program runs as another user for as long as this lives: file modes bind only a user
// without root's powers, and the tests run as root. The effective ids go back on destruction.
class AsOtherUserHere {
public:
    AsOtherUserHere() { ok_ = test::OtherUser(uid_, gid_) && ::setegid(gid_) == 0 && ::seteuid(uid_) == 0; }
    ~AsOtherUserHere()
    {
        if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
    }
    AsOtherUserHere(const AsOtherUserHere&) = delete;
    AsOtherUserHere& operator=(const AsOtherUserHere&) = delete;
    bool Ok() const { return ok_; }

private:
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    bool ok_ = false;
};

}  // namespace

// Every writer of both libraries on a disk that refuses the write (a full disk; a library the
// user may not write in a folder the user may not write): the user is told the writer's own
// message and why the disk refused, and the library stays byte for byte as it was.
TEST(LibraryWriters, AWriteTheDiskRefusesSaysWhyAndChangesNothing)
{
    if (!test::CanBecomeOtherUser()) GTEST_SKIP() << "file modes bind only a user without root's powers";
    TTestHook hook;
    Shell s;
    ASSERT_NE(s.app->OpenPlate(s.env.data + "/Demo.plt"), nullptr);
    const std::vector<std::string> names = MethodNames();
    ASSERT_GE(names.size(), 2u);
    // A deleted report first, so that Consolidate has something to drop.
    for (const char* n : {"gone", "one", "two"}) AddReport(n, std::string("about ") + n);
    {
        CRepList list(ReportLibraryPath());
        ASSERT_EQ(list.Open(false), 0);
        list.ToggleMark(0);
        ASSERT_EQ(list.Commit(), 1);
    }

    // Each writer opens its dialog and gives the command; a dialog the refusal leaves open is
    // cancelled. The method library's writers come from the plate's window, then the report
    // library's from a designer's.
    auto inDialog = [&hook](int id, int closeId, std::function<void(TDialog&)> act) {
        hook.AnswerDialog(id, 0, [act, closeId](TDialog& d) {
            TTestHook::ProcessEvents();
            act(d);
            if (!d.HasEnded() && closeId) Click(d, closeId);
        });
    };
    struct Writer {
        const char* name;
        std::string path;
        int fullDisk;      // the writer's own message on a full disk
        int noPermission;  // and on a library the user may not write
        std::function<void(Shell&, TTestHook&)> run;
    };
    const std::vector<Writer> writers = {
        {"Save as method, Add", GetMtwFilePath(), kMsgErrorWritingFile, kMsgLibraryOpen,
         [&](Shell& sh, TTestHook&) {
             inDialog(QSelMet::kAddId, IDCANCEL, [](TDialog& d) {
                 ASSERT_TRUE(TypeIntoField(*d.GetDlgItem(113), "Added here"));
                 Click(d, 114);
             });
             sh.Command(CM_SAVEASMETHOD);
         }},
        {"Save as method, Change", GetMtwFilePath(), kMsgErrorWritingFile, kMsgLibraryOpen,
         [&](Shell& sh, TTestHook&) {
             inDialog(QSelMet::kAddId, IDCANCEL, [&](TDialog& d) {
                 ClickRow(d, names[0]);
                 Click(d, 115);
             });
             sh.Command(CM_SAVEASMETHOD);
         }},
        {"Methods..., Delete, OK", GetMtwFilePath(), kMsgLibraryTempWrite, kMsgLibraryOpen,
         [&](Shell& sh, TTestHook&) {
             inDialog(QSelMet::kUpdateId, IDCANCEL, [&](TDialog& d) {
                 ClickRow(d, names[1]);
                 Click(d, 106);
                 Click(d, IDOK);
             });
             sh.Command(CM_METHODS);
         }},
        {"Save in report list, Append", ReportLibraryPath(), 7252, 7252,
         [&](Shell& sh, TTestHook&) {
             inDialog(kDlgRepAdd, 0, [](TDialog& d) { Click(d, 103); });
             sh.Command(cmRepSaveInList);
         }},
        {"Save in report list, Replace", ReportLibraryPath(), 7252, 7252,
         [&](Shell& sh, TTestHook&) {
             inDialog(kDlgRepAdd, 0, [](TDialog& d) {
                 ClickRow(d, "one");
                 Click(d, 104);
             });
             sh.Command(cmRepSaveInList);
         }},
        {"Reports..., Delete, Confirm", ReportLibraryPath(), 7922, 7922,
         [&](Shell& sh, TTestHook&) {
             inDialog(kDlgRepManager, IDCANCEL, [](TDialog& d) {
                 ClickRow(d, "one");
                 Click(d, 107);
                 Click(d, 103);
             });
             sh.Command(CM_REPORTS);
         }},
        {"Reports..., More, Consolidate", ReportLibraryPath(), 7922, 7922,
         [&](Shell& sh, TTestHook& h) {
             h.AnswerDialog(kDlgRepDetails, 0, [](TDialog& d) { Click(d, 102); });
             inDialog(kDlgRepManager, 103, [](TDialog& d) { Click(d, 108); });
             sh.Command(CM_REPORTS);
         }},
    };
    const std::string data = s.env.data;
    for (const Writer& w : writers) {
        if (w.path == ReportLibraryPath() && !ActiveReportView(*s.app)) {
            TDocTemplate* tpl = s.app->GetDocManager().FindTemplate("Report");
            ASSERT_NE(s.app->GetDocManager().CreateDoc(*tpl, "", dtNewDoc), nullptr);
            TTestHook::ProcessEvents();
            ASSERT_NE(ActiveReportView(*s.app), nullptr);
        }
        for (const bool full : {true, false}) {
            SCOPED_TRACE(std::string(w.name) + (full ? " / a full disk" : " / no permission"));
            const std::string before = ReadText(w.path);
            const std::size_t shown = hook.Messages().size();
            hook.AnswerMessageBox(IDOK);
            if (full) {
                FileFault fault(FileStep::Write, 1, ENOSPC);
                w.run(s, hook);
                EXPECT_TRUE(fault.Fired());
            } else {
                // The user's own folder is open to the other user; the data folder and the
                // library are not theirs to write.
                ASSERT_EQ(::chmod(s.env.root.c_str(), 0755), 0);
                ASSERT_EQ(::chmod(s.env.config.c_str(), 0777), 0);
                ASSERT_EQ(::chmod(w.path.c_str(), 0444), 0);
                ASSERT_EQ(::chmod(data.c_str(), 0555), 0);
                {
                    AsOtherUserHere other;
                    ASSERT_TRUE(other.Ok());
                    w.run(s, hook);
                }
                ::chmod(data.c_str(), 0755);
                ::chmod(w.path.c_str(), 0644);
            }
            TTestHook::ProcessEvents();
            ASSERT_EQ(hook.Messages().size(), shown + 1) << "told once";
            const int error = full ? ENOSPC : EACCES;
            EXPECT_EQ(hook.Messages()[shown].text, GetResStringStd(full ? w.fullDisk : w.noPermission) +
                                                       " It cannot be written: " + std::strerror(error) + ".");
            EXPECT_EQ(ReadText(w.path), before) << "the library is as it was";
        }
    }
    EXPECT_EQ(hook.UnansweredDialogs(), 0);
}

}  // namespace library_writers_test
