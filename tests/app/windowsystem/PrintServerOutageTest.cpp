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
    using vyn::test::PrintServer;
    // The server's settings reach this test's programs through its environment, until the end.
    struct KeptEnvironment {
        std::map<std::string, std::optional<std::string>> vars;
        KeptEnvironment()
        {
            for (const char* name : {"CUPS_SERVER", "CUPS_SERVERROOT", "HOME"})
                vars[name] = std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt;
        }
        ~KeptEnvironment()
        {
            for (const auto& [name, value] : vars)
                value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        }
    } kept;
    PrintServer& server = PrintServer::Shared();
    struct Removed {
        PrintServer& server;
        ~Removed() { server.Remove(); }
    } removed{server};
    ASSERT_TRUE(server.Start()) << server.Error();
    server.ResetPrinters();
    const std::string a4 = PrintServer::kA4, letter = PrintServer::kLetter;
    server.Command("lpadmin -d " + a4);

    if (InPath("xmessage").empty()) GTEST_SKIP() << "xmessage is needed (scripts/install-deps.sh)";
    struct Other {
        pid_t pid;
        ~Other() { Stop(pid); }
    } other{StartOther({InPath("xmessage"), "-name", "vynother", "-geometry", "+600+500", "elsewhere"})};
    std::string otherWindow;
    ASSERT_TRUE(Within(20000, [&] {
        std::stringstream ids(X({"search", "--onlyvisible", "--classname", "vynother"}));
        return static_cast<bool>(std::getline(ids, otherWindow)) && !otherWindow.empty();
    })) << "the other program showed no window";
    ASSERT_TRUE(StartProgram({"Demo.plt"}));
    ASSERT_TRUE(HasKeyboard(main_));
    HandledSoFar();
    // Whether the program shows itself active: the blue of its plate window's caption.
    auto activeCaption = [&] {
        const Strip top = ShownStrip(main_, 120);
        int blue = 0;
        for (int y = 0; y < top.height; ++y)
            for (int x = 0; x < top.width; ++x) {
                const unsigned char* p = top.At(x, y);
                blue += p[0] < 90 && p[1] >= 120 && p[1] <= 175 && p[2] > 180;
            }
        return blue;
    };
    ASSERT_GT(activeCaption(), 2000) << "the active plate window's caption is not where it is looked for";
    // The user turns to the other program, the server changes meanwhile, and the user comes back.
    auto awayAndBack = [&](const std::function<void()>& meanwhile) {
        X({"windowactivate", otherWindow});
        ASSERT_TRUE(Within(10000, [&] { return Focus().empty(); })) << "the other program did not get the keyboard";
        ASSERT_TRUE(Within(10000, [&] { return activeCaption() < 500; })) << "the program does not show itself inactive";
        if (meanwhile) meanwhile();
        X({"windowactivate", main_});
        ASSERT_TRUE(HasKeyboard(main_)) << "the program did not get the keyboard back";
        ASSERT_TRUE(Within(10000, [&] { return activeCaption() > 2000; })) << "the program does not show itself active";
        HandledSoFar();
    };
    auto jobsOn = [&](const std::string& printer) {
        int n = 0;
        for (const std::string& job : server.Jobs())
            if (job.rfind(printer + "-", 0) == 0) ++n;
        return n;
    };
    // The print server's filter fits a turned page onto the printer's upright paper: the words of
    // a printout printed turned stand on their side. A file keeps the turned page itself.
    auto paperOf = [&](const std::string& pdf, bool onPrinter) {
        if (!onPrinter) {
            const std::string info = Run({"/bin/sh", "-c", "pdfinfo '" + pdf + "' | grep '^Page size'"}, false);
            double w = 0, h = 0;
            if (std::sscanf(info.c_str(), "Page size: %lf x %lf", &w, &h) != 2) return "unread";
            return w > h ? "landscape" : "portrait";
        }
        const std::string words = Run({"/bin/sh", "-c", "pdftotext -bbox '" + pdf + "' - | grep -m1 '>Method<'"}, false);
        auto at = [&](const char* name) {
            const std::size_t i = words.find(std::string(name) + "=\"");
            return i == std::string::npos ? 0.0 : std::atof(words.c_str() + i + std::strlen(name) + 2);
        };
        return at("yMax") - at("yMin") > at("xMax") - at("xMin") ? "landscape" : "portrait";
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
            awayAndBack(change);
            if (HasFatalFailure()) return;
        }
        const bool toFile = step.printer.empty();
        const int before = toFile ? 0 : jobsOn(step.printer);
        const std::size_t jobsBefore = server.Running() ? server.Jobs().size() : 0;
        Keys({"alt+f", "p"});
        const std::string dialog = WaitForWindow("^Print$", 20000);
        ASSERT_FALSE(dialog.empty()) << "File > Print showed no print dialog; shown:" << ShownTitles();
        ASSERT_TRUE(HasKeyboard(dialog));
        if (!step.keys.empty()) Keys(step.keys);
        if (toFile) X({"type", "--delay", "20", file});
        Keys({"Return"});
        ASSERT_TRUE(Gone(dialog)) << "shown:" << ShownTitles();
        if (toFile) {
            ASSERT_TRUE(Within(30000, [&] { return fs::exists(file); })) << "the file was not written";
            EXPECT_EQ(paperOf(file, false), step.paper);
            continue;
        }
        ASSERT_TRUE(Within(30000, [&] { return server.Jobs().size() > jobsBefore; })) << "no job reached the server";
        ASSERT_TRUE(server.WaitForJobsDone());
        EXPECT_EQ(jobsOn(step.printer), before + 1) << "the job went elsewhere";
        EXPECT_EQ(paperOf(server.OutputFile(step.printer), true), step.paper);
    }
}

}  // namespace keyboard_comes_back
