// Another program (a tool of automation or remote input) sends a key to a dialog that has the
// keyboard (xdotool key --window): it presses the key through the window system, the key ends
// the dialog, and the release goes as an event to the window it named, which has lost the
// keyboard by then. The window system still holds the key down. The user then opens the same
// dialog again and presses the same key: it acts at once, once. One table over the dialogs a key
// ends (the progress window of a measurement with Escape, the file dialog and the method list
// with Return) × the window system repeating held keys (as a desktop's does) or not (as the
// journeys' server does): a server that does not repeat a key it holds passes on nothing at all
// of a press of it, only the release. Bare and under a window manager.
#include "WindowSystemFixture.h"

namespace keyboard_comes_back {

class KeysAfterATool : public KeyboardComesBack {};

TEST_P(KeysAfterATool, TheUsersKeyActsAtOnceAfterAToolSentTheSameKeyToADialog)
{
    const std::string xset = InPath("xset");
    if (xset.empty()) GTEST_SKIP() << "xset is needed (scripts/install-deps.sh)";
    std::ofstream(Data("Other.plt"), std::ios::binary) << std::ifstream(Data("Demo.plt"), std::ios::binary).rdbuf();
    for (const bool repeats : {false, true}) {
        SCOPED_TRACE(repeats ? "held keys repeat" : "held keys do not repeat");
        StopProgram();
        OwnReader();
        ASSERT_TRUE(StartProgram());
        Run({xset, "r", repeats ? "on" : "off"});
        if (repeats) Run({xset, "r", "rate", "300", "25"});
        OpenPlate("Demo.plt");

        // Escape on the progress window aborts the measurement; the user's Escape aborts the next.
        {
            SCOPED_TRACE("Escape, the progress window of a measurement");
            Measuring measuring;
            ASSERT_NO_FATAL_FAILURE(StartMeasuring(measuring));
            X({"key", "--window", measuring.progress, "Escape"});
            ASSERT_TRUE(Gone(measuring.progress)) << "Escape sent to the progress window did not abort the measurement";
            ASSERT_TRUE(ShowsRed(measuring.measure, 5000)) << "the Measure dialog does not say \"Aborted.\"";
            ASSERT_TRUE(HasKeyboard(measuring.measure)) << "the keyboard did not come back to the Measure dialog";
            // Start, by its key.
            Keys({"Return"});
            const std::string again = WaitForWindow("^Progress", 20000);
            ASSERT_FALSE(again.empty()) << "Return showed no progress; shown:" << ShownTitles();
            ASSERT_TRUE(HasKeyboard(again));
            Keys({"Escape"});
            EXPECT_TRUE(Gone(again, 3000)) << "the user's Escape did not abort the measurement";
            // Once: the Measure dialog stays, and the next Escape closes it.
            EXPECT_FALSE(Gone(measuring.measure, 1000)) << "the user's Escape closed the Measure dialog too";
            ASSERT_TRUE(HasKeyboard(measuring.measure)) << "the keyboard did not come back to the Measure dialog";
            Keys({"Escape"});
            ASSERT_TRUE(Gone(measuring.measure)) << "Escape left the Measure dialog open";
            ASSERT_TRUE(HasKeyboard(main_));
        }

        // Return on the file dialog opens the plate typed; the user's Return opens the next.
        {
            SCOPED_TRACE("Return, File > Open");
            for (const char* name : {"Demo.plt", "Other.plt"}) {
                const bool tool = std::string(name) == "Demo.plt";
                Keys({"ctrl+o"});
                const std::string open = WaitForWindow("^Open a plate$", 20000);
                ASSERT_FALSE(open.empty()) << "Ctrl+O showed no file dialog; shown:" << ShownTitles();
                ASSERT_TRUE(HasKeyboard(open)) << "the file dialog has not got the keyboard";
                X({"type", "--delay", "20", Data(name)});
                if (tool) {
                    X({"key", "--window", open, "Return"});
                    ASSERT_TRUE(Gone(open)) << "Return sent to the file dialog did not open the plate";
                } else {
                    Keys({"Return"});
                    EXPECT_TRUE(Gone(open, 3000)) << "the user's Return did not open the plate";
                    if (!Gone(open, 0)) Keys({"Return"});
                    ASSERT_TRUE(Gone(open));
                }
                ASSERT_TRUE(HasKeyboard(main_));
            }
        }

        // Return on the method list makes a new plate; the user's Return makes the next. The list
        // is gone before the tool sends the key's release to it, and nobody gets that release:
        // for the program the key is still held. A window system that repeats keys still tells
        // of the user's press (the keyboard's own report); one that does not tells nothing, and
        // the user's release alone could as well end a press held since the list.
        if (repeats) {
            SCOPED_TRACE("Return, File > New");
            for (const bool tool : {true, false}) {
                Keys({"ctrl+n"});
                const std::string select = WaitForWindow("^Select a method$", 20000);
                ASSERT_FALSE(select.empty()) << "Ctrl+N showed no method list; shown:" << ShownTitles();
                ASSERT_TRUE(HasKeyboard(select)) << "the method list has not got the keyboard";
                if (tool) {
                    X({"key", "--window", select, "Return"});
                    ASSERT_TRUE(Gone(select)) << "Return sent to the method list made no plate";
                } else {
                    Keys({"Return"});
                    EXPECT_TRUE(Gone(select, 3000)) << "the user's Return made no plate";
                    if (!Gone(select, 0)) Keys({"Return"});
                    ASSERT_TRUE(Gone(select));
                }
                ASSERT_TRUE(HasKeyboard(main_));
            }
        }
        ExpectAltFOpensTheFileMenu("the dialogs ended");
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSystem, KeysAfterATool, ::testing::Values("bare", "openbox"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace keyboard_comes_back
