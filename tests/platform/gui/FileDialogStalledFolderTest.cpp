// The file dialog meets a folder that never answers (the test's own file system whose daemon reads
// no request) in every way the user can lead it there: the program's user thread keeps running
// (a timer on it keeps firing), the user is told once, and the dialog and the program end.
//
// Each way runs in a child process of its own, which a watchdog ends: a thread held by such a
// folder can only be killed, and the run must go on.
#include <QAbstractItemView>
#include <algorithm>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Patience.h"
#include "StalledFolder.h"
#include "StallingFolder.h"
#include "ThreadWaited.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/StringTable.h"
#include "platform/gui/FileDialog.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/FileDialogInput.h"

extern char** environ;

namespace vyn {
namespace {

// Not a name the test environment clears.
constexpr const char* kWayVariable = "DIALOG_STALL_WAY";

QFileDialog* Dialog() { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }

// The folders of one way: top holds "plain" (answers) with "sub" in it, and "stalled", over
// which the file system that never answers is mounted when the way says so.
struct Folders {
    std::string top, plain, sub, stalled;
    std::unique_ptr<test::StalledFolder> stall;
    bool Stall(const std::string& over)
    {
        stall = std::make_unique<test::StalledFolder>(over);
        if (!stall->Stalls()) std::fprintf(stderr, "SKIP %s\n", stall->Why().c_str());
        return stall->Stalls();
    }
};

// Emits an item view's activation of the row named, as a double click or Return does.
void ActivateName(QAbstractItemView* view, const QString& name)
{
    auto* model = qobject_cast<QFileSystemModel*>(view->model());
    QModelIndex found;
    for (int r = 0; model && r < model->rowCount(view->rootIndex()); ++r)
        if (model->index(r, 0, view->rootIndex()).data().toString() == name) found = model->index(r, 0, view->rootIndex());
    if (!found.isValid()) {
        std::fprintf(stderr, "no %s in the list\n", qPrintable(name));
        return;
    }
    view->setCurrentIndex(found);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Return);
}

// Waits (in the dialog's loop) until the dialog lists name.
void Listed(const std::string& name) { FileDialogNames(name, static_cast<int>(5000 * test::Patience())); }

struct Way {
    const char* name;
    bool save;
    // Before the dialog: the folder the program is in, the name offered; may stall a folder.
    std::function<bool(Folders&, std::string& offered)> before;
    // In the dialog, before it is cancelled.
    std::function<void(Folders&)> inside;
};

const std::vector<Way>& Ways()
{
    static const std::vector<Way> ways = {
        {"the folder the program is in", false,
         [](Folders& f, std::string&) {
             EXPECT_EQ(::chdir(f.stalled.c_str()), 0);
             return f.Stall(f.stalled);
         },
         {}},
        {"the folder of the name offered to Save as", true,
         [](Folders& f, std::string& offered) {
             offered = f.stalled + "/Plate.plt";
             return f.Stall(f.stalled);
         },
         {}},
        {"a folder holding a mount point that stalls", false,
         [](Folders& f, std::string&) {
             EXPECT_EQ(::chdir(f.top.c_str()), 0);
             return f.Stall(f.stalled);
         },
         {}},
        {"a folder remembered in the sidebar", false,
         [](Folders& f, std::string&) {
             QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
             settings.beginGroup(QStringLiteral("FileDialog"));
             // As the dialog keeps them: the toolkit's version along.
             settings.setValue(QStringLiteral("qtVersion"), QStringLiteral(QT_VERSION_STR));
             settings.setValue(QStringLiteral("shortcuts"),
                               QStringList{QUrl::fromLocalFile(QString::fromStdString(f.stalled + "/x")).toString()});
             settings.sync();
             EXPECT_EQ(::chdir(f.plain.c_str()), 0);
             return f.Stall(f.stalled);
         },
         {}},
        {"the folder the dialog before ended in", false,
         [](Folders& f, std::string&) {
             EXPECT_EQ(::chdir(f.sub.c_str()), 0);
             std::string ignored;
             WhenFileDialogRuns([] { CancelFileDialog(); });
             GetOpenFileName(nullptr, "Before", "All|*", ignored);
             EXPECT_EQ(::chdir(f.plain.c_str()), 0);
             return f.Stall(f.sub);
         },
         {}},
        {"a name typed in it, then Open", false,
         [](Folders& f, std::string&) {
             EXPECT_EQ(::chdir(f.plain.c_str()), 0);
             return f.Stall(f.stalled);
         },
         [](Folders& f) { AcceptFileName(f.stalled + "/Plate.plt"); }},
        {"a name typed in it, then Save", true,
         [](Folders& f, std::string&) {
             EXPECT_EQ(::chdir(f.plain.c_str()), 0);
             return f.Stall(f.stalled);
         },
         [](Folders& f) { AcceptFileName(f.stalled + "/Plate.plt"); }},
        {"the folder typed, then Open", false,
         [](Folders& f, std::string&) {
             EXPECT_EQ(::chdir(f.plain.c_str()), 0);
             return f.Stall(f.stalled);
         },
         [](Folders& f) { AcceptFileName(f.stalled); }},
        {"a folder of the list opened after it stalled", false,
         [](Folders& f, std::string&) { return ::chdir(f.plain.c_str()) == 0; },
         [](Folders& f) {
             Listed("sub");
             if (!f.Stall(f.sub)) return;
             ActivateName(Dialog()->findChild<QAbstractItemView*>(QStringLiteral("listView")), QStringLiteral("sub"));
         }},
        {"Back to a folder that stalled", false,
         [](Folders& f, std::string&) { return ::chdir(f.sub.c_str()) == 0; },
         [](Folders& f) {
             Listed("x");
             QTest::mouseClick(Dialog()->findChild<QToolButton*>(QStringLiteral("toParentButton")), Qt::LeftButton);
             Listed("sub");
             if (!f.Stall(f.sub)) return;
             QTest::mouseClick(Dialog()->findChild<QToolButton*>(QStringLiteral("backButton")), Qt::LeftButton);
         }},
        {"Backspace in the list to a parent that stalled", false,
         [](Folders& f, std::string&) { return ::chdir(f.sub.c_str()) == 0; },
         [](Folders& f) {
             Listed("x");
             if (!f.Stall(f.plain)) return;
             auto* list = Dialog()->findChild<QAbstractItemView*>(QStringLiteral("listView"));
             list->setFocus();
             QTest::keyClick(list, Qt::Key_Backspace);
         }},
        {"the sidebar, to a folder that stalled", false,
         [](Folders& f, std::string&) { return ::chdir(f.top.c_str()) == 0; },
         [](Folders& f) {
             Listed("plain");
             Dialog()->setSidebarUrls({QUrl::fromLocalFile(QString::fromStdString(f.sub))});
             if (!f.Stall(f.sub)) return;
             auto* sidebar = Dialog()->findChild<QListView*>(QStringLiteral("sidebar"));
             // The sidebar's row of that folder (the computer's own row stands first).
             const QUrl url = QUrl::fromLocalFile(QString::fromStdString(f.sub));
             QModelIndex first;
             for (int r = 0; r < sidebar->model()->rowCount(); ++r)
                 if (sidebar->model()->index(r, 0).data(Qt::UserRole + 1).toUrl() == url) first = sidebar->model()->index(r, 0);
             QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, sidebar->visualRect(first).center());
         }},
        {"the look-in list, to a folder that stalled", false,
         [](Folders& f, std::string&) { return ::chdir(f.top.c_str()) == 0; },
         [](Folders& f) {
             Listed("plain");
             if (!f.Stall(f.sub)) return;
             auto* lookIn = Dialog()->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
             QMetaObject::invokeMethod(lookIn, "textActivated", Q_ARG(QString, QString::fromStdString(f.sub)));
         }},
    };
    return ways;
}

