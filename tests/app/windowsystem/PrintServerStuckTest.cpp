// A print server that takes connections and never answers, then one that answers late: the
// program starts, opens its File menu and takes keys at once; File > Print shows that it waits
// for the server, Escape gives the wait up and the keyboard comes back; past the bound the print
// dialog opens as for a server out of reach; once the server answers, late, the dialog lists its
// printers within about a second of the command.
#include <chrono>

#include "ServerProxy.h"
#include "WindowSystemFixture.h"

namespace keyboard_comes_back {

TEST_P(KeyboardComesBack, TheWindowAnswersWhileThePrintServerIsStuckOrSlow)
{
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
    };
    JourneyPrintServer printing;
    ASSERT_TRUE(printing.server.Start()) << printing.server.Error();
    printing.server.ResetPrinters();
    vyn::test::ServerProxy line(printing.server.Socket());
    line.SetSilent(true);
    line.PointAt();

    const auto started = Clock::now();
    ASSERT_TRUE(StartProgram({"Demo.plt"}));
    ASSERT_TRUE(HasKeyboard(main_));
    // The server never answers while the test runs; a program that asked it on the user's thread
    // would wait libcups' own 60 s a question. Each limit below is the program's own bound and a
    // margin for its work and the test's, which the machine's load stretches, short of that.
    constexpr long long kLibcupsWaitMs = 60000;
    EXPECT_LT(since(started), vyn::test::OwnBoundLimitMs(0, 20000, kLibcupsWaitMs)) << "the start waits for the print server";
    HandledSoFar();
    ExpectAltFOpensTheFileMenu("the start beside a silent print server");

    // File > Print: the wait is shown, and Escape ends it at once. Each time below is the
    // program's, from the keys reaching the X server (ShownAfter, GoneAfter): on a busy machine
    // the test's own tools start and poll seconds late.
    Keys({"alt+f", "p"});
    const std::string wait = WaitForWindow("^Printing$", 10000);
    ASSERT_FALSE(wait.empty()) << "no window shows the wait; shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(wait));
    const long long waitEnded = GoneAfter(wait, KeysSent({"Escape"}), 5000);
    ASSERT_GE(waitEnded, 0) << "Escape left the wait";
    EXPECT_LT(waitEnded, vyn::test::OwnBoundLimitMs(0, 2000, kLibcupsWaitMs));
    EXPECT_TRUE(WaitForWindow("^Print$", 1000).empty()) << "the print dialog opened after the wait was given up";
    ExpectAltFOpensTheFileMenu("the wait for the print server given up");

    // Left to the bound: the print dialog opens, offering only a file.
    const std::set<std::string> beforeDialog = Shown();
    auto sent = KeysSent({"alt+f", "p"});
    const std::string dialog = NewWindowSince(beforeDialog, "Print", Kind::Dialog, 20000);
    ASSERT_FALSE(dialog.empty()) << "shown:" << ShownTitles();
    EXPECT_LT(ShownAfter(sent), vyn::test::OwnBoundLimitMs(4000, 6000, kLibcupsWaitMs)) << "the print dialog waited past the bound";
    ASSERT_TRUE(HasKeyboard(dialog));
    Keys({"Escape"});
    ASSERT_TRUE(Gone(dialog));
    ExpectAltFOpensTheFileMenu("the print dialog of a server out of reach");

    // The server answering 0.3 s late each way: the dialog follows within about a second.
    line.SetSilent(false);
    line.SetDelayMs(300);
    const std::set<std::string> beforeLate = Shown();
    sent = KeysSent({"alt+f", "p"});
    const std::string late = NewWindowSince(beforeLate, "Print", Kind::Dialog, 20000);
    ASSERT_FALSE(late.empty()) << "shown:" << ShownTitles();
    // One or two round trips of 0.6 s, where the many a question per choice took ten seconds.
    EXPECT_LT(ShownAfter(sent), vyn::test::OwnBoundLimitMs(1200, 1800, 10000)) << "the print dialog took many round trips";
    ASSERT_TRUE(HasKeyboard(late));
    Keys({"Escape"});
    ASSERT_TRUE(Gone(late));
    ExpectAltFOpensTheFileMenu("the print dialog of a late server");
}

}  // namespace keyboard_comes_back
