// The user's thread waiting on a folder: while a slow folder is written the windows keep being
// served (a timer of the user's thread is never held for long), the wait shows in a window that
// names the file, and its Cancel gives the wait up with nothing put in place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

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
        if (w->isVisible() && w->windowTitle() == "Waiting for a folder") return w;
    return nullptr;
}

QPushButton* CancelOf(QWidget* window)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text().contains("Cancel")) return b;
    return nullptr;
}

TEST(FolderWait, TheWindowsAreServedWhileASlowFolderIsWrittenAndCancelGivesTheWaitUp)
{
    char made[] = "/tmp/vyn-folderwait-XXXXXX";
    ASSERT_NE(::mkdtemp(made), nullptr);
    struct Gone {
        std::string dir;
        ~Gone() { ::rmdir(dir.c_str()); }
    } gone{made};
    test::StallingFolder folder(made);
    if (!folder.Works()) GTEST_SKIP() << folder.Why();
    const std::string path = std::string(made) + "/Demo.plt";
    folder.Put("Demo.plt", "old");
    const std::string content(256 * 1024, 'x');
    // As the program's application object does at its start.
    InstallFileWaitShow();

    // A timer of the user's thread: the longest it was held, and the wait window as it was seen.
    QElapsedTimer since;
    long long longestMs = 0;
    std::string shown;
    bool cancel = false;
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestMs = std::max<long long>(longestMs, since.restart());
        if (QWidget* w = WaitWindow()) {
            for (QWidget* c : w->findChildren<QWidget*>())
                if (c->property("text").toString().contains("Demo.plt")) shown = c->property("text").toString().toStdString();
            if (cancel)
                if (QPushButton* b = CancelOf(w)) ClickAt(ScreenPoint(b));
        }
    });

    {
        SCOPED_TRACE("0.3 s a request");
        folder.SlowBy(300ms);
        since.start();
        tick.start();
        const FileResult written = ReplaceFile(path, content);
        longestMs = std::max<long long>(longestMs, since.elapsed());
        tick.stop();
        EXPECT_TRUE(written) << WriteFaultText(written.error);
        EXPECT_EQ(folder.Content("Demo.plt"), content);
        EXPECT_LT(longestMs, 600) << "the user's thread was held while the folder was written";
        EXPECT_NE(shown.find(path), std::string::npos) << "the wait window did not name the file: " << shown;
        EXPECT_EQ(WaitWindow(), nullptr) << "the wait window stayed";
    }
    {
        SCOPED_TRACE("stalled, the wait given up");
        folder.SlowBy(0ms);
        folder.Stall();
        SetRequestWaitMs(60000);  // only Cancel ends the wait
        cancel = true;
        shown.clear();
        since.restart();
        tick.start();
        const auto start = std::chrono::steady_clock::now();
        const FileResult written = ReplaceFile(path, "new");
        tick.stop();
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

}  // namespace
}  // namespace vyn