// The child's part: one way, in this process. 0 when it kept to the rule, 1 when it did not, 77
// when no file system can be mounted here (said as "SKIP why").
int RunWay(const Way& way)
{
    char tmpl[] = "/tmp/vyn-dialog-stall-XXXXXX";
    Folders f;
    f.top = ::mkdtemp(tmpl);
    f.plain = f.top + "/plain";
    f.sub = f.plain + "/sub";
    f.stalled = f.top + "/stalled";
    for (const std::string& d : {f.plain, f.sub, f.stalled, f.sub + "/x"}) ::mkdir(d.c_str(), 0700);
    std::fprintf(stderr, "FOLDERS %s\n", f.top.c_str());
    std::string offered;
    TTestHook hook;
    // The user's thread, seen from a timer of its own: the longest time between two of its beats.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    beat.start(20);
    // A request that never comes is given up on at the request bound: cut, so that the ways end
    // sooner.
    SetRequestWaitMs(4000);
    if (!way.before(f, offered)) return f.stall && !f.stall->Stalls() ? 77 : 1;
    bool cancelled = false;
    WhenFileDialogRuns([&] {
        if (way.inside) way.inside(f);
        // A folder is given up on once a request of it made no progress for the dialog's bound:
        // the user is told then, the dialog answering all the while.
        QElapsedTimer told;
        told.start();
        while (hook.MessageTexts().empty() && told.elapsed() < 15000 * test::Patience())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        // The dialog answers, and stays where it was.
        cancelled = Dialog() != nullptr;
        CancelFileDialog();
    });
    last = clock.elapsed();
    std::string chosen = offered;
    const bool taken = way.save ? GetSaveFileName(nullptr, "Save As", "Plates|*.plt", "plt", chosen)
                                : GetOpenFileName(nullptr, "Open", "Plates|*.plt", chosen);
    beat.stop();
    int faults = 0;
    auto fault = [&faults](const std::string& what) {
        std::fprintf(stderr, "%s\n", what.c_str());
        ++faults;
    };
    if (taken) fault("a name was taken: " + chosen);
    if (!cancelled) fault("the dialog did not stay to be cancelled");
    // One look within the file service's bound at a time, never a wait on the folder.
    const long long limit = test::OwnBoundLimitMs(2000, 1500, test::kNeverAnswers);
    if (longest > limit)
        fault("the user's thread was held " + std::to_string(longest) + " ms (at most " + std::to_string(limit) + ")");
    // Each folder that did not answer is named once (the one asked for, one remembered from
    // before), and at least one is.
    std::vector<std::string> told;
    for (const std::string& text : hook.MessageTexts())
        if (text.find(GetResStringStd(21153)) != std::string::npos) told.push_back(text);
    std::vector<std::string> once = told;
    std::sort(once.begin(), once.end());
    once.erase(std::unique(once.begin(), once.end()), once.end());
    const bool named = std::all_of(told.begin(), told.end(), [](const std::string& t) { return t.front() == '/'; });
    if (told.empty() || once.size() != told.size() || !named) {
        std::string texts;
        for (const std::string& text : hook.MessageTexts()) texts += "\n  " + text;
        fault("the user was not told once of each folder that does not answer:" + texts);
    }
    std::fflush(stderr);
    return faults == 0 ? 0 : 1;
}

