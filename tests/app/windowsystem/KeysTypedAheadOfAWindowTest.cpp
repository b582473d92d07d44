// Keys typed ahead of a window that is opening act in that window, in the order typed, once: the
// keys that open a dialog (a menu's item by its letter, a menu's item by Return)
// and the keys meant for the dialog are typed while the program stands still (SIGSTOP), and it
// goes on (SIGCONT) with all of them waiting. So are keys typed past the end of a dialog: the key
// that closes it (Return on OK, Escape, a question's answer by its letter) and the keys meant for
// the window under it or for the next dialog. What they did is read back: the file the typed name
// saved, the dialog the typed command opened, the plate that must stay as it was. Bare and under
// a window manager.
#include "WindowSystemFixture.h"

namespace keyboard_comes_back {

TEST_P(KeyboardComesBack, KeysTypedAheadOfAnOpeningWindowActThereInOrderOnce)
{
    const auto Contents = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // A step typed while the program stands still: a key (xdotool's name) or text typed out.
    struct Step {
        bool text;
        const char* what;
    };
    struct Row {
        const char* what;
        std::vector<Step> held;   // typed while it stands still
        const char* savedAs;      // the file the typed name saves, or none
        const char* dialog;       // the dialog left open by the keys, or none
        bool changed = false;     // a value typed into the plate first, so that closing it asks
    };
    const Row rows[] = {
        {"File > Save as by its letters, a name, Return",
         {{false, "alt+f"}, {false, "a"}, {true, "Ahead"}, {false, "Return"}}, "Ahead.plt", nullptr},
        {"Definition > Reports by letters and Return, then New in the dialog by Alt+N",
         {{false, "alt+d"}, {false, "r"}, {false, "r"}, {false, "Return"}, {false, "alt+n"}}, nullptr, "^Report Sections$"},
        {"Definition > Info by letters, OK by Return, then File > Save as by letters, a name, Return",
         {{false, "alt+d"}, {false, "i"}, {false, "Return"}, {false, "alt+f"}, {false, "a"}, {true, "AfterOk"}, {false, "Return"}},
         "AfterOk.plt", nullptr},
        {"Definition > Info by letters, closed by Escape, then File > Save as by letters, a name, Return",
         {{false, "alt+d"}, {false, "i"}, {false, "Escape"}, {false, "alt+f"}, {false, "a"}, {true, "AfterEscape"}, {false, "Return"}},
         "AfterEscape.plt", nullptr},
        {"File > Open by Ctrl+O, closed by Escape, then File > Save as by letters, a name, Return",
         {{false, "ctrl+o"}, {false, "Escape"}, {false, "alt+f"}, {false, "a"}, {true, "Second"}, {false, "Return"}},
         "Second.plt", nullptr},
        {"a changed plate closed by Ctrl+F4, its question answered No by its letter, then Ctrl+O and a name",
         {{false, "ctrl+F4"}, {false, "n"}, {false, "ctrl+o"}, {true, "Other"}}, nullptr, "^Open a plate$", true},
    };
    const auto plates = [&] {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(Data("")))
            if (e.path().extension() == ".plt") names.insert(e.path().filename().string());
        return names;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(StartProgram());
        ASSERT_NO_FATAL_FAILURE(OpenPlate("Demo.plt"));
        ASSERT_TRUE(HasKeyboard(main_));
        if (row.changed) {
            ASSERT_NO_FATAL_FAILURE(FirstWellThenTyped(""));
        }
        const std::set<std::string> before = plates();
        const std::string demo = Contents(Data("Demo.plt"));
        ASSERT_TRUE(vyn::test::HoldStill(Program()));
        for (const Step& step : row.held) {
            if (step.text) X({"type", "--delay", "20", step.what});
            else Keys({step.what});
        }
        ASSERT_EQ(::kill(Program(), SIGCONT), 0);
        if (row.savedAs) {
            EXPECT_TRUE(Within(20000, [&] { return plates().count(row.savedAs) > 0; }))
                << "no " << row.savedAs << "; the plates:" << [&] {
                       std::string all;
                       for (const std::string& n : plates()) all += " " + n;
                       return all;
                   }() << "; shown:" << ShownTitles();
            std::set<std::string> added = plates();
            for (const std::string& n : before) added.erase(n);
            EXPECT_EQ(added, std::set<std::string>{row.savedAs}) << "a name typed ahead arrived other than typed";
            EXPECT_TRUE(HasKeyboard(main_)) << "shown:" << ShownTitles();
        }
        if (row.dialog) {
            const std::string dialog = WaitForWindow(row.dialog, 20000);
            EXPECT_FALSE(dialog.empty()) << "the keys typed ahead did not open it; shown:" << ShownTitles();
            if (!dialog.empty()) {
                EXPECT_TRUE(HasKeyboard(dialog));
            }
        }
        if (!row.savedAs) {
            // Nothing saved, neither under its own name nor as something else.
            EXPECT_EQ(plates(), before) << "shown:" << ShownTitles();
            EXPECT_TRUE(Contents(Data("Demo.plt")) == demo) << "the plate was saved over";
        }
        StopProgram();
    }
}

}  // namespace keyboard_comes_back
