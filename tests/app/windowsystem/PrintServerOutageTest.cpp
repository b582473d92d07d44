// The print server going away and coming back while the program runs, with the activation moved
// between programs by the window manager each time: a server that cannot be reached changes
// nothing the user chose. The printer chosen and its turned paper come back with the server, also
// after a file was printed while it was away; a server back with the chosen printer deleted gives
// way to its default, as any change of its settings does.
#include "WindowSystemFixture.h"

namespace keyboard_comes_back {

TEST_P(KeyboardComesBack, ThePrinterChosenStaysThroughAPrintServerOutage)
{
    if (!UnderWindowManager()) GTEST_SKIP() << "the activation moves between programs under a window manager";
    if (InPath("xmessage").empty()) GTEST_SKIP() << "xmessage is needed (scripts/install-deps.sh)";
    JourneyPrintServer printing;
    OtherProgram other;
    ASSERT_NO_FATAL_FAILURE(StartPrintingBesideAnotherProgram(printing.server, other, "Demo.plt"));
    using vyn::test::PrintServer;
    PrintServer& server = printing.server;
    const std::string a4 = PrintServer::kA4, letter = PrintServer::kLetter;

    // On the printer the words of a page printed turned stand on their side; a file keeps the
    // turned page itself, wider than high.
    auto paperOfFile = [&](const std::string& pdf) {
        const std::string info = Run({"/bin/sh", "-c", "pdfinfo '" + pdf + "' | grep '^Page size'"}, false);
        double w = 0, h = 0;
        if (std::sscanf(info.c_str(), "Page size: %lf x %lf", &w, &h) != 2) return "unread";
        return w > h ? "landscape" : "portrait";
    };
    const std::string file = Data("while-away.pdf");
    // Each step: what the server does while the user is away (each change one time away; none: the
    // step chooses in the dialog), the keys given in the print dialog, where the job goes (a
    // printer, or the file when none) and on what paper.
    auto stop = [&] { server.Stop(); };
    auto start = [&] { ASSERT_TRUE(server.Start()) << server.Error(); };
    struct Step {
        const char* what;
        std::vector<std::function<void()>> whileAway;
        std::vector<std::string> keys;
        std::string printer, paper;
    };
    const std::vector<Step> steps{
        {"the other printer chosen, the paper turned", {}, {"Down", "alt+d"}, letter, "landscape"},
        {"the server gone: a file, on the paper turned", {stop}, {"alt+n"}, "", "landscape"},
        {"the server back with the same printers", {start}, {}, letter, "landscape"},
        {"the server gone and back with the chosen printer deleted",
         {stop,
          [&] {
              start();
              server.Command("lpadmin -x " + letter);
          }},
         {},
         a4,
         "portrait"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (const auto& change : step.whileAway) {
            AwayAndBack(other, change);
            if (HasFatalFailure()) return;
        }
        const bool toFile = step.printer.empty();
        const int before = toFile ? 0 : JobsOn(server, step.printer);
        const std::size_t jobsBefore = server.Running() ? server.Jobs().size() : 0;
        ASSERT_NO_FATAL_FAILURE(PrintFromTheMenu(step.keys, toFile ? file : ""));
        if (toFile) {
            ASSERT_TRUE(Within(30000, [&] { return fs::exists(file); })) << "the file was not written";
            EXPECT_EQ(paperOfFile(file), step.paper);
            continue;
        }
        ASSERT_TRUE(Within(30000, [&] { return server.Jobs().size() > jobsBefore; })) << "no job reached the server";
        ASSERT_TRUE(server.WaitForJobsDone());
        EXPECT_EQ(JobsOn(server, step.printer), before + 1) << "the job went elsewhere";
        EXPECT_EQ(PaperOfPrintout(server.OutputFile(step.printer)), step.paper);
    }
}

}  // namespace keyboard_comes_back