TEST(FileDialogStalledFolder, OneWayInThisProcess)
{
    const char* wayName = std::getenv(kWayVariable);
    if (!wayName) GTEST_SKIP() << "only as the child of EveryWayToAFolderThatStallsKeepsTheProgramAnswering";
    for (const Way& way : Ways())
        if (way.name == std::string(wayName)) {
            // The process then ends as the program does: the parent sees whether its end is held.
            const int result = RunWay(way);
            if (result == 77) GTEST_SKIP();
            EXPECT_EQ(result, 0);
            return;
        }
    FAIL() << "no way " << wayName;
}

// What a child run in a process of its own said, and how it ended.
struct ChildRun {
    std::string said;
    bool ended = false;
    int status = 0;
};

// Runs this program's test `filter` in a child with variable=value, ended by the watchdog at the
// deadline; the folders the child names (FOLDERS) are unmounted and removed afterwards. Every
// child is started before any is waited for: they spend their time waiting on their folders.
std::vector<ChildRun> RunChildren(const std::string& filter, const char* variable, const std::vector<std::string>& values,
                                  std::chrono::milliseconds deadline)
{
    struct Running {
        pid_t pid = -1;
        int out = -1;
    };
    std::vector<Running> running;
    std::vector<ChildRun> runs(values.size());
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    for (const std::string& value : values) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back(std::string(variable) + "=" + value);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = self, only = "--gtest_filter=" + filter;
        char* argv[] = {program.data(), only.data(), nullptr};
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return runs;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        Running child;
        if (::posix_spawn(&child.pid, self.c_str(), &actions, &attr, argv, envp.data()) != 0) child.pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        ::close(out[1]);
        child.out = out[0];
        running.push_back(child);
    }
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t left = running.size(); left > 0;) {
        for (std::size_t i = 0; i < running.size(); ++i) {
            Running& child = running[i];
            if (child.pid < 0) continue;
            pollfd p{child.out, POLLIN, 0};
            while (::poll(&p, 1, 0) > 0) {
                char buf[4096];
                const ssize_t n = ::read(child.out, buf, sizeof buf);
                if (n <= 0) break;
                runs[i].said.append(buf, static_cast<std::size_t>(n));
            }
            if (::waitpid(child.pid, &runs[i].status, WNOHANG) == child.pid) {
                runs[i].ended = true;
            } else if (std::chrono::steady_clock::now() - start > deadline) {
                ::kill(-child.pid, SIGKILL);
                ::waitpid(child.pid, &runs[i].status, 0);
            } else {
                continue;
            }
            ::close(child.out);
            child.pid = -1;
            --left;
            // What a child that was killed mounted is taken away with its folders.
            std::error_code ignored;
            const std::string& said = runs[i].said;
            if (const std::size_t at = said.find("FOLDERS "); at != std::string::npos) {
                const std::string top = said.substr(at + 8, said.find('\n', at) - at - 8);
                for (const std::string& mounted : {top + "/stalled", top + "/plain/sub", top + "/plain", top + "/slow"})
                    ::umount2(mounted.c_str(), MNT_DETACH);
                std::filesystem::remove_all(top, ignored);
            }
        }
        ::usleep(20000);
    }
    return runs;
}

