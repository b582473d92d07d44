// Keys typed while a paste waits for another program that holds the clipboard: when it never
// sends the data, the paste says within about a second that the holder does not answer, and the
// keys typed meanwhile act after that message, where they were typed; the message itself commits
// or closes nothing that was open. When it answers late, the keys go in after what it sent. Each
// window that can paste is tried, bare and under a window manager; what the keys did is read from
// the files saved afterwards.
#include <atomic>

#include "WindowSystemFixture.h"

namespace keyboard_comes_back {

TEST_P(KeyboardComesBack, KeysTypedWhileAPasteWaitsActWhereTheyWereTyped)
{
    std::ofstream(Data("words.txt")) << "words";
    vyn::test::WriteAll(Data("green.wmf"), vyn::test::GreenRectangleWmf());
    std::string attributes;
    ASSERT_NO_FATAL_FAILURE(TextBoxWithAttributes(attributes));
    const Place mainAt = Where(main_);
    const auto x = [&](int dx) { return std::to_string(mainAt.x + dx); };
    const auto y = [&](int dy) { return std::to_string(mainAt.y + dy); };

    // The keys before, the paste key, and the keys after, which the user types while the paste
    // waits. The program stands still meanwhile, as on a busy machine: every key is typed before
    // the paste's wait can end, however late the test's own tools run (a key typed once the
    // message shows goes to the message). The message comes, has the keyboard and is answered;
    // the window that has the keyboard afterwards.
    const auto pasteWhileTyping = [&](const std::vector<std::string>& before, const std::string& paste,
                                      const std::vector<std::string>& after) -> std::string {
        const std::set<std::string> shown = Shown();
        const std::size_t reads = HolderReads();
        EXPECT_TRUE(vyn::test::HoldStill(Program()));
        if (!before.empty()) Keys(before);
        Keys({paste});
        Keys(after);
        ::kill(Program(), SIGCONT);
        const std::string box = NewWindowSince(shown);
        EXPECT_FALSE(box.empty()) << "the paste said nothing; shown:" << ShownTitles();
        if (box.empty()) return {};
        // The paste's wait on the holder, as the holder timed it; the program's work on the keys
        // before and after it is no part of the bound.
        ExpectTheReadKeptItsBound(reads);
        EXPECT_TRUE(IsDialog(box)) << "no message came";
        EXPECT_TRUE(HasKeyboard(box));
        Keys({"Return"});
        EXPECT_TRUE(Gone(box));
        return Within(10000, [&] { return !Focus().empty(); }) ? Focus() : std::string();
    };

    ASSERT_TRUE(HolderAnswers("stall", "UTF8_STRING", Data("words.txt")));
    {
        SCOPED_TRACE("the attribute window's Contents");
        const std::string back = pasteWhileTyping({"W"}, "shift+Insert", {"Q", "Q"});
        EXPECT_EQ(back, attributes) << "the keyboard did not come back to the attribute window";
        // Return writes Contents into the text box, and moves to the next row; Up comes back.
        Keys({"Return", "Up"});
        // Answered after 0.3 s: the text comes, the letter typed meanwhile after it.
        ASSERT_TRUE(HolderAnswers("late:300", "UTF8_STRING", Data("words.txt")));
        Keys({"End", "X", "shift+Insert"});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Keys({"Y", "Return"});
        ASSERT_NO_FATAL_FAILURE(HandledSoFar());
        ASSERT_TRUE(HolderAnswers("stall", "UTF8_STRING", Data("words.txt")));
    }
    {
        SCOPED_TRACE("the text box's in-place editor");
        // The box clicked in the view: its own edit opens over it; End, then the letters.
        ASSERT_TRUE(Within(20000, [&] {
            X({"mousemove", x(493), y(322), "click", "1"});
            if (!UnderWindowManager()) X({"windowfocus", main_});
            return Within(2000, [&] { return Focus() == main_; });
        })) << "the main window does not get the keyboard; it is with window " << X({"getwindowfocus"});
        const std::string back = pasteWhileTyping({"End", "V"}, "shift+Insert", {"Z", "Z"});
        EXPECT_EQ(back, main_) << "the keyboard did not come back to the designer";
        Keys({"Return"});
    }
    {
        SCOPED_TRACE("a dialog's field: the file name of Save as");
        Keys({"ctrl+s"});
        const std::string save = WaitForWindow("^Save the report$", 20000);
        ASSERT_FALSE(save.empty()) << "Ctrl+S asked for no name; shown:" << ShownTitles();
        ASSERT_TRUE(HasKeyboard(save));
        X({"type", "--delay", "20", Data("Pas")});
        const std::string back = pasteWhileTyping({}, "shift+Insert", {"t", "e", "d", "period", "q", "r", "p"});
        EXPECT_EQ(back, save) << "the keyboard did not come back to the file dialog";
        Keys({"Return"});
        ASSERT_TRUE(Gone(save)) << "the name typed while the paste waited did not reach the field";
        EXPECT_TRUE(FileHolds(Data("Pasted.qrp"), "WQQXwordsY")) << "the attribute window lost what was typed";
        EXPECT_TRUE(FileHolds(Data("Pasted.qrp"), "VZZ")) << "the in-place editor lost what was typed";
    }
    {
        SCOPED_TRACE("the designer's view, a picture asked for");
        ASSERT_TRUE(HolderAnswers("stall", "image/x-wmf", Data("green.wmf")));
        ASSERT_TRUE(HasKeyboard(main_));
        // The text box is still selected: Delete, pressed while the paste waits, deletes it.
        const std::string back = pasteWhileTyping({}, "ctrl+v", {"Delete"});
        EXPECT_EQ(back, main_);
        Keys({"ctrl+s"});
        ASSERT_NO_FATAL_FAILURE(HandledSoFar());
        EXPECT_TRUE(Within(10000, [&] { return ReportObjects("Pasted.qrp") == 0; }))
            << ReportObjects("Pasted.qrp") << " objects: Delete did not act after the message";
        Keys({"ctrl+F4"});
        ASSERT_NO_FATAL_FAILURE(HandledSoFar());
    }
    {
        SCOPED_TRACE("the plate's data entry");
        ASSERT_TRUE(HolderAnswers("stall", "UTF8_STRING", Data("words.txt")));
        // Tools > Data simulation. A value typed into the first well and left with Escape: the
        // message wrote nothing into the well. The next well takes what is typed, with Return.
        Keys({"alt+t", "Return"});
        ASSERT_NO_FATAL_FAILURE(HandledSoFar());
        EXPECT_EQ(pasteWhileTyping({"1"}, "shift+Insert", {"2", "3"}), main_);
        Keys({"Escape", "Right"});
        EXPECT_EQ(pasteWhileTyping({"4"}, "shift+Insert", {"5", "6"}), main_);
        Keys({"Return", "ctrl+s"});
        ASSERT_NO_FATAL_FAILURE(HandledSoFar());
        EXPECT_TRUE(FileHolds(Data("Demo.plt"), "DT96 0;456;")) << "the wells did not get what was typed, and only that";
    }
    {
        SCOPED_TRACE("a dialog's list: the first concentration of Definition > Calibration...");
        Keys({"alt+d", "b"});
        const std::string dialog = WaitForWindow("^Calibration$", 20000);
        ASSERT_FALSE(dialog.empty()) << "no calibration dialog; shown:" << ShownTitles();
        ASSERT_TRUE(HasKeyboard(dialog));
        // The list's first row, clicked; F2 edits it.
        const Place at = Where(dialog);
        X({"mousemove", std::to_string(at.x + 40), std::to_string(at.y + 137), "click", "1"});
        const std::string back = pasteWhileTyping({"F2", "BackSpace", "1"}, "shift+Insert", {"2", "3"});
        EXPECT_EQ(back, dialog) << "the keyboard did not come back to the dialog";
        // Escape leaves the edit unwritten, and OK keeps the list as it stands: the message wrote
        // nothing into it either.
        Keys({"Escape", "Return"});
        ASSERT_TRUE(Gone(dialog));
        Keys({"ctrl+s"});
        ASSERT_NO_FATAL_FAILURE(HandledSoFar());
        EXPECT_TRUE(FileHolds(Data("Demo.plt"), ";5;10;20;40;80;160;")) << "the message wrote the concentration typed";
    }
}

// The program stands still (stopped, as a busy machine holds it) while the user types a paste
// and Alt+F; when it goes on, the toolkit has turned both keys into its own before the paste
// runs. The paste says that the holder does not answer, Alt+F acts after the message, and the
// next paste takes what another program offers then. In a plate and in the designer.
TEST_P(KeyboardComesBack, KeysTypedWhileTheProgramStoodActAfterThePastesMessage)
{
    InEachPasteTarget([&](const PasteTarget& row) {
        ASSERT_TRUE(HolderAnswers("stall", row.type, Data(row.file)));
        HandledSoFar();
        const std::set<std::string> before = Shown();
        ASSERT_TRUE(vyn::test::HoldStill(Program()));
        Keys({"ctrl+v", "alt+f"});
        ::kill(Program(), SIGCONT);
        const std::string box = NewWindowSince(before, "", Kind::Dialog);
        ASSERT_FALSE(box.empty()) << "the paste said nothing; shown:" << ShownTitles();
        ASSERT_TRUE(HasKeyboard(box));
        Keys({"Return"});
        ASSERT_TRUE(Gone(box));
        ASSERT_NO_FATAL_FAILURE(TheFileMenuOpensAfterTheMessage(before, "while the program stood"));
        ASSERT_TRUE(OtherProgramOffers(row.type, Data(row.file)));
        HandledSoFar();
        Keys({"ctrl+v", "ctrl+s"});
        HandledSoFar();
        EXPECT_TRUE(row.pasted()) << "the paste after the message took nothing";
        Keys({"ctrl+F4"});
        HandledSoFar();
    });
}

// Another program copies while the program stands still, in place of the one that held the
// clipboard before, and the paste key comes before the program has heard what the new holder
// offers (it tells that 0.2 s after it is asked): the key asks it then and pastes, in a plate
// and in the designer.
// The holder before may have hung with a question of the program unanswered (a paste was told
// that it does not answer), and go on while the program asks the new one: its late answer, of
// what it offered, is not taken for the new holder's. In a plate, the holder before offered a
// picture, the new one a plate's text.
TEST_P(KeyboardComesBack, APasteKeyTypedJustAfterAnotherProgramCopiedPastesWhatItCopied)
{
    const std::vector<PasteTarget> rows = InEachPasteTarget([&](const PasteTarget& row) {
        ASSERT_TRUE(OtherProgramOffers("UTF8_STRING", Data("words.txt")));
        HandledSoFar();
        ASSERT_TRUE(vyn::test::HoldStill(Program()));
        const bool offered = HolderAnswers("told:200", row.type, Data(row.file));
        Keys({"ctrl+v", "ctrl+s"});
        ::kill(Program(), SIGCONT);
        ASSERT_TRUE(offered);
        HandledSoFar();
        EXPECT_TRUE(row.pasted()) << "the paste key did nothing";
    });
    ASSERT_FALSE(HasFatalFailure() || rows.empty());

    SCOPED_TRACE("the holder before hung, and answers while the new one is asked");
    const PasteTarget& plate = rows.front();
    OpenPlate(plate.document);
    ASSERT_TRUE(HolderAnswers("stall", "image/x-wmf", Data("green.wmf")));
    HandledSoFar();
    ASSERT_TRUE(OwnerHangs());
    ASSERT_TRUE(BoxAfterAnswered({"ctrl+v"}, "Return")) << "the paste from a hung holder said nothing";
    pid_t& earlier = SetOwnerAside();
    // The new holder tells what it offers only after 1.5 s, beyond the paste's bound; the holder
    // before goes on once the paste key's question has reached the new one, and answers the
    // question it owed. The paste says that the new holder does not answer: taken for the new
    // holder's, the late answer would have said that no text is offered, and the paste nothing.
    const std::string asked = Data("asked.log");
    const auto questions = [&] {
        std::ifstream in(asked);
        return static_cast<int>(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
    };
    ASSERT_TRUE(vyn::test::HoldStill(Program()));
    const bool offered = HolderAnswers("told:1500", plate.type, Data(plate.file), "CLIPBOARD", asked);
    const int before = questions();
    const std::set<std::string> shown = Shown();
    Keys({"ctrl+v"});
    ::kill(Program(), SIGCONT);
    ASSERT_TRUE(offered);
    // One question as the program hears of the new holder, one for the paste key.
    EXPECT_TRUE(Within(10000, [&] { return questions() >= before + 2; })) << "the paste key asked nothing";
    ::kill(earlier, SIGCONT);
    // It answers, then hears that it lost the clipboard, and ends.
    int status = 0;
    if (Within(10000, [&] { return ::waitpid(earlier, &status, WNOHANG) == earlier; })) earlier = -1;
    EXPECT_EQ(earlier, -1) << "the holder before did not end once it went on";
    StopOwner(earlier);
    const std::string box = NewWindowSince(shown, "", Kind::Dialog);
    ASSERT_FALSE(box.empty()) << "the paste said nothing: the late answer of the holder before was taken for the new one's";
    Keys({"Return"});
    ASSERT_TRUE(Gone(box));
    // The keyboard is handed back before the program is asked to end.
    HandledSoFar();
}

// A window manager that never falls silent after a paste's message: it keeps moving the keyboard
// between the main window and another program's, and never hands it back to the window the keys
// were typed into (a pager has hidden that one, so the program's own askings cannot land). The
// keys are held no longer than a bound: then a click acts again, while the keyboard still moves.
// (Where the keys go then is the toolkit's rule for any key: the window with the keyboard.)
TEST_P(KeyboardComesBack, AWindowManagerThatNeverSettlesHoldsAPastesKeysNoLongerThanABound)
{
    const std::string xmessage = InPath("xmessage");
    if (xmessage.empty()) GTEST_SKIP() << "xmessage is needed (scripts/install-deps.sh)";
    std::ofstream(Data("words.txt")) << "words";
    std::string attributes;
    ASSERT_NO_FATAL_FAILURE(TextBoxWithAttributes(attributes));
    const Place mainAt = Where(main_);
    OtherProgram other;
    other.pid = StartOther({xmessage, "-name", "vynother", "-geometry", "+600+500", "elsewhere"});
    other.window = OtherProgramsWindow("vynother");
    ASSERT_FALSE(other.window.empty()) << "the other program showed no window";
    // The keyboard given to a window as the user's click on it gives it: by the window manager
    // where there is one.
    const auto turnTo = [&](const std::string& window) {
        X({UnderWindowManager() ? "windowactivate" : "windowfocus", "--sync", window});
    };
    turnTo(attributes);
    ASSERT_TRUE(HasKeyboard(attributes));

    ASSERT_TRUE(HolderAnswers("stall", "UTF8_STRING", Data("words.txt")));
    const std::set<std::string> shown = Shown();
    ASSERT_TRUE(vyn::test::HoldStill(Program()));
    Keys({"W", "shift+Insert", "Q"});
    ::kill(Program(), SIGCONT);
    const std::string box = NewWindowSince(shown, "", Kind::Dialog);
    ASSERT_FALSE(box.empty()) << "the paste said nothing; shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(box));
    X({"windowunmap", "--sync", attributes});

    // The message answered; from then on the keyboard moves every 0.8 s, until the click acted.
    std::atomic<bool> settle{false};
    Keys({"Return"});
    const auto answered = Clock::now();
    std::thread restless([&] {
        for (bool toMain = true; !settle; toMain = !toMain) {
            X({"windowfocus", toMain ? main_ : other.window});
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
        }
    });
    // The tool bar's Open button, clicked once the bound is past and again every few seconds:
    // a click while the keys are held is dropped, so only a wait that ended lets one act.
    std::this_thread::sleep_for(std::chrono::seconds(12));
    const std::set<std::string> beforeClicks = Shown();
    std::string opened;
    for (int click = 0; click < 6 && opened.empty(); ++click) {
        X({"mousemove", std::to_string(mainAt.x + 43), std::to_string(mainAt.y + 33), "click", "1"});
        opened = NewWindowSince(beforeClicks, "", Kind::Dialog, 3000);
    }
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - answered).count();
    settle = true;
    restless.join();
    EXPECT_FALSE(opened.empty()) << "no click acted within " << waited
                                 << " s while the window manager kept moving the keyboard: the keys are held for good";
    if (!opened.empty()) {
        turnTo(opened);
        ASSERT_TRUE(HasKeyboard(opened));
        Keys({"Escape"});
        ASSERT_TRUE(Gone(opened));
    }
    // The program goes on: the window shown again, the main window takes the keyboard and keys.
    X({"windowmap", "--sync", attributes});
    turnTo(main_);
    ASSERT_TRUE(HasKeyboard(main_));
    HandledSoFar();
}

}  // namespace keyboard_comes_back
