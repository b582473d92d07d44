// Another program (a tool of automation or remote input) sends a key to a window of the program as
// an event (xdotool key --window): the key acts in the window it names, whichever window has the
// keyboard, and nowhere else. A window that a modal window blocks refuses it as it refuses a typed
// key. One table over the windows of a measurement (its progress window, the Measure dialog under
// it, the main window under both) and a message box (the box, the main window under it) × the
// user in the program or in another program, and the main window beside the help window; each key
// sent to a window that does not have the keyboard, as xdotool sends one only then. What the key did is read from the screen: the
// measurement aborted or still running, "Aborted." in the Measure dialog, the box answered or not.
// Real keys follow, and act where the keyboard is. Bare and under a window manager.
#include "WindowSystemFixture.h"

namespace keyboard_comes_back {

class SentKeys : public KeyboardComesBack {
protected:
    // The user turns to another program (xmessage): it has the keyboard.
    std::string UserTurnsElsewhere(OtherProgram& other)
    {
        other.pid = StartOther({InPath("xmessage"), "-name", "vynother", "-geometry", "+1100+700", "elsewhere"});
        other.window = OtherProgramsWindow("vynother");
        EXPECT_FALSE(other.window.empty()) << "the other program showed no window";
        if (other.window.empty()) return {};
        X({UnderWindowManager() ? "windowactivate" : "windowfocus", other.window});
        EXPECT_TRUE(Within(10000, [&] { return Focus().empty() && X({"getwindowfocus"}) == other.window; }))
            << "the other program did not get the keyboard";
        return other.window;
    }

    // Escape sent as an event to the window.
    void EscapeSentTo(const std::string& window) const { X({"key", "--window", window, "Escape"}); }
};

enum class Target { Progress, Measure, Main };

struct SentToMeasurement {
    const char* name;
    Target target;
    int escapes;  // sent one after the other
    bool aborts;  // the window takes the key: Escape is the progress window's Abort
};

// In the order sent within one measurement: the refused keys first; only the last may abort it.
// The second Escape to the progress window comes to a window that is going.
const SentToMeasurement kWhileMeasuring[] = {
    {"the Measure dialog under the progress window", Target::Measure, 1, false},
    {"the main window under both", Target::Main, 1, false},
    {"the progress window, twice", Target::Progress, 2, true},
};

TEST_P(SentKeys, AKeySentToAWindowOfAMeasurementActsThereOrNowhere)
{
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "the user in another program" : "the user in the program");
        // A reader of its own for each measurement: one aborted in the middle of the plate's data
        // leaves the emulator's line as a broken-off plate leaves a reader's.
        StopProgram();
        OwnReader();
        ASSERT_TRUE(StartProgram());
        OpenPlate("Demo.plt");
        Measuring measuring;
        ASSERT_NO_FATAL_FAILURE(StartMeasuring(measuring));
        const std::string measure = measuring.measure, progress = measuring.progress;
        OtherProgram other;
        if (elsewhere) {
            ASSERT_FALSE(UserTurnsElsewhere(other).empty());
        }
        for (const SentToMeasurement& row : kWhileMeasuring) {
            // With the keyboard, xdotool would press the key through the window system instead.
            if (!elsewhere && row.target == Target::Progress) continue;
            SCOPED_TRACE(row.name);
            const std::string to = row.target == Target::Progress ? progress : row.target == Target::Measure ? measure : main_;
            std::vector<std::string> send{"key", "--window", to};
            send.insert(send.end(), static_cast<std::size_t>(row.escapes), "Escape");
            X(send);
            if (!row.aborts) {
                EXPECT_FALSE(Gone(progress, 2000)) << "a key sent to a blocked window ended the measurement";
                EXPECT_FALSE(ShowsRed(measure, 0)) << "the Measure dialog says the measurement failed";
                continue;
            }
            ASSERT_TRUE(Gone(progress)) << "Escape sent to the progress window did not abort the measurement";
            EXPECT_FALSE(Gone(measure, 1000)) << "the Measure dialog closed with the progress window";
            EXPECT_TRUE(ShowsRed(measure, 5000)) << "the Measure dialog does not say \"Aborted.\"";
        }
        if (elsewhere) {
            // Back in the program: the keyboard is where the user left it.
            X({UnderWindowManager() ? "windowactivate" : "windowfocus", measure});
            ASSERT_TRUE(HasKeyboard(measure));
        } else {
            // The user's own Escape aborts the measurement, which nothing sent has ended.
            ASSERT_FALSE(Gone(progress, 0));
            ASSERT_TRUE(HasKeyboard(progress));
            Keys({"Escape"});
            ASSERT_TRUE(Gone(progress)) << "Escape left the measurement running";
            EXPECT_TRUE(ShowsRed(measure, 5000)) << "the Measure dialog does not say \"Aborted.\"";
            ASSERT_TRUE(HasKeyboard(measure)) << "the keyboard did not come back to the Measure dialog";
        }
        // The next Escape closes the Measure dialog, and the keyboard is the main window's.
        Keys({"Escape"});
        ASSERT_TRUE(Gone(measure)) << "Escape left the Measure dialog open";
        ExpectAltFOpensTheFileMenu("the Measure dialog closed");
    }
}