TEST(FileDialogStalledFolder, EveryWayToAFolderThatStallsKeepsTheProgramAnswering)
{
    if (std::getenv(kWayVariable)) GTEST_SKIP();
    // Only a way that hangs meets this watchdog: a way that passes ends within seconds when the
    // machine is idle, and took past 30 s under the sanitizers on a machine loaded twice over.
    const auto deadline = std::chrono::milliseconds(static_cast<long long>(40000 * test::Patience()));
    std::vector<std::string> names;
    for (const Way& way : Ways()) names.emplace_back(way.name);
    // Side by side: each way waits out the bound of a request that makes no progress.
    const std::vector<ChildRun> runs = RunChildren("FileDialogStalledFolder.OneWayInThisProcess", kWayVariable, names, deadline);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const ChildRun& run = runs[i];
        if (!run.ended) {
            ADD_FAILURE() << "the program did not answer, or did not end, within " << deadline.count() << " ms:\n" << run.said;
            continue;
        }
        if (run.said.find("\nSKIP ") != std::string::npos) GTEST_SKIP() << run.said;
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.said;
    }
}

// ------------------------------------------------------------ a folder that answers slowly
//
// Each dialog of the program that lists files, in a folder answering every request after 0.3 s
// (a network folder over a slow line): every key typed into the name field shows at once, the
// completion and the state of Open (Save) follow when the folder's answers come, and the first
// Return opens or saves the name typed.

constexpr const char* kSlowVariable = "DIALOG_SLOW_ROW";

struct SlowRow {
    const char* name;
    bool save;
    // As the program's dialog asks.
    const char* filter;
    const char* defaultExt;
    // In the folder, besides Demo.plt, Other.plt and ids.txt.
    const char* there;
    // Typed first and wiped (Ctrl+A), once Open has greyed for it: a name that is not there.
    const char* notThere;
    // Typed key by key in the folder shown (the slow one, or the one holding it).
    const char* typed;
    // The name taken, in the slow folder.
    const char* taken;
    // A name the dialog lists (its filter shows it) once the folder shown is listed.
    const char* listed;
    // Return once the completion lists this name (the key then goes to the completion's list);
    // null: at once after the last key.
    const char* completed;
    // The folder listed at full speed, slowed only afterwards; and the dialog started in the
    // folder holding the slow one.
    bool slowedAfterListing, fromAbove;
    // Typed first and wiped, before notThere: a name in a folder beside that never answers.
    const char* inStalled;
    // How long the slow folder takes to answer each request.
    int requestMs;
    // How long the folder stops answering from the Return on, before it answers again.
    int pauseMs;
    // Typed first with a Return, in the folder holding the slow one: the slow folder's name, the
    // name typed next going at once (the pause, when there is one, from this Return on).
    const char* folderFirst = nullptr;
    // Whether the last Return waits until the slow folder shows, with the keys typed meanwhile.
    bool returnOnceShown = false;
    // Typed first with a Return, in the folder holding the slow one: the name of a folder beside
    // that stalls (mounted once the dialog listed), which answers only once the user opened the
    // slow folder from the list meanwhile.
    const char* leftMeanwhile = nullptr;
    // Typed at once after the last Return, before the folder answered it ('\b' a Backspace, '^'
    // the Up button): they come after the Return, which acts on the name it was typed on.
    const char* afterReturn = nullptr;
    // Before the Return: ways to another folder, each followed by what Open (Save) shows for the
    // name typed once that folder shows ('+' takes it, '-' greyed, 'o' opens it as a folder).
    // 'S' the sidebar to the slow folder, 'L' the look-in list to the one holding it, 'U' Up, 'B'
    // Back; the first mark is for the folder the name was typed in.
    const char* moves = nullptr;
    // What the user is told after the Return, which leaves the dialog open; null: the Return acts.
    const char* told = nullptr;
};

