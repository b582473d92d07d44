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
    if (!way.before(f, offered)) return f.stall && !f.stall->Stalls() ? 77 : 1;
    bool cancelled = false;
    WhenFileDialogRuns([&] {
        if (way.inside) way.inside(f);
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

TEST(FileDialogStalledFolder, EveryWayToAFolderThatStallsKeepsTheProgramAnswering)
{
    if (std::getenv(kWayVariable)) GTEST_SKIP();
    // Only a way that hangs meets this watchdog: a way that passes ends within seconds when the
    // machine is idle, and took past 30 s under the sanitizers on a machine loaded twice over.
    const auto deadline = std::chrono::milliseconds(static_cast<long long>(40000 * test::Patience()));
    for (const Way& way : Ways()) {
        SCOPED_TRACE(way.name);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back(std::string(kWayVariable) + "=" + way.name);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = std::filesystem::read_symlink("/proc/self/exe");
        std::string filter = "--gtest_filter=FileDialogStalledFolder.OneWayInThisProcess";
        char* argv[] = {self.data(), filter.data(), nullptr};
        int out[2];
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        pid_t child = -1;
        ASSERT_EQ(::posix_spawn(&child, self.c_str(), &actions, &attr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        ::close(out[1]);
        std::string said;
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        bool ended = false;
        while (!ended) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buf[4096];
                const ssize_t n = ::read(out[0], buf, sizeof buf);
                if (n > 0) said.append(buf, static_cast<std::size_t>(n));
            }
            if (::waitpid(child, &status, WNOHANG) == child) ended = true;
            else if (std::chrono::steady_clock::now() - start > deadline) {
                ::kill(-child, SIGKILL);
                ::waitpid(child, &status, 0);
                break;
            }
        }
        ::close(out[0]);
        // What a child that was killed mounted is taken away with its folders.
        std::error_code ignored;
        if (const std::size_t at = said.find("FOLDERS "); at != std::string::npos) {
            const std::string top = said.substr(at + 8, said.find('\n', at) - at - 8);
            for (const std::string& left : {top + "/stalled", top + "/plain/sub", top + "/plain"}) ::umount2(left.c_str(), MNT_DETACH);
            std::filesystem::remove_all(top, ignored);
        }
        if (!ended) {
            ADD_FAILURE() << "the program did not answer, or did not end, within " << deadline.count() << " ms:\n" << said;
            continue;
        }
        if (said.find("\nSKIP ") != std::string::npos) GTEST_SKIP() << said;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    }
}

}  // namespace
}  // namespace vyn
