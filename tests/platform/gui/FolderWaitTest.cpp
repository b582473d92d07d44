// The user's thread waiting on a folder: while a slow folder is written nothing of the program
// runs in the middle of the write (a timer of the user's thread waits until it is over), the
// windows are drawn, the wait shows in a window that names the file, and its Cancel gives the
// wait up with nothing put in place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "Patience.h"
#include "StallingFolder.h"
#include "platform/core/AtomicFile.h"
#include "platform/gui/FileWait.h"
#include "platform/gui/testing/UserInput.h"

namespace vyn {
namespace {

using namespace std::chrono_literals;

// The wait's window, when one shows.
QWidget* WaitWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle().startsWith("Waiting for a folder: ")) return w;
    return nullptr;
}

QPushButton* CancelOf(QWidget* window)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text().contains("Cancel")) return b;
    return nullptr;
}

// A temporary folder for the test's own file system, removed once it is unmounted.
struct MadeFolder {
    MadeFolder()
    {
        char made[] = "/tmp/vyn-folderwait-XXXXXX";
        if (::mkdtemp(made)) dir = made;
    }
    ~MadeFolder()
    {
        if (!dir.empty()) ::rmdir(dir.c_str());
    }
    std::string dir;
};

TEST(FolderWait, NothingElseRunsWhileASlowFolderIsWrittenAndCancelGivesTheWaitUp)
{
    const MadeFolder made;
    ASSERT_FALSE(made.dir.empty());
    test::StallingFolder folder(made.dir);
    if (!folder.Works()) GTEST_SKIP() << folder.Why();
    const std::string path = made.dir + "/Demo.plt";
    folder.Put("Demo.plt", "old");
    const std::string content(256 * 1024, 'x');
    // As the program's application object does at its start.
    InstallFileWaitShow();

    // A timer of the user's thread, which must not run while the write is under way; and the
    // wait window as the wait shows it, looked at (and its Cancel pressed) each time the user's
    // thread turns to the wait, with the longest time it was away from it.
    int ticks = 0;
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    struct Watch : FileWaitShow {
        FileWaitShow* shown = InstalledFileWaitShow();
        std::string text;
        bool cancel = false;
        long long longestMs = 0, lastMs = -1;
        bool Waiting(const std::string& path, long long waitedMs) override
        {
            if (lastMs >= 0) longestMs = std::max(longestMs, waitedMs - lastMs);
            lastMs = waitedMs;
            const bool given = shown->Waiting(path, waitedMs);
            if (QWidget* w = WaitWindow()) {
                for (QWidget* c : w->findChildren<QWidget*>())
                    if (c->property("text").toString().contains("Demo.plt")) text = c->property("text").toString().toStdString();
                if (cancel)
                    if (QPushButton* b = CancelOf(w)) ClickAt(ScreenPoint(b));
            }
            return given;
        }
        void Done() override
        {
            lastMs = -1;
            shown->Done();
        }
    } watch;
    ASSERT_NE(watch.shown, nullptr);
    SetFileWaitShow(&watch);
    struct Back {
        FileWaitShow* show;
        ~Back() { SetFileWaitShow(show); }
    } back{watch.shown};

    {
        SCOPED_TRACE("0.3 s a request");
        folder.SlowBy(300ms);
        tick.start();
        const FileResult written = ReplaceFile(path, content);
        const int ticksDuring = ticks;
        tick.stop();
        EXPECT_TRUE(written) << WriteFaultText(written.error);
        EXPECT_EQ(folder.Content("Demo.plt"), content);
        EXPECT_EQ(ticksDuring, 0) << "a timer of the program ran in the middle of the write";
        // Its own bound stretched by the machine's load and the sanitizers only in its margin.
        EXPECT_LT(watch.longestMs, 100 + static_cast<long long>(500 * test::Patience()))
            << "the user's thread was away from the wait for long";
        EXPECT_NE(watch.text.find(path), std::string::npos) << "the wait window did not name the file: " << watch.text;
        EXPECT_EQ(WaitWindow(), nullptr) << "the wait window stayed";
    }
    {
        SCOPED_TRACE("stalled, the wait given up");
        folder.SlowBy(0ms);
        folder.Stall();
        SetRequestWaitMs(60000);  // only Cancel ends the wait
        watch.cancel = true;
        watch.text.clear();
        const auto start = std::chrono::steady_clock::now();
        const FileResult written = ReplaceFile(path, "new");
        SetRequestWaitMs(-1);
        EXPECT_FALSE(written);
        EXPECT_EQ(written.error, ECANCELED);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        const std::string said = WriteFaultText(written.error);
        EXPECT_NE(said.find("stopped"), std::string::npos) << said;
        EXPECT_NE(said.find(path), std::string::npos) << said;
        folder.Answer();
        EXPECT_TRUE(WaitUntil([] { return EveryFolderAnswers(); }, 10000));
        EXPECT_EQ(folder.Content("Demo.plt"), content) << "a write given up on landed";
        for (const std::string& name : folder.Names()) EXPECT_EQ(name, "Demo.plt") << "left in the folder";
    }
}

// One step of the program's that looks at a slow folder several times in a row (a Save's check of
// the name: the name, its link, each file it is compared with), each look under the moment after
// which the wait shows: the user waits for the step, and the window shows once the step has lasted
// that moment in all, naming the file waited for in its caption as well as in its text.
TEST(FolderWait, ManyShortWaitsOfOneStepShowTheWaitOnceTheyLastAMomentInAll)
{
    const MadeFolder made;
    ASSERT_FALSE(made.dir.empty());
    test::StallingFolder folder(made.dir);
    if (!folder.Works()) GTEST_SKIP() << folder.Why();
    folder.Put("Demo.plt", "old");
    InstallFileWaitShow();
    struct Watch : FileWaitShow {
        FileWaitShow* shown = InstalledFileWaitShow();
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        long long shownAfterMs = -1;
        std::string caption;
        bool Waiting(const std::string& path, long long waitedMs) override
        {
            const bool given = shown->Waiting(path, waitedMs);
            if (QWidget* w = WaitWindow(); w && shownAfterMs < 0) {
                shownAfterMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
                caption = w->windowTitle().toStdString();
            }
            return given;
        }
        void Done() override { shown->Done(); }
    } watch;
    SetFileWaitShow(&watch);
    struct Back {
        FileWaitShow* show;
        ~Back() { SetFileWaitShow(show); }
    } back{watch.shown};
    // Each look two requests of 0.2 s: well under the moment, and six of them well over it.
    folder.SlowBy(200ms);
    watch.start = std::chrono::steady_clock::now();
    for (int look = 0; look < 6; ++look) {
        struct stat st {};
        ASSERT_EQ(StatWithin(made.dir + "/Demo.plt", st), 0);
    }
    const long long tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - watch.start).count();
    EXPECT_NE(watch.shownAfterMs, -1) << "the step waited " << tookMs << " ms in all and the wait never showed";
    EXPECT_LT(watch.shownAfterMs, 1000 + static_cast<long long>(600 * test::Patience()));
    EXPECT_EQ(watch.caption, "Waiting for a folder: Demo.plt");
    EXPECT_EQ(WaitWindow(), nullptr) << "the wait window stayed";
    // The step is over once the user's thread turns to its events: a later short wait is quiet.
    QCoreApplication::processEvents();
    watch.shownAfterMs = -1;
    struct stat st {};
    ASSERT_EQ(StatWithin(made.dir + "/Demo.plt", st), 0);
    EXPECT_EQ(watch.shownAfterMs, -1) << "a new step showed the wait at once";
}

}  // namespace
}  // namespace vyn
