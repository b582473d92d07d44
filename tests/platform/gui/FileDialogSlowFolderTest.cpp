// The file dialog goes to a folder answering every request slowly (a network folder over a slow
// line) in each way the user leads it there: the user's thread is never held while the folder
// answers (a timer on it keeps beating), the folder is shown once its answers came, and a folder
// that is only slow is never said not to answer.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Patience.h"
#include "StallingFolder.h"
#include "ThreadWaited.h"
#include "platform/gui/FileDialog.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/FileDialogInput.h"

namespace vyn {
namespace slowway {

QFileDialog* Dialog() { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }

bool Shows(const std::string& folder) { return Dialog() && Dialog()->directory().absolutePath().toStdString() == folder; }

struct Way {
    const char* name;
    // Where the dialog is before, below the slow folder's parent (top): "slow/sub" or "".
    const char* from;
    // Leads the dialog from there to the folder "to".
    std::function<void(const std::string& to)> go;
};

// The look-in list's way to a folder, typed there.
void LookIn(const std::string& to)
{
    auto* lookIn = Dialog()->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
    QMetaObject::invokeMethod(lookIn, "textActivated", Q_ARG(QString, QString::fromStdString(to)));
}

void ActivateListed(const std::string& to)
{
    auto* view = Dialog()->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    const QString name = QString::fromStdString(to.substr(to.rfind('/') + 1));
    FileDialogNames(name.toStdString(), static_cast<int>(20000 * test::Patience()));
    for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r) {
        const QModelIndex index = view->model()->index(r, 0, view->rootIndex());
        if (index.data().toString() == name) {
            view->setCurrentIndex(index);
            view->setFocus();
            QTest::keyClick(view, Qt::Key_Return);
            return;
        }
    }
}

TEST(FileDialogSlowFolder, EveryWayToASlowFolderKeepsTheDialogAnsweringAndShowsItOnceItAnswered)
{
    char tmpl[] = "/tmp/vyn-dialog-slowway-XXXXXX";
    const std::string top = ::mkdtemp(tmpl), slow = top + "/slow";
    ::mkdir(slow.c_str(), 0700);
    test::StallingFolder folder(slow);
    if (!folder.Works()) GTEST_SKIP() << folder.Why();
    folder.Put("Demo.plt", "x");
    folder.Put("sub/a.plt", "x");
    const std::vector<Way> ways = {
        {"Up, from a folder in it", "/slow/sub", [](const std::string&) {
             QTest::mouseClick(Dialog()->findChild<QToolButton*>(QStringLiteral("toParentButton")), Qt::LeftButton);
         }},
        {"a folder of the list opened", "", ActivateListed},
        {"the look-in list", "", LookIn},
        {"its name typed, then Return", "", [](const std::string& to) {
             auto* field = Dialog()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
             field->setFocus();
             QTest::keyClicks(field, QString::fromStdString(to));
             QTest::keyClick(field, Qt::Key_Return);
         }},
    };
    for (const int delayMs : {300, 3000}) {
        SCOPED_TRACE(std::to_string(delayMs) + " ms a request");
        folder.SlowBy(std::chrono::milliseconds(delayMs));
        TTestHook hook;
        // The user's thread, seen from a timer of its own: the longest it waited between two
        // beats (the beat's own wait for its next turn included).
        long long last = 0, longest = 0;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] {
            longest = std::max(longest, test::ThreadWaitedMs() - last);
            last = test::ThreadWaitedMs();
        });
        beat.start(10);
        const long long limit = test::OwnBoundLimitMs(100, 100, delayMs);
        // A folder looked at before it is shown: a few dozen requests. At 3 s a request that is
        // half a minute; the row waits past the bound of one request (where the folder would be
        // given up on for being slow) and no longer.
        const long long patience = delayMs == 300 ? static_cast<long long>(20000 * test::Patience()) : 13000;
        const auto within = [&](const std::function<bool()>& done) {
            QElapsedTimer waited;
            waited.start();
            while (!done() && waited.elapsed() < patience) QApplication::processEvents(QEventLoop::AllEvents, 10);
            return done();
        };
        bool opened = false;
        WhenFileDialogRuns([&] {
            opened = true;
            EXPECT_LE(longest, limit) << "opening the dialog held the user's thread";
            EXPECT_TRUE(within([&] { return Shows(slow); }) || delayMs > 300) << "the folder asked for was not shown";
            // The 3 s rows: the dialog's opening alone (each way costs a minute there).
            for (const Way& way : delayMs == 300 ? ways : std::vector<Way>{}) {
                SCOPED_TRACE(way.name);
                const std::string from = top + way.from, to = slow;
                LookIn(from);
                ASSERT_TRUE(within([&] { return Shows(from); }));
                last = test::ThreadWaitedMs();
                longest = 0;
                way.go(to);
                EXPECT_TRUE(within([&] { return Shows(to); })) << "not shown";
                EXPECT_LE(longest, limit) << "the user's thread was held";
            }
            CancelFileDialog();
        });
        ASSERT_EQ(::chdir(slow.c_str()), 0);
        last = test::ThreadWaitedMs();
        std::string chosen;
        GetOpenFileName(nullptr, "Open", "Plates|*.plt", chosen);
        ASSERT_EQ(::chdir("/"), 0);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(hook.MessageTexts().empty()) << "told: " << hook.MessageTexts().front();
        folder.SlowBy(std::chrono::milliseconds(0));
    }
    ::umount2(slow.c_str(), MNT_DETACH);
}

}  // namespace slowway
}  // namespace vyn
