// A value the plate's entry box refuses, typed and left in the box, never traps a window that the
// program opens after it: the end's question (File > Exit, the window manager's close, SIGTERM,
// SIGHUP), the box saying that a second start's name was not opened, the Open dialog, the message
// that a paste got nothing, the help window, another plate's window (over a maximised plate too),
// the designer, the sample list, the file dialogs of Export and Import data. The refusal is said once, and
// never again, whichever window takes the keyboard next and however often it comes back; the
// window keeps the keyboard and is answered, and the program ends or goes on as answered. A value
// a row of the designer's attribute window refuses is kept while the help window comes and goes,
// and is said as the report closes, and the end goes on to ask about the report. A concentration
// the calibration dialog refuses is not said again by the help window over the dialog. The plate
// read back holds what was stored, and nothing of the refused text.
#include "WindowSystemFixture.h"

namespace keyboard_comes_back {

// The table runs in two halves, each a test of its own: whole, it outlasts a test's bound under
// the sanitizers on a busy machine.
class RefusedValue : public KeyboardComesBack {
protected:
    void Rows(bool firstHalf);
};

TEST_P(RefusedValue, ARefusedValueNeverTrapsAWindowThatOpensAfterIt) { Rows(true); }

TEST_P(RefusedValue, ARefusedValueNeverTrapsTheOtherWindowsOfTheProgram) { Rows(false); }

void RefusedValue::Rows(bool firstHalf)
{
    // The plate's entry box refuses as the keyboard leaves it; a row of the designer's attribute
    // window refuses when its value is taken, as the report closes; the calibration dialog's
    // concentration and the reader's filter table (the entry below each list) as the keyboard
    // leaves it.
    enum class Field { EntryBox, AttributeRow, Concentration, Wavelength };
    // CloseField opens nothing: Escape gives the field's text up, a second one cancels the field's
    // dialog, and the keyboard is in the main window again. Designer and SampleList open inside
    // the main window.
    enum class Opens {
        Exit, WindowManagerClose, Term, Hup, SecondStart, OpenDialog, PasteGetsNothing, Help, NewPlate,
        Designer, SampleList, ExportData, ImportData, CloseField
    };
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
        bool maximised = false;  // the plate's window maximised before anything is typed
        const char* firstAnswer = "Return";  // how the box that the first key brought is answered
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
        // The new plate comes maximised as the plate was; the old one's box keeps its text unsaid.
        {"the plate maximised; Return said it; a new plate in front; then SIGTERM, Yes", Field::EntryBox, "Return",
         {{Opens::NewPlate, Refusal::None, ""}, {Opens::Term, Refusal::None, "y"}}, true, true},
        // The file dialogs of the value exchange: in data entry they open at once, the refusal
        // said neither before nor over them. Import data opens the box again on the well's value.
        {"Return said it, Escape answered it; File > Export data..., cancelled; File > Import data..., cancelled; then "
         "File > Exit, Yes",
         Field::EntryBox, "Return",
         {{Opens::ExportData, Refusal::None, "Escape"}, {Opens::ImportData, Refusal::None, "Escape"}, {Opens::Exit, Refusal::None, "y"}},
         true, false, "Escape"},
        // Another view of the plate in its window, and the help window over it.
        {"Return said it, Space on OK answered it; Windows > Sample list; F1, Escape; then SIGTERM, Yes", Field::EntryBox,
         "Return",
         {{Opens::SampleList, Refusal::None, ""}, {Opens::Help, Refusal::None, "Escape"}, {Opens::Term, Refusal::None, "y"}},
         true, false, "space"},
        // The designer opens from a plate that is not in data entry: the new one.
        {"Return said it; a new plate, then a new report in the designer; then SIGTERM, Yes", Field::EntryBox, "Return",
         {{Opens::NewPlate, Refusal::None, ""}, {Opens::Designer, Refusal::None, ""}, {Opens::Term, Refusal::None, "y"}},
         true},
        // The new report is asked about; No, and the plate, unchanged, is not.
        {"the attribute window's width: SIGTERM, No", Field::AttributeRow, nullptr, {{Opens::Term, Refusal::Before, "n"}}, false},
        {"the attribute window's width: SIGHUP, No", Field::AttributeRow, nullptr, {{Opens::Hup, Refusal::Before, "n"}}, false},
        // The help window is the program's own: the row keeps what was typed while it stands.
        {"the attribute window's width: F1, Escape; then SIGTERM, No", Field::AttributeRow, nullptr,
         {{Opens::Help, Refusal::None, "Escape"}, {Opens::Term, Refusal::Before, "n"}}, false},
        {"the calibration's concentration: Return said it; F1, Escape, F1 again; closed; then SIGTERM, Yes",
         Field::Concentration, "Return",
         {{Opens::Help, Refusal::None, "Escape"}, {Opens::Help, Refusal::None, "Escape"}, {Opens::CloseField, Refusal::None, ""},
          {Opens::Term, Refusal::None, "y"}},
         true},
        {"the filter table's wavelength: Return said it; F1, Escape; closed; then SIGTERM, Yes", Field::Wavelength, "Return",
         {{Opens::Help, Refusal::None, "Escape"}, {Opens::CloseField, Refusal::None, ""}, {Opens::Term, Refusal::None, "y"}},
         true},
    };
    const auto fileBytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string original;
    // A row that fails leaves the program as it stood; the next row starts its own.
    const auto journey = [&](const Row& row) {
        if (!original.empty()) std::ofstream(Data("Demo.plt"), std::ios::binary) << original;
        // The window that has the keyboard between the windows the stages open: the field's own.
        std::string home;
        if (row.field != Field::AttributeRow) {
            // The filter table is the reader's: a reader of the test's own.
            if (row.field == Field::Wavelength) OwnReader();
            ASSERT_TRUE(StartProgram({"Demo.plt"}));
            home = main_;
            if (original.empty()) original = fileBytes(Data("Demo.plt"));
            ASSERT_FALSE(original.empty());
            ASSERT_EQ(original.find("DT96 0.5;"), std::string::npos);
            // A double click on the plate window's title bar, at the top left of the main
            // window's inside, maximises it.
            if (row.maximised) {
                const Place at = Where(main_);
                X({"mousemove", std::to_string(at.x + 250), std::to_string(at.y + 61), "click", "--repeat", "2", "--delay",
                   "80", "1"});
                ASSERT_TRUE(Within(10000, [&] { return X({"getwindowname", main_}).find(" - [") != std::string::npos; }))
                    << "the plate's window was not maximised";
            }
        }
        if (row.field == Field::EntryBox) {
            // 0.5 into the first well, then "7 x" typed into the next.
            ASSERT_NO_FATAL_FAILURE(FirstWellThenTyped("7 x"));
        } else if (row.field == Field::Concentration) {
            ASSERT_NO_FATAL_FAILURE(FirstWellThenTyped(""));
            Keys({"alt+d", "b"});
            home = WaitForWindow("^Calibration$", 20000);
            ASSERT_FALSE(home.empty()) << "Definition > Calibration showed no dialog; shown:" << ShownTitles();
            // The entry below the list of concentrations, its first one's.
            ClickAt(home, 0.17, 0.917);
            Keys({"ctrl+a"});
            X({"type", "--delay", "20", "u"});
        } else if (row.field == Field::Wavelength) {
            // The first well's value, then data entry ended (the box left, then the plate), so
            // that Definition > Photometer, the menu's last item, opens the filter table.
            ASSERT_NO_FATAL_FAILURE(FirstWellThenTyped(""));
            Keys({"Escape"});
            ASSERT_NO_FATAL_FAILURE(HandledSoFar());
            Keys({"Escape"});
            ASSERT_NO_FATAL_FAILURE(HandledSoFar());
            Keys({"alt+d", "Up", "Return"});
            home = WaitForWindow("^Setup - ", 20000);
            ASSERT_FALSE(home.empty()) << "Definition > Photometer showed no filter table; shown:" << ShownTitles();
            // The entry below the list of filters, its first one's.
            ClickAt(home, 0.42, 0.785);
            Keys({"ctrl+a"});
            X({"type", "--delay", "20", "u"});
        } else {
            std::string attributes;
            ASSERT_NO_FATAL_FAILURE(TextBoxWithAttributes(attributes));
            // The text box's Width, the seventh row, typed over.
            ClickAt(attributes, 0.47, 0.6);
            Keys({"ctrl+a"});
            X({"type", "--delay", "20", "abc"});
            home = attributes;
        }
        if (row.first) {
            ASSERT_TRUE(BoxAfterAnswered({row.first}, row.firstAnswer)) << row.first << " refused nothing; shown:" << ShownTitles();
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
                if (row.maximised) {
                    EXPECT_EQ(X({"getwindowname", main_}), "Vyn32 - [Plate1]") << "the new plate is not shown maximised";
                }
                continue;
            }
            // Windows that take the keyboard inside the main window: the designer of a new report
            // (Definition > Reports ..., New, OK in its sections dialog), the plate's sample list.
            case Opens::Designer:
            case Opens::SampleList:
                if (stage.opens == Opens::Designer) {
                    ASSERT_NO_FATAL_FAILURE(NewReport());
                } else {
                    Keys({"alt+w", "Down", "Return"});
                }
                ASSERT_NO_FATAL_FAILURE(HandledSoFar());
                ASSERT_EQ(Shown(), before) << "a window came with it; shown:" << ShownTitles();
                ASSERT_TRUE(HasKeyboard(main_)) << "the main window has not got the keyboard";
                continue;
            case Opens::CloseField:
                Keys({"Escape"});
                Keys({"Escape"});
                ASSERT_TRUE(Gone(home)) << "Escape left the field's dialog open; shown:" << ShownTitles();
                home = main_;
                ASSERT_TRUE(HasKeyboard(main_)) << "the main window has not got the keyboard back; shown:" << ShownTitles();
                continue;
            // Export data is the first of the File menu's items with "x", Import data the one above.
            case Opens::ExportData: Keys({"alt+f", "x", "Return"}); break;
            case Opens::ImportData: Keys({"alt+f", "x", "Up", "Return"}); break;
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
            ASSERT_TRUE(HasKeyboard(home)) << "the field's window has not got the keyboard back; shown:" << ShownTitles();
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
    // The first half: the plate's entry box under the end's questions and the first windows.
    constexpr std::size_t kFirstHalf = 11;
    const std::size_t from = firstHalf ? 0 : kFirstHalf;
    const std::size_t to = firstHalf ? kFirstHalf : std::size(rows);
    for (std::size_t i = from; i < to; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.what);
        if (!UnderWindowManager() && row.stages.front().opens == Opens::WindowManagerClose) continue;
        journey(row);
        StopOwner();
        StopProgram();
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSystem, RefusedValue, ::testing::Values("bare", "openbox"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace keyboard_comes_back
