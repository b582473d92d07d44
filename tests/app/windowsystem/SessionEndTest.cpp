// The program in the desktop's session, with a session manager of the test's own (libSM's
// server side): a checkpoint writes nothing and asks nothing; a logout asks about the changed
// plates as File > Exit does, its Cancel cancels the logout and the manager hears it, its Yes
// and No hold when the session then ends the program; a logout while a dialog stands waits for
// it; "Shutdown immediately" asks at the end as a SIGTERM does; the manager killed ends nothing;
// a restored session starts with the plates it saved, and the toolkit's own options are never
// taken as names of files. Bare and under a window manager.
#include "SessionManagerDriver.h"

#ifdef VYN_SESSION_MANAGER

namespace keyboard_comes_back {

namespace {

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

class SessionEnd : public KeyboardComesBack {
protected:
    // The program in the manager's session with Demo.plt, and the id the manager gave it.
    void StartInSession(const std::vector<std::string>& args = {"Demo.plt"})
    {
        ASSERT_TRUE(manager_.Start()) << "the session manager did not start";
        extraEnv_["SESSION_MANAGER"] = manager_.Address();
        ASSERT_TRUE(StartProgram(args));
        const std::string registered = manager_.Await("register ", 20000);
        ASSERT_FALSE(registered.empty()) << "the program did not join the session: " << manager_.Said();
        std::istringstream words(registered);
        std::string word;
        words >> word >> id_ >> previous_;
        // The manager's first save of a new client: nothing to ask.
        ASSERT_EQ(manager_.Await("save-done ", 20000), "save-done " + id_ + " 1") << manager_.Said();
        ASSERT_NO_FATAL_FAILURE(HandledSoFar());
    }

    // Tools > Data simulation, a value into the first well of the plate in front.
    void ChangePlate(const std::string& value)
    {
        Keys({"alt+t", "Return"});
        X({"type", value});
        Keys({"Return"});
        ASSERT_NO_FATAL_FAILURE(HandledSoFar());
    }

    // Demo.plt and Two.plt (a copy of it) open, each with a well changed.
    void TwoChangedPlates()
    {
        ASSERT_NO_FATAL_FAILURE(StartInSession());
        fs::copy_file(Data("Demo.plt"), Data("Two.plt"));
        ASSERT_NO_FATAL_FAILURE(ChangePlate("0.5"));
        OpenPlate("Two.plt");
        ASSERT_NO_FATAL_FAILURE(HandledSoFar());
        ASSERT_NO_FATAL_FAILURE(ChangePlate("0.7"));
        demo_ = Bytes(Data("Demo.plt"));
        two_ = Bytes(Data("Two.plt"));
    }

    // The program's question about a changed plate, shown since then; empty if none came.
    std::string Question(const std::set<std::string>& before)
    {
        // A save between two questions runs on a busy machine too: up to half a minute.
        std::string box;
        Within(30000, [&] {
            for (const std::string& id : Shown())
                if (!before.count(id) && X({"getwindowname", id}) == "Vyn32") box = id;
            return !box.empty();
        });
        if (!box.empty()) {
            EXPECT_TRUE(HasKeyboard(box));
        }
        return box;
    }

