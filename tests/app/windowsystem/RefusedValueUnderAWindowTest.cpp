// A value the plate's entry box refuses, typed and left in the box, never traps a window that the
// program opens after it: the end's question (File > Exit, the window manager's close, SIGTERM,
// SIGHUP), the box saying that a second start's name was not opened, the Open dialog, the message
// that a paste got nothing, the help window, another plate's window. The refusal is said once, and
// never again, whichever window takes the keyboard next and however often it comes back; the
// window keeps the keyboard and is answered, and the program ends or goes on as answered. A value
// a row of the designer's attribute window refuses is said as the report closes, and the end goes
// on to ask about the report. The plate read back holds what was stored, and nothing of the
// refused text.
#include "WindowSystemFixture.h"

namespace keyboard_comes_back {

TEST_P(KeyboardComesBack, ARefusedValueNeverTrapsAWindowThatOpensAfterIt)
{
    // The plate's entry box refuses as the keyboard leaves it; a row of the designer's attribute
    // window refuses when its value is taken, as the report closes.
    enum class Field { EntryBox, AttributeRow };
    enum class Opens { Exit, WindowManagerClose, Term, Hup, SecondStart, OpenDialog, PasteGetsNothing, Help, NewPlate };
    // Where the refusal is said: not at all (said already, or the window lends the keyboard),
    // over the window (the first that takes the keyboard from the field), or before it opens
    // (the menu bar takes the keyboard on the way to File > Exit: Alt+F says it, and the menu
    // opens at the next Alt+F; the report's close takes the attribute row's value first).
    enum class Refusal { None, Over, Before };
    // One window the program opens while the field holds the refused text, and how it is answered.
    struct Stage {
        Opens opens;
        Refusal refusal;
        const char* answer;
    };
    struct Row {
        const char* what;
        Field field;
        const char* first;  // a key that said the refusal before any window opened (Tab, Return)
        std::vector<Stage> stages;  // the last one ends the program
        bool saved;  // the first well's 0.5 is in the plate read back
    };
    const Row rows[] = {
        {"File > Exit, Yes", Field::EntryBox, nullptr, {{Opens::Exit, Refusal::Before, "y"}}, true},
        {"the window manager's close, Cancel; then SIGTERM, Yes", Field::EntryBox, nullptr,
         {{Opens::WindowManagerClose, Refusal::Over, "Escape"}, {Opens::Term, Refusal::None, "y"}}, true},
        {"SIGTERM, No", Field::EntryBox, nullptr, {{Opens::Term, Refusal::Over, "n"}}, false},
        {"SIGHUP (the terminal closed), Yes", Field::EntryBox, nullptr, {{Opens::Hup, Refusal::Over, "y"}}, true},
        {"Tab said it first; then SIGTERM, Yes", Field::EntryBox, "Tab", {{Opens::Term, Refusal::None, "y"}}, true},
        {"a second start's name not opened; then File > Exit, Yes", Field::EntryBox, nullptr,
         {{Opens::SecondStart, Refusal::Over, "Return"}, {Opens::Exit, Refusal::None, "y"}}, true},
        {"Ctrl+O, the Open dialog cancelled; then File > Exit, Yes", Field::EntryBox, nullptr,
         {{Opens::OpenDialog, Refusal::Over, "Escape"}, {Opens::Exit, Refusal::None, "y"}}, true},
        // The message lends the keyboard: the box keeps its text unread, and the end says it.
        {"a paste that gets nothing; then File > Exit, Yes", Field::EntryBox, nullptr,
         {{Opens::PasteGetsNothing, Refusal::None, "Return"}, {Opens::Exit, Refusal::Before, "y"}}, true},
        // A window of the program's own that is no question takes the keyboard, goes, and comes
        // back: the help window (F1, closed with Escape), a new plate's window in front of this one.
        {"F1 said it over the help window; Escape; then File > Exit, Yes", Field::EntryBox, nullptr,
         {{Opens::Help, Refusal::Over, "Escape"}, {Opens::Exit, Refusal::None, "y"}}, true},
        {"Return said it; F1, Escape, F1 again; then SIGTERM, Yes", Field::EntryBox, "Return",
         {{Opens::Help, Refusal::None, "Escape"}, {Opens::Help, Refusal::None, "Escape"}, {Opens::Term, Refusal::None, "y"}}, true},
        {"Return said it; a new plate in front; then SIGTERM, Yes", Field::EntryBox, "Return",
         {{Opens::NewPlate, Refusal::None, ""}, {Opens::Term, Refusal::None, "y"}}, true},
        // The new report is asked about; No, and the plate, unchanged, is not.
        {"the attribute window's width: SIGTERM, No", Field::AttributeRow, nullptr, {{Opens::Term, Refusal::Before, "n"}}, false},
        {"the attribute window's width: SIGHUP, No", Field::AttributeRow, nullptr, {{Opens::Hup, Refusal::Before, "n"}}, false},
    };
    const auto fileBytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string original;
    // A row that fails leaves the program as it stood; the next row starts its own.
    const auto journey = [&](const Row& row) {
        if (!original.empty()) std::ofstream(Data("Demo.plt"), std::ios::binary) << original;
        if (row.field == Field::EntryBox) {
            ASSERT_TRUE(StartProgram({"Demo.plt"}));
            if (original.empty()) original = fileBytes(Data("Demo.plt"));
            ASSERT_FALSE(original.empty());
            ASSERT_EQ(original.find("DT96 0.5;"), std::string::npos);
            // 0.5 into the first well, then "7 x" typed into the next.
            ASSERT_NO_FATAL_FAILURE(FirstWellThenTyped("7 x"));
        } else {
            std::string attributes;
            ASSERT_NO_FATAL_FAILURE(TextBoxWithAttributes(attributes));
            // The text box's Width, the seventh row, typed over.
            ClickAt(attributes, 0.47, 0.6);
            Keys({"ctrl+a"});
            X({"type", "--delay", "20", "abc"});
        }
        if (row.first) {
            ASSERT_TRUE(BoxAfterAnswered({row.first}, "Return")) << row.first << " refused nothing; shown:" << ShownTitles();
        }

        for (const Stage& stage : row.stages) {
            const bool last = &stage == &row.stages.back();
            std::set<std::string> before = Shown();
            switch (stage.opens) {
            case Opens::Exit:
                if (stage.refusal == Refusal::Before) {
                    ASSERT_TRUE(BoxAfterAnswered({"alt+f"}, "Return")) << "Alt+F said no refusal; shown:" << ShownTitles();
                    ASSERT_TRUE(HasKeyboard(main_));
                }
                // Exit is the menu's last item ("x" is Export's key too).
                Keys({"alt+f", "Up", "Return"});
                break;
            case Opens::WindowManagerClose: Keys({"alt+F4"}); break;
            case Opens::Term: ASSERT_EQ(::kill(Program(), SIGTERM), 0); break;
            case Opens::Hup: ASSERT_EQ(::kill(Program(), SIGHUP), 0); break;
            case Opens::SecondStart:
                EXPECT_EQ(Run({VYN_PROGRAM, Data("Missing.plt")}), "") << "the second start handed its name over";
                break;
            case Opens::OpenDialog: Keys({"ctrl+o"}); break;
            case Opens::Help: Keys({"F1"}); break;
            case Opens::NewPlate: {
                Keys({"ctrl+n"});
                const std::string select = WaitForWindow("^Select a method$", 20000);
                ASSERT_FALSE(select.empty()) << "Ctrl+N showed no method list; shown:" << ShownTitles();
                ASSERT_TRUE(HasKeyboard(select)) << "the method list has not got the keyboard";
                Keys({"Down", "Up", "Return"});
                ASSERT_TRUE(Gone(select)) << "the method list stayed";
                // The new plate's window is inside the main window: no window of its own. Whatever
                // it would bring has come once Alt+F opens the File menu.
                ASSERT_NO_FATAL_FAILURE(HandledSoFar());
                ASSERT_EQ(Shown(), before) << "a window came with the new plate; shown:" << ShownTitles();
                ASSERT_TRUE(HasKeyboard(main_)) << "the main window has not got the keyboard";
                continue;
            }
            case Opens::PasteGetsNothing:
                std::ofstream(Data("words.txt")) << "0.25";
                ASSERT_TRUE(OtherProgramOffersAndHangs("UTF8_STRING", Data("words.txt")));
                Keys({"ctrl+v"});
                break;
            }
            if (stage.refusal == Refusal::Before && stage.opens != Opens::Exit) {
                const std::string refusal = NewWindowSince(before, "", Kind::Dialog);
                ASSERT_FALSE(refusal.empty()) << "the refusal was not said; shown:" << ShownTitles();
                ASSERT_TRUE(HasKeyboard(refusal)) << "the refusal has not got the keyboard";
                Keys({"Return"});
                ASSERT_TRUE(Gone(refusal)) << "the refusal stayed";
            }
            // The window, and the refusal over it: the later of the two. The File menu on the
            // way to Exit is none of them.
            const bool over = stage.refusal == Refusal::Over;
            const std::size_t count = over ? 2 : 1;
            std::vector<std::string> opened;
            Within(20000, [&] {
                opened.clear();
                for (const std::string& id : Shown())
                    if (!before.count(id) && (IsDialog(id) || (stage.opens == Opens::Help && X({"getwindowname", id}) == "Vyn Help")))
                        opened.push_back(id);
                return opened.size() >= count;
            });
            std::sort(opened.begin(), opened.end(),
                      [](const std::string& a, const std::string& b) { return std::stoul(a) < std::stoul(b); });
            ASSERT_EQ(opened.size(), count) << "shown:" << ShownTitles();
            const std::string window = opened.front();
            if (over) {
                const std::string refusal = opened.back();
                ASSERT_TRUE(HasKeyboard(refusal)) << "the refusal has not got the keyboard";
                Keys({"Return"});
                ASSERT_TRUE(Gone(refusal)) << "the refusal stayed";
            }
            ASSERT_TRUE(HasKeyboard(window)) << "the window has not got the keyboard back; shown:" << ShownTitles();
            std::set<std::string> now = Shown();
            for (const std::string& id : before) now.erase(id);
            ASSERT_EQ(now, std::set<std::string>{window}) << "another window came; shown:" << ShownTitles();
            Keys({stage.answer});
            if (last) break;
            ASSERT_TRUE(Gone(window)) << "the answer left the window; shown:" << ShownTitles();
            ASSERT_TRUE(HasKeyboard(main_)) << "the main window has not got the keyboard back; shown:" << ShownTitles();
            StopOwner();
        }
        ASSERT_TRUE(Ended(20000)) << endedHow_ << "; shown:" << ShownTitles();
        const std::string read = fileBytes(Data("Demo.plt"));
        if (row.saved) {
            EXPECT_NE(read.find("DT96 0.5;"), std::string::npos) << "the first well's value was not saved";
            EXPECT_EQ(read.find("7 x"), std::string::npos);
        } else {
            EXPECT_EQ(read, original) << "the plate changed without Yes";
        }
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (!UnderWindowManager() && row.stages.front().opens == Opens::WindowManagerClose) continue;
        journey(row);
        StopOwner();
        StopProgram();
    }
}

}  // namespace keyboard_comes_back
