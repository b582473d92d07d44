// "Cancel entry" on the tool bar, clicked where it stands on the screen while the plate's entry
// box holds a typed value, throws the value away: the click reaches the button without taking
// the keyboard from the box first (which would hand the value over on its way out), no message
// comes for a text the box would refuse, and the plate saved afterwards is the plate as it was.
// "Confirm entry" then stores what is typed. Bare and under a window manager.
#include "WindowSystemFixture.h"

namespace keyboard_comes_back {

TEST_P(KeyboardComesBack, CancelEntryOnTheToolBarThrowsTheTypedValueAway)
{
    ASSERT_TRUE(StartProgram({"Demo.plt"}));
    ASSERT_TRUE(HasKeyboard(main_));
    HandledSoFar();  // the plate is open
    const auto fileText = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    };
    const std::string plate = Data("Demo.plt");
    const std::string before = fileText(plate);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(before.find("7.5"), std::string::npos);

    // Tools > Data simulation, its first item: the entry box on the tool bar, on well A1.
    Keys({"alt+t", "Return"});
    HandledSoFar();

    // The middle of the pair's button on the tool bar, found by its picture, which is in colour
    // only while the button is lit (while the box has the keyboard): the red cross of "Cancel
    // entry", the green check of "Confirm entry". False while it is not lit.
    const Place mainAt = Where(main_);
    const auto litButton = [&](bool confirm, int& x, int& y) {
        const Strip top = ShownStrip(main_, 70);
        long sx = 0, sy = 0, n = 0;
        for (int py = 0; py < top.height; ++py)
            for (int px = 0; px < top.width; ++px) {
                const unsigned char* p = top.At(px, py);
                const bool red = p[0] > 180 && p[1] < 90 && p[2] < 90;
                const bool green = p[1] > 100 && p[0] < 90 && p[2] < 90;
                if (confirm ? green : red) sx += px, sy += py, ++n;
            }
        if (n < 10) return false;
        x = mainAt.x + static_cast<int>(sx / n);
        y = mainAt.y + static_cast<int>(sy / n);
        return true;
    };
    const auto typeAndClick = [&](const std::string& typed, bool confirm) {
        Keys({"F2", "Home", "shift+End"});
        X({"type", "--delay", "20", typed});
        int x = 0, y = 0;
        ASSERT_TRUE(Within(10000, [&] { return litButton(confirm, x, y); }))
            << (confirm ? "Confirm" : "Cancel") << " entry is not lit while the box has the keyboard";
        X({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
        // A message box would have the keyboard, and Alt+F would open no menu.
        HandledSoFar();
    };

    // A number given up, and the plate saved.
    ASSERT_NO_FATAL_FAILURE(typeAndClick("7.5", false));
    Keys({"ctrl+s"});
    HandledSoFar();
    EXPECT_EQ(fileText(plate).find("7.5"), std::string::npos) << "a value given up was stored";
    // A text the box would refuse, given up: no message.
    ASSERT_NO_FATAL_FAILURE(typeAndClick("2,5", false));

    ASSERT_NO_FATAL_FAILURE(typeAndClick("0.333", true));
    Keys({"ctrl+s"});
    EXPECT_TRUE(FileHolds(plate, "0.333")) << "the confirmed value was not stored";
}

}  // namespace keyboard_comes_back