    SessionManager manager_;
    std::string id_, previous_, demo_, two_;
};

// A checkpoint writes nothing and asks nothing; a logout asks about both plates, and its Cancel
// keeps them and cancels the logout; a second logout answered Yes and No saves the first,
// and the session's end then ends the program without a further question.
TEST_P(SessionEnd, ALogoutAsksAboutEachChangedPlateAndItsCancelCancelsIt)
{
    ASSERT_NO_FATAL_FAILURE(TwoChangedPlates());
    std::set<std::string> before = Shown();
    manager_.Send("save both 0 any 0");
    EXPECT_EQ(manager_.Await("save-done ", 20000), "save-done " + id_ + " 1") << manager_.Said();
    EXPECT_EQ(manager_.Said().find("interact-request"), std::string::npos) << "a checkpoint asked";
    ASSERT_NO_FATAL_FAILURE(HandledSoFar());
    EXPECT_EQ(Bytes(Data("Demo.plt")), demo_) << "a checkpoint wrote the plate";
    // A restored session starts with the plates open now.
    const std::string restart = manager_.Property("RestartCommand");
    EXPECT_NE(restart.find(" -session " + id_), std::string::npos) << restart;
    EXPECT_NE(restart.find(Data("Demo.plt")), std::string::npos) << restart;
    EXPECT_NE(restart.find(Data("Two.plt")), std::string::npos) << restart;

    // The logout, Cancel at the first question.
    before = Shown();
    manager_.Send("save both 1 any 0");
    EXPECT_FALSE(manager_.Await("interact-request ", 20000).empty()) << manager_.Said();
    std::string box = Question(before);
    ASSERT_FALSE(box.empty()) << "the logout asked nothing; shown:" << ShownTitles() << "; manager: " << manager_.Said();
    Keys({"Escape"});
    EXPECT_TRUE(Gone(box));
    EXPECT_EQ(manager_.Await("interact-done ", 20000), "interact-done " + id_ + " 1") << "the manager did not hear the Cancel: " << manager_.Said();
    EXPECT_EQ(manager_.Await("save-done ", 20000), "save-done " + id_ + " 1") << manager_.Said();
    manager_.Send("cancel");
    ASSERT_TRUE(manager_.Settled());
    ASSERT_NO_FATAL_FAILURE(HandledSoFar());
    EXPECT_EQ(Bytes(Data("Demo.plt")), demo_);

    // The logout again: Yes for Demo.plt, No for Two.plt; then the session ends.
    before = Shown();
    manager_.Send("save both 1 any 0");
    box = Question(before);
    ASSERT_FALSE(box.empty()) << "the second logout asked nothing; shown:" << ShownTitles();
    before = Shown();
    Keys({"y"});
    box = Question(before);
    ASSERT_FALSE(box.empty()) << "the logout asked only about one plate; shown:" << ShownTitles();
    Keys({"n"});
    EXPECT_EQ(manager_.Await("interact-done ", 20000), "interact-done " + id_ + " 0") << manager_.Said();
    EXPECT_EQ(manager_.Await("save-done ", 20000), "save-done " + id_ + " 1") << manager_.Said();
    EXPECT_NE(Bytes(Data("Demo.plt")), demo_) << "Yes did not save the plate";
    EXPECT_EQ(Bytes(Data("Two.plt")), two_);
    before = Shown();
    manager_.Send("die");
    EXPECT_TRUE(Ended(20000)) << "the session's end did not end the program: " << endedHow_ << "; shown:" << ShownTitles();
    EXPECT_EQ(Bytes(Data("Two.plt")), two_) << "No saved the plate";
}

// A logout while File > Save As... stands leaves the dialog to the user: the question comes
// once it is closed.
TEST_P(SessionEnd, ALogoutWaitsForTheDialogThatStands)
{
    ASSERT_NO_FATAL_FAILURE(StartInSession());
    ASSERT_NO_FATAL_FAILURE(ChangePlate("0.5"));
    const std::string demo = Bytes(Data("Demo.plt"));
    Keys({"alt+f", "a"});
    const std::string dialog = WaitForWindow("^Save", 20000);
    ASSERT_FALSE(dialog.empty()) << "File > Save As... showed no dialog; shown:" << ShownTitles();
    manager_.Send("save both 1 any 0");
    EXPECT_FALSE(manager_.Await("interact-request ", 20000).empty()) << manager_.Said();
    ASSERT_TRUE(manager_.Settled());
    EXPECT_FALSE(Gone(dialog, 1000)) << "the logout closed the dialog";
    EXPECT_EQ(manager_.Said().find("interact-done"), std::string::npos) << "the logout ended before the dialog: " << manager_.Said();
    const std::set<std::string> before = Shown();
    Keys({"Escape"});
    ASSERT_TRUE(Gone(dialog));
    const std::string box = Question(before);
    ASSERT_FALSE(box.empty()) << "the logout asked nothing once the dialog was closed; shown:" << ShownTitles();
    Keys({"y"});
    EXPECT_EQ(manager_.Await("interact-done ", 20000), "interact-done " + id_ + " 0") << manager_.Said();
    manager_.Send("die");
    EXPECT_TRUE(Ended(20000)) << endedHow_;
    EXPECT_NE(Bytes(Data("Demo.plt")), demo) << "Yes did not save the plate";
}

// "Shutdown immediately" (no leave to ask) with the report designer open: nothing is asked
// while the session saves; its end asks as a SIGTERM does. And the manager killed ends nothing:
// the program goes on, and File > Exit still asks.
TEST_P(SessionEnd, WithoutLeaveToAskTheEndAsksAndTheManagerGoneEndsNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartInSession());
    ASSERT_NO_FATAL_FAILURE(NewReport());
    ASSERT_NO_FATAL_FAILURE(HandledSoFar());
    // Back to the plate (the next window), a well changed.
    Keys({"ctrl+F6"});
    ASSERT_NO_FATAL_FAILURE(ChangePlate("0.5"));
    const std::string demo = Bytes(Data("Demo.plt"));
    std::set<std::string> before = Shown();
    manager_.Send("save both 1 none 0");
    EXPECT_EQ(manager_.Await("save-done ", 20000), "save-done " + id_ + " 1") << manager_.Said();
    EXPECT_EQ(manager_.Said().find("interact-request"), std::string::npos);
    manager_.Send("die");
    // The plate's question, Cancel: the program stays.
    std::string box = Question(before);
    ASSERT_FALSE(box.empty()) << "the session's end asked nothing; " << (Ended(0) ? "it ended" : endedHow_) << "; shown:" << ShownTitles();
    before = Shown();
    Keys({"Escape"});
    ASSERT_TRUE(Gone(box));
    ASSERT_NO_FATAL_FAILURE(HandledSoFar());