const std::vector<SlowRow>& SlowRows()
{
    static const std::vector<SlowRow> rows = {
        {"File > Open, a plate named whole", false, "Plates (*.plt)|*.plt|All (*.*)|*", "", nullptr, nullptr, "Demo.plt",
         "Demo.plt", "Demo.plt", "Demo.plt", false, false, nullptr, 300, 0},
        {"File > Save as, a new name without its ending", true, "Plates (*.plt)|*.plt", "plt", nullptr, nullptr, "Copy",
         "Copy.plt", "Demo.plt", nullptr, false, false, nullptr, 300, 0},
        {"Export data, in a folder slowed after it was listed", true, "Text (*.txt)|*.txt|All (*.*)|*", "txt", nullptr,
         nullptr, "Results", "Results.txt", "ids.txt", nullptr, true, false, nullptr, 300, 0},
        {"Import identifications, a name not there typed first", false, "Text (*.txt)|*.txt|All (*.*)|*", "", nullptr,
         "nos", "ids.txt", "ids.txt", "ids.txt", "ids.txt", false, false, nullptr, 300, 0},
        {"Report file save, a name there to replace", true, "Reports (*.qrp)|*.qrp", "qrp", "Rep.qrp", nullptr, "Rep",
         "Rep.qrp", "Rep.qrp", "Rep.qrp", false, false, nullptr, 300, 0},
        {"A picture for a report, its folder typed", false, "Pictures (*.bmp)|*.bmp", "", "logo.bmp", nullptr,
         "slow/logo.bmp", "logo.bmp", "slow", "logo.bmp", false, true, nullptr, 300, 0},
        // A folder slower than the dialog's bound of a look in all, not than its bound of one
        // request: waited for, never said not to answer.
        {"Import identifications, 3 s a request", false, "Text (*.txt)|*.txt|All (*.*)|*", "", nullptr, "nos", "ids.txt",
         "ids.txt", "ids.txt", "ids.txt", true, false, nullptr, 3000, 0},
        // A pause of a network folder longer than the dialog's old bound of a request, shorter
        // than the one every read and write of a file waits: the Return acts once it answers.
        {"File > Save as, the folder pausing at the Return", true, "Plates (*.plt)|*.plt", "plt", nullptr, nullptr, "Copy",
         "Copy.plt", "Demo.plt", nullptr, false, false, nullptr, 300, 11000},
        // What the dialog answers of one folder never waits on another's.
        {"File > Open, a name typed into a folder that stalls before one in the folder shown", false,
         "Plates (*.plt)|*.plt|All (*.*)|*", "", nullptr, "nos", "Demo.plt", "Demo.plt", "Demo.plt", "Demo.plt", false,
         false, "../stalled/Plate.plt", 300, 0},
        // The user goes on typing while the folder typed is gone to: those keys are the name in
        // it, and a Return typed meanwhile acts there.
        {"File > Open, a folder typed, Return, then the plate's name and Return at once", false,
         "Plates (*.plt)|*.plt|All (*.*)|*", "", nullptr, nullptr, "Demo.plt", "Demo.plt", "slow", nullptr, false, true,
         nullptr, 300, 0, "slow"},
        {"File > Save as, a folder typed, Return, then a new name, kept once the folder shows", true,
         "Plates (*.plt)|*.plt", "plt", nullptr, nullptr, "Copy", "Copy.plt", "slow", nullptr, false, true, nullptr, 300, 0,
         "slow", true},
        {"File > Open, a folder typed that stalls at the Return, then the plate's name and Return", false,
         "Plates (*.plt)|*.plt|All (*.*)|*", "", nullptr, nullptr, "Demo.plt", "Demo.plt", "slow", nullptr, false, true,
         nullptr, 300, 1500, "slow"},
        // Where the user went after the Return takes the place of the folder typed before it.
        {"File > Open, a folder typed that stalls, then the slow one opened from the list", false,
         "Plates (*.plt)|*.plt|All (*.*)|*", "", nullptr, nullptr, "Demo.plt", "Demo.plt", "slow", nullptr, false, true,
         nullptr, 300, 0, nullptr, false, "stalled"},
        // A Return on a name the folder has not answered yet, and the user goes on: it acts on the
        // name it was typed on, in its folder, as at once in a folder that answers at once; the
        // keys after it come after it. Never dropped without a word.
        {"File > Open, a plate's name mistyped, Return, and mended by a Backspace at once", false,
         "Plates (*.plt)|*.plt|All (*.*)|*", "", nullptr, nullptr, "Demo.pltx", nullptr, "Demo.plt", nullptr, false,
         false, nullptr, 300, 0, nullptr, false, nullptr, "\b", nullptr, "Demo.pltx\nFile not found."},
        {"File > Save as, a name, Return, and more of it typed at once", true, "Plates (*.plt)|*.plt", "plt", nullptr,
         nullptr, "Cop", "Cop.plt", "Demo.plt", nullptr, false, false, nullptr, 300, 0, nullptr, false, nullptr, "y"},
        {"File > Save as, the folder pausing at the Return, more of the name typed meanwhile", true,
         "Plates (*.plt)|*.plt", "plt", nullptr, nullptr, "Cop", "Cop.plt", "Demo.plt", nullptr, false, false, nullptr,
         300, 1500, nullptr, false, nullptr, "y"},
        {"File > Save as, a name, Return, then Up before the folder answered", true, "Plates (*.plt)|*.plt", "plt",
         nullptr, nullptr, "Copy", "Copy.plt", "Demo.plt", nullptr, false, false, nullptr, 300, 0, nullptr, false,
         nullptr, "^"},
        // Where the name typed stands follows the folder shown, not the answer of the one before.
        {"File > Open, a plate's name typed above its folder, then there and back by the sidebar, Up and Back", false,
         "Plates (*.plt)|*.plt|All (*.*)|*", "", nullptr, nullptr, "Demo.plt", "Demo.plt", "slow", nullptr, false, true,
         nullptr, 300, 0, nullptr, false, nullptr, nullptr, "-S+U-B+"},
        {"File > Save as, a folder's name typed, then in that folder and back by the sidebar, the look-in list and Back",
         true, "Plates (*.plt)|*.plt", "plt", nullptr, nullptr, "slow", "slow.plt", "slow", nullptr, false, true, nullptr,
         300, 0, nullptr, false, nullptr, nullptr, "oS+LoB+"},
        // Return while the completion lists names: the dialog's Return, Open greyed or not.
        {"File > Open, Return on a name not there while the completion lists a plate", false,
         "Plates (*.plt)|*.plt|All (*.*)|*", "", nullptr, nullptr, "Dem", nullptr, "Demo.plt", "Demo.plt", false, false,
         nullptr, 300, 0, nullptr, false, nullptr, nullptr, "-", "Dem\nFile not found."},
    };
    return rows;
}

