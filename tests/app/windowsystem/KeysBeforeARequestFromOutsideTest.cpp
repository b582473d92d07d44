// Keys typed just before a request comes from outside the program's windows (a signal to end,
// the session manager's end or logout, a second start's name) act before it, however the two
// travel. The program is held still (SIGSTOP) while the rest of the keys and the request reach
// it, and goes on (SIGCONT) with both waiting: the entry box then holds all that was typed,
// "7 x", and refuses it over the window the request opens; that window keeps the keyboard and is
// answered. The plate read back holds the value stored before and nothing of the refused text.
// Bare and under a window manager.
#include "SessionManagerDriver.h"

namespace keyboard_comes_back {

TEST_P(KeyboardComesBack, KeysTypedBeforeARequestFromOutsideActFirst)
{
    enum class Request { Term, Hup, SessionEnd, Logout, SecondStart };
    struct Row {
        const char* what;
        Request request;
        const char* answer;  // to the window the request opened
        bool saved;          // the first well's 0.5 is in the plate read back
    };
    const Row rows[] = {
        {"SIGTERM, No", Request::Term, "n", false},
        {"SIGHUP, Yes", Request::Hup, "y", true},
        {"the session's end, Yes", Request::SessionEnd, "y", true},
        {"the logout's question, Yes; then the session's end", Request::Logout, "y", true},
        {"a second start's name not opened; then File > Exit, Yes", Request::SecondStart, "Return", true},
    };
    const auto fileBytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The values the plate holds, as its file writes them.
    const auto values = [](const std::string& plate) {
        const std::size_t at = plate.find("DT96 ");
        return at == std::string::npos ? std::string() : plate.substr(at, plate.find('\n', at) - at);
    };
    std::string original;
    pid_t second = -1;  // the second start of the row that has one
    const auto journey = [&](const Row& row) {
        if (!original.empty()) std::ofstream(Data("Demo.plt"), std::ios::binary) << original;
#ifdef VYN_SESSION_MANAGER
        SessionManager manager;
#endif
        const bool inSession = row.request == Request::SessionEnd || row.request == Request::Logout;
        extraEnv_.erase("SESSION_MANAGER");
        if (inSession) {
#ifdef VYN_SESSION_MANAGER
            ASSERT_TRUE(manager.Start()) << "the session manager did not start";
            extraEnv_["SESSION_MANAGER"] = manager.Address();
#endif
        }
        ASSERT_TRUE(StartProgram({"Demo.plt"}));
#ifdef VYN_SESSION_MANAGER
        if (inSession) {
            ASSERT_FALSE(manager.Await("save-done ", 20000).empty()) << manager.Said();
        }
#endif
        if (original.empty()) original = fileBytes(Data("Demo.plt"));
        ASSERT_EQ(original.find("DT96 0.5;"), std::string::npos);
        // 0.5 into the first well, then "7 x" typed into the next, the last of it while the
        // program stands still.
        ASSERT_NO_FATAL_FAILURE(FirstWellThenTyped("7"));
        ASSERT_TRUE(vyn::test::HoldStill(Program()));
        X({"type", "--delay", "20", " x"});
        switch (row.request) {
        case Request::Term: ASSERT_EQ(::kill(Program(), SIGTERM), 0); break;
        case Request::Hup: ASSERT_EQ(::kill(Program(), SIGHUP), 0); break;
        case Request::SessionEnd:
        case Request::Logout:
#ifdef VYN_SESSION_MANAGER
            manager.Send(row.request == Request::SessionEnd ? "die" : "save both 1 any 0");
            ASSERT_TRUE(Within(10000, [&] { return SentUnread(manager.Pid()); })) << "the manager said nothing";
#endif
            break;
        case Request::SecondStart:
            second = StartOther({VYN_PROGRAM, Data("Missing.plt")});
            ASSERT_TRUE(Within(10000, [&] { return SentUnread(second); })) << "the second start handed nothing over";
            break;
        }
        const std::set<std::string> before = Shown();
        ASSERT_EQ(::kill(Program(), SIGCONT), 0);

        // The window the request opens, and the refusal over it: the later of the two.
        std::vector<std::string> opened;
        Within(20000, [&] {
            opened.clear();
            for (const std::string& id : Shown())
                if (!before.count(id) && IsDialog(id)) opened.push_back(id);
            return opened.size() >= 2;
        });
        std::sort(opened.begin(), opened.end(),
                  [](const std::string& a, const std::string& b) { return std::stoul(a) < std::stoul(b); });
        ASSERT_EQ(opened.size(), 2u) << "the box did not refuse \"7 x\" over the window; shown:" << ShownTitles();
        const std::string window = opened.front(), refusal = opened.back();
        ASSERT_TRUE(HasKeyboard(refusal)) << "the refusal has not got the keyboard";
        Keys({"Return"});
        ASSERT_TRUE(Gone(refusal)) << "the refusal stayed";
        ASSERT_TRUE(HasKeyboard(window)) << "the window has not got the keyboard back; shown:" << ShownTitles();
        Keys({row.answer});
        if (row.request == Request::Logout) {
#ifdef VYN_SESSION_MANAGER
            ASSERT_FALSE(manager.Await("save-done ", 20000).empty()) << manager.Said();
            manager.Send("die");
#endif
        } else if (row.request == Request::SecondStart) {
            ASSERT_TRUE(Gone(window)) << "the answer left the box; shown:" << ShownTitles();
            int status = 0;
            EXPECT_TRUE(Within(20000, [&] { return ::waitpid(second, &status, WNOHANG) == second; }))
                << "the second start has not ended";
            ASSERT_TRUE(HasKeyboard(main_)) << "the main window has not got the keyboard back; shown:" << ShownTitles();
            // File > Exit: the question, answered.
            const std::set<std::string> shown = Shown();
            Keys({"alt+f", "Up", "Return"});
            const std::string question = NewWindowSince(shown, "", Kind::Dialog);
            ASSERT_FALSE(question.empty()) << "File > Exit asked nothing; shown:" << ShownTitles();
            ASSERT_TRUE(HasKeyboard(question));
            Keys({"y"});
        }
        ASSERT_TRUE(Ended(20000)) << endedHow_ << "; shown:" << ShownTitles();
        const std::string read = fileBytes(Data("Demo.plt"));
        if (row.saved) {
            EXPECT_NE(read.find("DT96 0.5;"), std::string::npos) << "the first well's value was not saved: " << values(read);
            std::stringstream fields(values(read));
            for (std::string field; std::getline(fields, field, ';');)
                EXPECT_NE(field, "7") << "a part of the refused text was saved: " << values(read);
        } else {
            EXPECT_EQ(read, original) << "the plate changed without Yes: " << values(read);
        }
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
#ifndef VYN_SESSION_MANAGER
        if (row.request == Request::SessionEnd || row.request == Request::Logout) continue;
#endif
        journey(row);
        Stop(second);
        StopProgram();
    }
}

}  // namespace keyboard_comes_back