    manager_.Kill();
    ASSERT_NO_FATAL_FAILURE(HandledSoFar());
    EXPECT_FALSE(Ended(1000)) << "the session manager gone, the program ended: " << endedHow_;
    // File > Exit (Alt+F4): Yes for the plate; the new report, unchanged, asks nothing.
    before = Shown();
    Keys({"alt+F4"});
    box = Question(before);
    ASSERT_FALSE(box.empty()) << "File > Exit asked nothing; shown:" << ShownTitles();
    Keys({"y"});
    EXPECT_TRUE(Ended(20000)) << endedHow_;
    EXPECT_NE(Bytes(Data("Demo.plt")), demo) << "File > Exit after the manager went did not save the plate";
}

// A restored session: the manager starts the program with the toolkit's own options and the
// plates it saved; none of the options is taken for a file, nothing is said, the program
// rejoins the session under its old id and shows the plate.
TEST_P(SessionEnd, ARestoredSessionStartsWithItsPlatesAndTakesNoOptionForAFile)
{
    // The demo plate is installed at the first start.
    ASSERT_TRUE(StartProgram());
    HandledSoFar();
    Keys({"alt+f", "x"});
    ASSERT_TRUE(Ended(20000)) << endedHow_;
    const std::vector<std::string> args{"-session", "restored1", "-display", Display(), "-platform", "xcb",
                                        "-style", "Fusion", "-name", "vyn", "-nograb", "--style=Fusion",
                                        "-geometry", "800x600+0+0", Data("Demo.plt")};
    ASSERT_NO_FATAL_FAILURE(StartInSession(args));
    EXPECT_EQ(previous_, "restored1");
    EXPECT_EQ(id_, "restored1") << "the program did not rejoin its session";
    // Nothing was said: the keyboard is with the main window, and no message box stands.
    EXPECT_TRUE(HasKeyboard(main_)) << "shown:" << ShownTitles();
    manager_.Send("save local 0 none 0");
    EXPECT_EQ(manager_.Await("save-done ", 20000), "save-done " + id_ + " 1") << manager_.Said();
    const std::string restart = manager_.Property("RestartCommand");
    EXPECT_NE(restart.find(Data("Demo.plt")), std::string::npos) << "the plate is not open: " << restart;
    for (const char* option : {"Fusion", "xcb", "800x600"})
        EXPECT_EQ(restart.find(option), std::string::npos) << option << " was opened as a file: " << restart;
    Keys({"alt+F4"});
    EXPECT_TRUE(Ended(20000)) << endedHow_ << "; shown:" << ShownTitles();
}

// The session manager stopped (SIGSTOP: a desktop whose manager hangs) while the program is in
// its session: the program's farewell to it waits for no answer, so File > Exit and a SIGTERM
// each end the program within the end's bound, a changed plate asked about and saved as answered.
TEST_P(SessionEnd, AStoppedManagerHoldsNeitherFileExitNorSigterm)
{
    enum class Asker { FileExit, Signal };
    struct Row {
        const char* what;
        Asker asker;
        const char* value;  // typed into the first well: each row changes the plate anew
    };
    const Row rows[] = {{"File > Exit", Asker::FileExit, "0.5"}, {"SIGTERM", Asker::Signal, "0.7"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(StartInSession());
        ASSERT_NO_FATAL_FAILURE(ChangePlate(row.value));
        const std::string demo = Bytes(Data("Demo.plt"));
        ASSERT_EQ(::kill(manager_.Pid(), SIGSTOP), 0);
        const std::set<std::string> before = Shown();
        if (row.asker == Asker::FileExit) {
            Keys({"alt+F4"});  // File > Exit's key
        } else {
            ASSERT_EQ(::kill(Program(), SIGTERM), 0);
        }
        const std::string box = Question(before);
        ASSERT_FALSE(box.empty()) << "the end asked nothing; shown:" << ShownTitles();
        const auto answered = Clock::now();
        Keys({"y"});
        const bool ended = Ended(20000);
        const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - answered).count();
        ::kill(manager_.Pid(), SIGCONT);
        manager_.Kill();
        ASSERT_TRUE(ended) << "the end waited on the stopped manager: " << endedHow_;
        // The save and the end take a few seconds under the sanitizers on a busy machine; a wait
        // for the stopped manager's answer would last until it is continued.
        EXPECT_LT(tookMs, 10000) << "the end waited on the stopped manager";
        EXPECT_NE(Bytes(Data("Demo.plt")), demo) << "Yes did not save the plate";
    }
}

// The end's question shown while another program has the keyboard (at a logout, the session
// manager's own window, where the user chose to log out; a SIGTERM from a terminal): the keyboard
// stays where the user is, and the question is on the screen painted at once, not an empty frame
// until the user turns to it. Turned to, it takes the keys, and Yes saves the plate.
TEST_P(SessionEnd, TheEndsQuestionBesideAnotherProgramIsPaintedAtOnce)
{
    enum class Asker { Logout, Signal };
    struct Row {
        const char* what;
        Asker asker;
        const char* value;  // typed into the first well: each row changes the plate anew
    };
    const Row rows[] = {{"a logout that may ask", Asker::Logout, "0.5"}, {"SIGTERM", Asker::Signal, "0.7"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(StartInSession());
        ASSERT_NO_FATAL_FAILURE(ChangePlate(row.value));
        const std::string demo = Bytes(Data("Demo.plt"));
        OtherProgram other;
        other.pid = StartOther({InPath("xmessage"), "-name", "vynother", "-geometry", "+5+700", "logging out"});
        other.window = OtherProgramsWindow("vynother");
        ASSERT_FALSE(other.window.empty()) << "the other program showed no window";
        // Activation moves between programs only under a window manager; bare, the keyboard is
        // given to the other program's window directly.
        X({UnderWindowManager() ? "windowactivate" : "windowfocus", other.window});
        ASSERT_TRUE(Within(10000, [&] { return Focus().empty(); })) << "the other program did not get the keyboard";
        const std::set<std::string> before = Shown();
        if (row.asker == Asker::Logout) {
            manager_.Send("save both 1 any 0");
        } else {
            ASSERT_EQ(::kill(Program(), SIGTERM), 0);
        }
        const std::string box = NewWindowSince(before, "Vyn32", Kind::Dialog, 20000);
        ASSERT_FALSE(box.empty()) << "the end asked nothing; shown:" << ShownTitles() << "; manager: " << manager_.Said();
        // The box's face: most of it one light grey, with the dark strokes of the text. An empty
        // frame shows what the screen had behind it (black, or the windows it covers).
        int face = 0, dark = 0, all = 0;
        const bool painted = Within(3000, [&] {
            const Strip shown = ShownStrip(box, Where(box).height);
            std::map<std::uint32_t, int> colours;
            dark = 0;
            all = shown.width * shown.height;
            for (int y = 0; y < shown.height; ++y)
                for (int x = 0; x < shown.width; ++x) {
                    const unsigned char* p = shown.At(x, y);
                    ++colours[(std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]];
                    dark += p[0] < 80 && p[1] < 80 && p[2] < 80;
                }
            face = 0;
            for (const auto& [colour, n] : colours)
                if (n > face && (colour >> 16) > 200 && ((colour >> 8) & 0xFF) > 200 && (colour & 0xFF) > 200) face = n;
            return all > 0 && face > all / 2 && dark > 100;
        });
        EXPECT_TRUE(painted) << "the question is not painted: its face colour on " << face << " and dark strokes on " << dark
                             << " of " << all << " pixels";
        EXPECT_TRUE(Focus().empty()) << "the question took the keyboard from the other program";
        // The user turns to the question and answers it.
        X({UnderWindowManager() ? "windowactivate" : "windowfocus", box});
        ASSERT_TRUE(HasKeyboard(box));
        Keys({"y"});
        if (row.asker == Asker::Logout) {
            EXPECT_EQ(manager_.Await("interact-done ", 20000), "interact-done " + id_ + " 0") << manager_.Said();
            manager_.Send("die");
        }
        EXPECT_TRUE(Ended(20000)) << endedHow_ << "; shown:" << ShownTitles();
        EXPECT_NE(Bytes(Data("Demo.plt")), demo) << "Yes did not save the plate";
        manager_.Kill();
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSystem, SessionEnd, ::testing::Values("bare", "openbox"),
                         [](const auto& info) { return info.param; });

}  // namespace keyboard_comes_back

#endif