QPushButton* AcceptButtonOf(QFileDialog* dialog)
{
    auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")) : nullptr;
    for (QAbstractButton* b : buttons ? buttons->buttons() : QList<QAbstractButton*>())
        if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) return qobject_cast<QPushButton*>(b);
    return nullptr;
}

// Waits in the dialog's loop, at most the bound, until done() holds.
bool Within(long long ms, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The child's part: one dialog in a slow folder. 0 when it kept to the rule, 1 when not, 77 when
// no file system can be mounted here.
int RunSlowRow(const SlowRow& row)
{
    char tmpl[] = "/tmp/vyn-dialog-slow-XXXXXX";
    const std::string top = ::mkdtemp(tmpl), slow = top + "/slow";
    ::mkdir(slow.c_str(), 0700);
    std::fprintf(stderr, "FOLDERS %s\n", top.c_str());
    test::StallingFolder folder(slow);
    if (!folder.Works()) {
        std::fprintf(stderr, "SKIP %s\n", folder.Why().c_str());
        return 77;
    }
    for (const char* name : {"Demo.plt", "Other.plt", "ids.txt"}) folder.Put(name, "content");
    if (row.there) folder.Put(row.there, "content");
    std::unique_ptr<test::StallingFolder> stalled;
    if (row.inStalled || row.leftMeanwhile) ::mkdir((top + "/stalled").c_str(), 0700);
    if (row.inStalled) {
        stalled = std::make_unique<test::StallingFolder>(top + "/stalled", test::StallingFolder::Answers::Nothing);
    }
    if (!row.slowedAfterListing) folder.SlowBy(std::chrono::milliseconds(row.requestMs));
    if (::chdir(row.fromAbove ? top.c_str() : slow.c_str()) != 0) return 1;
    TTestHook hook;
    hook.AnswerMessageBox(IDYES);  // the question whether to replace the file there

    int faults = 0;
    auto fault = [&faults](const std::string& what) {
        std::fprintf(stderr, "%s\n", what.c_str());
        ++faults;
    };
    // A key, an answer of the folder: each handled at once, never waiting on the folder.
    const long long limit = test::OwnBoundLimitMs(100, 50, row.requestMs);
    // The folder is looked at before it is shown, then listed: a few seconds at 0.3 s a request.
    const long long patience = static_cast<long long>(20000 * test::Patience());
    // The user's thread seen from a timer of its own: the longest it was held between two beats
    // while the name was typed (the beat's own wait for its next turn included).
    long long lastHeld = 0, longestHeld = 0;
    bool typing = false;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const long long held = test::ThreadWaitedMs();
        if (typing) longestHeld = std::max(longestHeld, held - lastHeld);
        lastHeld = held;
    });
    beat.start(20);
    bool acted = false;
    WhenFileDialogRuns([&] {
        QFileDialog* dialog = Dialog();
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const std::vector<std::string> names = FileDialogNames(row.listed, static_cast<int>(patience));
        if (std::find(names.begin(), names.end(), row.listed) == names.end()) fault("the folder was not listed");
        if (row.slowedAfterListing) folder.SlowBy(std::chrono::milliseconds(row.requestMs));
        // The slow folder in the sidebar, as a user keeps one there.
        if (row.moves && std::strchr(row.moves, 'S')) dialog->setSidebarUrls({QUrl::fromLocalFile(QString::fromStdString(slow))});
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        const auto type = [&](const std::string& text) {
            std::string shown = field->selectedText().isEmpty() ? field->text().toStdString() : std::string();
            for (const char c : text) {
                shown += c;
                lastHeld = test::ThreadWaitedMs();
                typing = true;
                // The key goes where the keyboard is: the completion's list while it shows.
                QWidget* to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : field;
                const long long held = test::HeldMs([&] { QTest::keyClick(to, c); });
                if (held > limit) fault("the key '" + std::string(1, c) + "' held the user's thread " + std::to_string(held) + " ms");
                // Or, once the folder typed before shows, what was typed since.
                const std::string now = field->text().toStdString();
                const std::size_t first = row.folderFirst ? std::strlen(row.folderFirst) : 0;
                const bool since = row.folderFirst && shown.rfind(row.folderFirst, 0) == 0 && now == shown.substr(first);
                if (now != shown && !since) fault("after '" + std::string(1, c) + "' the name shows \"" + now + "\"");
                // A user's pace: the folder's answers come in between.
                QTest::qWait(60);
            }
        };
        if (row.inStalled) {
            type(row.inStalled);
            // Its looks are under way when the next name is typed.
            QTest::qWait(200);
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        }
        if (row.notThere) {
            type(row.notThere);
            // A few requests of the slow folder: far less than the bound of one that stalls.
            const long long greyed = row.inStalled ? static_cast<long long>(6000 * test::Patience()) : patience;
            if (!Within(greyed, [&] { return !AcceptButtonOf(dialog)->isEnabled(); }))
                fault(std::string("Open was not greyed for \"") + row.notThere + "\", which is not there");
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        }
        if (row.leftMeanwhile) {
            stalled = std::make_unique<test::StallingFolder>(top + "/stalled", test::StallingFolder::Answers::Nothing);
            type(row.leftMeanwhile);
            QTest::keyClick(field, Qt::Key_Return);
            const QString slowFolder = QDir::cleanPath(QString::fromStdString(slow));
            const auto shown = [&] { return QDir::cleanPath(dialog->directory().absolutePath()); };
            ActivateName(dialog->findChild<QAbstractItemView*>(QStringLiteral("listView")), QStringLiteral("slow"));
            if (!Within(patience, [&] { return shown() == slowFolder; })) fault("the folder opened from the list did not show");
            stalled->Answer();
            // Its answer comes within moments; the dialog stays where the user went.
            Within(1500, [&] { return shown() != slowFolder; });
            if (shown() != slowFolder) fault("the folder typed before took the place of the one opened since: " + shown().toStdString());
            field->setFocus();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        }
        if (row.folderFirst) {
            type(row.folderFirst);
            if (row.pauseMs) folder.Stall();
            const long long held = test::HeldMs([&] { QTest::keyClick(field, Qt::Key_Return); });
            if (held > limit) fault("Return on the folder held the user's thread " + std::to_string(held) + " ms");
        }
        type(row.typed);
        if (row.folderFirst && row.pauseMs) {
            Within(row.pauseMs, [] { return false; });
            folder.Answer();
        }
        if (row.returnOnceShown) {
            const QString slowFolder = QDir::cleanPath(QString::fromStdString(slow));
            const bool kept = Within(patience, [&] {
                return QDir::cleanPath(dialog->directory().absolutePath()) == slowFolder &&
                       field->text() == QString::fromUtf8(row.typed);
            });
            if (!kept)
                fault("the folder typed showed without the keys typed meanwhile: the name shows \"" +
                      field->text().toStdString() + "\" in " + dialog->directory().absolutePath().toStdString());
        }
        if (row.completed) {
            QAbstractItemView* list = field->completer() ? field->completer()->popup() : nullptr;
            const bool completes = Within(patience, [&] {
                if (!list || !list->isVisible()) return false;
                for (int r = 0; r < list->model()->rowCount(); ++r)
                    if (list->model()->index(r, 0).data().toString() == QString::fromUtf8(row.completed)) return true;
                return false;
            });
            if (!completes) fault(std::string("the completion did not list ") + row.completed);
        }
        typing = false;
        if (longestHeld > limit)
            fault("the user's thread was held " + std::to_string(longestHeld) + " ms while the name was typed");
        const auto shown = [&] { return QDir::cleanPath(dialog->directory().absolutePath()); };
        for (const char* move = row.moves; move && *move; ++move) {
            const QString before = shown();
            QPushButton* button = AcceptButtonOf(dialog);
            const auto marked = [&] {
                const QString face = button->text().remove(u'&');
                if (*move == '-') return !button->isEnabled();
                return button->isEnabled() && face == (*move == 'o' || !row.save ? QStringLiteral("Open") : QStringLiteral("Save"));
            };
            switch (*move) {
            case '+':
            case '-':
            case 'o':
                if (!Within(patience, marked))
                    fault(std::string("in ") + before.toStdString() + " the button did not show '" + *move + "' for the name: " +
                          (button->isEnabled() ? "lit, " : "greyed, ") + button->text().toStdString());
                continue;
            case 'U':
            case 'B':
                QTest::mouseClick(dialog->findChild<QToolButton*>(QString::fromLatin1(*move == 'U' ? "toParentButton" : "backButton")), Qt::LeftButton);
                break;
            case 'S': {
                auto* sidebar = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
                const QUrl url = QUrl::fromLocalFile(QString::fromStdString(slow));
                for (int r = 0; r < sidebar->model()->rowCount(); ++r) {
                    const QModelIndex index = sidebar->model()->index(r, 0);
                    if (index.data(Qt::UserRole + 1).toUrl() == url)
                        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, sidebar->visualRect(index).center());
                }
                break;
            }
            case 'L': {
                // The folder above, chosen in the look-in list.
                auto* lookIn = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
                QMetaObject::invokeMethod(lookIn, "textActivated", Q_ARG(QString, QString::fromStdString(top)));
                break;
            }
            }
            if (!Within(patience, [&] { return shown() != before; }))
                fault(std::string("the dialog did not leave ") + before.toStdString() + " by '" + *move + "'");
        }
        // The first Return opens (saves) the name, once the folder answered whether it is there;
        // the key itself is handled at once. The window system leaves the keyboard with the name
        // field while the completion's list shows.
        const bool pauseAtLast = row.pauseMs && !row.folderFirst;
        if (pauseAtLast) folder.Stall();
        const long long held = test::HeldMs([&] { QTest::keyClick(field, Qt::Key_Return); });
        if (held > limit) fault("Return held the user's thread " + std::to_string(held) + " ms");
        for (const char* key = row.afterReturn; key && *key; ++key) {
            QToolButton* up = dialog->findChild<QToolButton*>(QStringLiteral("toParentButton"));
            const long long keyHeld = test::HeldMs([&] {
                if (*key == '^') QTest::mouseClick(up, Qt::LeftButton);
                else if (*key == '\b') QTest::keyClick(field, Qt::Key_Backspace);
                else QTest::keyClick(field, *key);
            });
            if (keyHeld > limit) fault("a key after the Return held the user's thread " + std::to_string(keyHeld) + " ms");
        }
        if (pauseAtLast) {
            Within(row.pauseMs, [] { return false; });
            folder.Answer();
        }
        const QString named = field->text();
        if (row.told) {
            const auto said = [&] {
                for (const std::string& text : hook.MessageTexts())
                    if (text.find(row.told) != std::string::npos) return true;
                return false;
            };
            if (!Within(patience, said)) fault(std::string("the Return did not tell: ") + row.told);
            if (!Dialog() || !Dialog()->isVisible()) fault("the dialog did not stay open for another name");
            CancelFileDialog();
            return;
        }
        acted = Within(patience, [&] { return Dialog() == nullptr || !Dialog()->isVisible(); });
        if (!acted) {
            fault("the first Return did not act; the name shows \"" + named.toStdString() + "\"");
            CancelFileDialog();
        }
    });
    std::string chosen;
    const bool taken = row.save ? GetSaveFileName(nullptr, row.name, row.filter, row.defaultExt, chosen)
                                : GetOpenFileName(nullptr, row.name, row.filter, chosen);
    beat.stop();
    const std::string wanted = row.taken ? std::filesystem::path(slow + "/" + row.taken).lexically_normal().string() : "";
    if (acted && (!taken || chosen != wanted))
        fault("the dialog took \"" + (taken ? chosen : std::string("nothing")) + "\", not " + wanted);
    for (const std::string& text : hook.MessageTexts())
        if ((!row.there || text.find(row.there) == std::string::npos) && (!row.told || text.find(row.told) == std::string::npos))
            fault("the user was told: " + text);
    std::fflush(stderr);
    return faults == 0 ? 0 : 1;
}

