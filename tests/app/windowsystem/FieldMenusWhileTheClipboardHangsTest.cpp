// Every kind of edit field shows the program's own menu at once while the program that holds the
// clipboard hangs on its data (it tells what it offers, text, and never sends it): a right click,
// Shift+F10 and the menu key on an editable combo box (the Measure dialog's filter), a right click
// and the menu key on a line edit of the toolkit's own file dialog, which takes no Shift+F10. The menu offers Paste, which reads as the paste key does: it says
// within its bound that the holder does not answer. The toolkit's own menu would ask the holder
// for the text before it showed, the program dead for 5 s, and then offer Paste greyed.
#include "WindowSystemFixture.h"

namespace keyboard_comes_back {

TEST_P(KeyboardComesBack, EveryKindOfFieldShowsTheProgramsMenuAtOnceWhileTheClipboardHangs)
{
    std::ofstream(Data("words.txt")) << "words";
    ASSERT_TRUE(StartProgram({"Demo.plt"}));
    ASSERT_TRUE(HasKeyboard(main_));
    ASSERT_TRUE(HolderAnswers("stall", "UTF8_STRING", Data("words.txt")));
    HandledSoFar();

    enum class Ask { RightClick, ShiftF10, MenuKey };
    struct Row {
        const char* what;
        std::vector<std::string> opening;  // the keys that open the field's window
        const char* title;
        double across, down;  // where the field lies in its window, as parts of its size
        Ask ask;
    };
    // Action > Measure... opens with the keyboard in the primary filter; Ctrl+O in the name.
    const std::vector<Row> rows{
        {"the Measure dialog's filter, an editable combo box, right click", {"alt+a", "m"}, "^Measure - ", 0.17, 0.2, Ask::RightClick},
        {"the Measure dialog's filter, Shift+F10", {"alt+a", "m"}, "^Measure - ", 0.17, 0.2, Ask::ShiftF10},
        {"the Measure dialog's filter, the menu key", {"alt+a", "m"}, "^Measure - ", 0.17, 0.2, Ask::MenuKey},
        {"the file dialog's name, a line edit, right click", {"ctrl+o"}, "^Open a plate$", 0.5, -1, Ask::RightClick},
        {"the file dialog's name, the menu key", {"ctrl+o"}, "^Open a plate$", 0.5, -1, Ask::MenuKey},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Keys(row.opening);
        const std::string dialog = WaitForWindow(row.title, 20000);
        ASSERT_FALSE(dialog.empty()) << "no window; shown:" << ShownTitles();
        ASSERT_TRUE(HasKeyboard(dialog));
        const std::set<std::string> before = Shown();
        const std::size_t reads = HolderReads();
        Clock::time_point asked;
        if (row.ask == Ask::RightClick) {
            const Place at = Where(dialog);
            const int y = row.down < 0 ? at.y + at.height - 54 : at.y + static_cast<int>(at.height * row.down);
            X({"mousemove", std::to_string(at.x + static_cast<int>(at.width * row.across)), std::to_string(y), "click", "3"});
            asked = Clock::now();
        } else {
            asked = KeysSent({row.ask == Ask::ShiftF10 ? "shift+F10" : "Menu"});
        }
        const std::string menu = NewWindowSince(before);
        ASSERT_FALSE(menu.empty()) << "no menu showed";
        EXPECT_LT(ShownAfter(asked), vyn::test::OwnBoundLimitMs(0, 1500, 5000)) << "the menu waited for the holder";
        EXPECT_FALSE(IsDialog(menu));
        // Paste, by its letter: greyed, the letter would do nothing and the menu stay.
        Keys({"p"});
        ASSERT_TRUE(Gone(menu, 10000)) << "the menu's Paste was not offered";
        const std::string box = NewWindowSince(before, "", Kind::Dialog);
        ASSERT_FALSE(box.empty()) << "the menu's Paste said nothing; shown:" << ShownTitles();
        ExpectTheReadKeptItsBound(reads);
        Keys({"Return"});
        ASSERT_TRUE(Gone(box));
        ASSERT_TRUE(HasKeyboard(dialog));
        Keys({"Escape"});
        ASSERT_TRUE(Gone(dialog)) << "Escape left the window open";
        ASSERT_TRUE(HasKeyboard(main_));
    }
}

}  // namespace keyboard_comes_back