// A message box over the main window: Return sent to the main window answers nothing; sent to the
// box while the user is in another program, it answers the box.
TEST_P(SentKeys, AKeySentToTheWindowUnderAMessageBoxAnswersNothing)
{
    std::ofstream(Data("Bad.plt")) << "not a plate\r\n";
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "the user in another program" : "the user in the program");
        StopProgram();
        ASSERT_TRUE(StartProgram());
        const std::set<std::string> before = Shown();
        OpenPlate("Bad.plt");
        std::string box;
        ASSERT_TRUE(Within(20000, [&] {
            for (const std::string& id : Shown())
                if (!before.count(id) && X({"getwindowname", id}) == "Vyn32") box = id;
            return !box.empty();
        })) << "no message box";
        ASSERT_TRUE(HasKeyboard(box));
        OtherProgram other;
        if (elsewhere) {
            ASSERT_FALSE(UserTurnsElsewhere(other).empty());
        }
        X({"key", "--window", main_, "Return"});
        EXPECT_FALSE(Gone(box, 2000)) << "Return sent to the main window answered the message box";
        if (elsewhere) {
            X({"key", "--window", box, "Return"});
            EXPECT_TRUE(Gone(box)) << "Return sent to the message box did not answer it";
            X({UnderWindowManager() ? "windowactivate" : "windowfocus", main_});
        } else {
            Keys({"Return"});
            EXPECT_TRUE(Gone(box)) << "the user's Return did not answer the message box";
        }
        ExpectAltFOpensTheFileMenu("the message box answered");
    }
}

// The help window beside the main window, which does not block it: Escape sent to the main window
// is the main window's (where it does nothing) and leaves the help open; sent to the help window
// while the main window has the keyboard, it is the help window's own Escape, which puts it away;
// a key with Control held before it moves in the help.
TEST_P(SentKeys, AKeySentToTheHelpWindowOrTheWindowBesideItActsInThatOneAlone)
{
    ASSERT_TRUE(StartProgram({"Demo.plt"}));
    ASSERT_TRUE(HasKeyboard(main_));
    HandledSoFar();
    const std::set<std::string> before = Shown();
    Keys({"F1"});
    std::string help;
    ASSERT_TRUE(Within(20000, [&] {
        for (const std::string& id : Shown())
            if (!before.count(id) && X({"getwindowname", id}) == "Vyn Help") help = id;
        return !help.empty();
    })) << "F1 showed no help; shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(help));
    EscapeSentTo(main_);
    EXPECT_FALSE(Gone(help, 2000)) << "Escape sent to the main window closed the help window";
    EXPECT_TRUE(HasKeyboard(help));
    X({UnderWindowManager() ? "windowactivate" : "windowfocus", main_});
    ASSERT_TRUE(HasKeyboard(main_));
    // A key with Control held, then Escape.
    X({"key", "--window", help, "ctrl+End"});
    EXPECT_FALSE(Gone(help, 1000)) << "Ctrl+End sent to the help window closed it";
    ASSERT_TRUE(Shown().count(main_)) << "the program ended on Ctrl+End sent to the help window";
    EscapeSentTo(help);
    ASSERT_TRUE(Gone(help)) << "Escape sent to the help window left it open";
    ExpectAltFOpensTheFileMenu("the help window closed");
}

INSTANTIATE_TEST_SUITE_P(WindowSystem, SentKeys, ::testing::Values("bare", "openbox"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace keyboard_comes_back