TEST(FileDialogStalledFolder, OneSlowRowInThisProcess)
{
    const char* rowName = std::getenv(kSlowVariable);
    if (!rowName) GTEST_SKIP() << "only as the child of EveryKeyShowsAtOnceInASlowFolderAndTheFirstReturnActs";
    for (const SlowRow& row : SlowRows())
        if (row.name == std::string(rowName)) {
            const int result = RunSlowRow(row);
            if (result == 77) GTEST_SKIP();
            EXPECT_EQ(result, 0);
            return;
        }
    FAIL() << "no row " << rowName;
}

TEST(FileDialogStalledFolder, EveryKeyShowsAtOnceInASlowFolderAndTheFirstReturnActs)
{
    if (std::getenv(kSlowVariable)) GTEST_SKIP();
    std::vector<std::string> names;
    for (const SlowRow& row : SlowRows()) names.emplace_back(row.name);
    const auto deadline = std::chrono::milliseconds(static_cast<long long>(60000 * test::Patience()));
    const std::vector<ChildRun> runs = RunChildren("FileDialogStalledFolder.OneSlowRowInThisProcess", kSlowVariable, names, deadline);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(names[i]);
        if (!runs[i].ended) {
            ADD_FAILURE() << "the dialog did not end within " << deadline.count() << " ms:\n" << runs[i].said;
            continue;
        }
        if (runs[i].said.find("\nSKIP ") != std::string::npos) GTEST_SKIP() << runs[i].said;
        EXPECT_TRUE(WIFEXITED(runs[i].status) && WEXITSTATUS(runs[i].status) == 0) << runs[i].said;
    }
}

}  // namespace
}  // namespace vyn
