// A second start hands a file over while a modal window stands open in the running program (a
// message box, a dialog, the start-up message about the settings, the preview): the running
// program takes the name at once, so the second start ends as having handed it over, and opens
// the file once the modal window has closed, not under it. A second start whose names the
// running program does not take says which on its terminal and ends with an error.
#include <gtest/gtest.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "PlateInput.h"
#include "ModalWindowKinds.h"
#include "ShellTestFixture.h"
#include "app/AppGlobals.h"
#include "app/FileHandOver.h"
#include "platform/core/InstanceLock.h"
#include "platform/core/ProfileFile.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/HandOverChannel.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/UserInput.h"
#include "printing/TRwPreview.h"
#include "views/QPView.h"

using namespace vyn;

namespace hand_over_while_modal {

// A settings file with an entry the program cannot use: the start-up tells it in a message.
void SettingsWithAnUnusableEntry() { ProfileFile("VYN.INI").Write("Pages", "GlobalMode", "7"); }

struct HandOverShell : LockFolder, ShellFixture {
    explicit HandOverShell(void (*prepare)() = nullptr, const std::string& channel = "")
        : ShellFixture(prepare, "", channel.empty() ? LockFolder::Channel() : channel)
    {
        app->ShowMainWindow();
        TTestHook::ProcessEvents();
        OpenByMenu(env.data + "/Demo.plt");
    }
    // Whether the document of the file is open.
    bool IsOpen(const std::string& path) { return app->GetDocManager().FindDocument(path) != nullptr; }
};

// A later start handing the file over on the channel, from its own thread, while this one goes
// on handling events (inside whatever modal window runs); whether it ended as handed over.
bool SecondStart(const std::string& channel, const std::string& file)
{
    std::atomic<bool> sent{false}, done{false};
    std::thread sender([&] {
        sent = SendHandOver(channel, SecondStartRecords(QuoteArgument(file)), 5000);
        done = true;
    });
    WaitUntil([&] { return done.load(); }, 7000);
    sender.join();
    // Time for a wrongly opened file to show.
    WaitUntil([] { return false; }, 200);
    return sent;
}

}  // namespace hand_over_while_modal

namespace hm = hand_over_while_modal;

TEST(HandOverWhileModalJourney, ANameHandedOverUnderAModalWindowOpensOnceItCloses)
{
    for (const ModalWindowKind& kind : EveryKindOfModalWindow()) {
        SCOPED_TRACE(kind.name);
        TTestHook hook;
        hm::HandOverShell s;
        const std::string a = s.env.data + "/A.plt";
        std::filesystem::copy_file(s.env.data + "/Demo.plt", a);
        bool sent = false, openedUnder = true;
        ASSERT_NO_FATAL_FAILURE(kind.open(s, hook, [&] {
            sent = hm::SecondStart(s.Channel(), a);
            openedUnder = s.IsOpen(a);
        }));
        EXPECT_TRUE(sent) << "the second start handed its name over";
        EXPECT_FALSE(openedUnder) << "nothing opened while the modal window stood";
        EXPECT_TRUE(WaitUntil([&] { return s.IsOpen(a); })) << "opened once it closed";
        EXPECT_EQ(hook.Beeps(), 0);
    }
}

// The message about the settings file stands while the program starts: a second start made
// meanwhile reaches it, and its file opens once the message is answered.
TEST(HandOverWhileModalJourney, ANameHandedOverUnderTheStartUpMessageOpensAfterIt)
{
    TTestHook hook;
    LockFolder lock;
    const std::string channel = lock.Channel();
    std::string a;
    bool sent = false, openedUnder = true;
    hook.AnswerMessageBox(IDOK, [&] {
        a = std::string(std::getenv("VYN_DATA_DIR")) + "/A.plt";
        std::filesystem::copy_file(std::string(std::getenv("VYN_DATA_DIR")) + "/Demo.plt", a);
        sent = hm::SecondStart(channel, a);
        openedUnder = gApp && gApp->GetDocManager().FindDocument(a) != nullptr;
    });
    hm::HandOverShell s(hm::SettingsWithAnUnusableEntry, channel);
    ASSERT_EQ(hook.MessageTexts().size(), 1u) << "the start-up message";
    EXPECT_TRUE(sent);
    EXPECT_FALSE(openedUnder);
    EXPECT_TRUE(WaitUntil([&] { return s.IsOpen(a); }));
}

// A running program that does not take the names (its channel shuts each start out): the second
// start of the built program names every file it was given on its terminal and ends with 1.
TEST(HandOverWhileModalJourney, ASecondStartWhoseNamesAreNotTakenSaysSoAndFails)
{
    ShellEnv env;
    TInstanceLock running(DefaultInstanceLockPath());
    ASSERT_TRUE(running.Acquired());
    QLocalServer deaf;
    QLocalServer::removeServer(QString::fromStdString(HandOverNameFor(running.Path())));
    ASSERT_TRUE(deaf.listen(QString::fromStdString(HandOverNameFor(running.Path()))));
    QObject::connect(&deaf, &QLocalServer::newConnection, [&deaf] {
        while (QLocalSocket* c = deaf.nextPendingConnection()) c->abort();
    });
    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.setWorkingDirectory(QString::fromStdString(env.root));
    second.start(QStringLiteral(VYN_PROGRAM), {QStringLiteral("A.plt"), QStringLiteral("with blank.plt")});
    ASSERT_TRUE(WaitUntil([&] { return second.state() == QProcess::NotRunning; }, 15000));
    const std::string said = second.readAll().toStdString();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_NE(said.find(GetResStringStd(kMsgHandOverLost)), std::string::npos) << said;
    EXPECT_NE(said.find(env.root + "/A.plt"), std::string::npos) << said;
    EXPECT_NE(said.find(env.root + "/with blank.plt"), std::string::npos) << said;
}
