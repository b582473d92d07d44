// Another program (a tool of automation or remote input) presses Escape through the window system
// on the progress window of a measurement, which has the keyboard, and either sends the release
// to another window of the program as an event, or loses it (the window it sent it to has gone): the
// window system holds the key down and repeats it wherever the keyboard goes. The measurement is
// aborted, and only it: the Measure dialog stays with "Aborted." and has the keyboard, and the
// next measurement, started with the mouse, is not ended by the repeats.
#include "WindowSystemFixture.h"

namespace keyboard_comes_back {

// Each way on a reader of its own: a measurement aborted in the middle of the plate's data leaves
// the reader emulator's line as a broken-off plate leaves a reader's, and a measurement after two
// of them may find it not answering.
class HeldKeys : public KeyboardComesBack {
protected:
    void EscapeLeftHeldDown(bool releaseSent)
    {
        const std::string xset = InPath("xset");
        if (xset.empty()) GTEST_SKIP() << "xset is needed (scripts/install-deps.sh)";
        OwnReader();
        ASSERT_TRUE(StartProgram());
        OpenPlate("Demo.plt");
        // The server of the journeys repeats no key; a desktop's does, after a fraction of a second.
        Run({xset, "r", "on"});
        Run({xset, "r", "rate", "300", "25"});
        // Action > Measure..., filter 405, Start.
        Measuring measuring;
        ASSERT_NO_FATAL_FAILURE(StartMeasuring(measuring));
        const std::string measure = measuring.measure, progress = measuring.progress;
        // Pressed through the window system, to the window that has the keyboard; it aborts.
        X({"keydown", "Escape"});
        const bool aborted = Gone(progress);
        // xdotool sends the release as an event only to a window without the keyboard; to the
        // one with it, it would release the key through the window system.
        if (releaseSent) X({"keyup", "--window", main_, "Escape"});
        // The window system begins repeating a key held down after 0.3 s; the repeats are given
        // their time to act, wrongly, before what they left is looked at.
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        ASSERT_TRUE(aborted) << "Escape did not abort the measurement";
        EXPECT_FALSE(Gone(measure, 0)) << "the Measure dialog closed with the progress window";
        if (Gone(measure, 0)) {
            X({"keyup", "Escape"});
            return;
        }
        EXPECT_TRUE(ShowsRed(measure, 5000)) << "the Measure dialog does not say \"Aborted.\"";
        EXPECT_TRUE(HasKeyboard(measure)) << "the keyboard did not come back to the Measure dialog";
        // Start, clicked: the key still held down repeats, and the measurement goes on.
        ClickAt(measure, 213.0 / 226, 13.0 / 124);
        const std::string again = WaitForWindow("^Progress", 20000);
        ASSERT_FALSE(again.empty()) << "the click on Start showed no progress; shown:" << ShownTitles();
        EXPECT_FALSE(Gone(again, 2000)) << "the measurement ended without being asked";
        X({"keyup", "Escape"});
        // The user's own Escape aborts it, and the next closes the Measure dialog.
        Keys({"Escape"});
        ASSERT_TRUE(Gone(again)) << "Escape left the measurement running";
        ASSERT_TRUE(HasKeyboard(measure));
        Keys({"Escape"});
        ASSERT_TRUE(Gone(measure)) << "Escape left the Measure dialog open";
        ExpectAltFOpensTheFileMenu("the Measure dialog closed");
    }
};

TEST_P(HeldKeys, AnEscapeLeftHeldDownByAnotherProgramWithItsReleaseSentElsewhereAbortsOnlyTheMeasurement)
{
    EscapeLeftHeldDown(true);
}

TEST_P(HeldKeys, AnEscapeLeftHeldDownByAnotherProgramThatLostItsReleaseAbortsOnlyTheMeasurement)
{
    EscapeLeftHeldDown(false);
}

INSTANTIATE_TEST_SUITE_P(WindowSystem, HeldKeys, ::testing::Values("bare", "openbox"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace keyboard_comes_back
