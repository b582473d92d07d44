// Numbers in files another program or another workstation wrote, read through the commands a user
// chooses: every field's number is read whole or the whole text is refused, never its first
// digits. A workstation set to the decimal comma exports 0,25, and the same file imported under the
// decimal point gave 0 without a word; "1,234.5" gave 1 or 1,234 and "2.5x" gave 2.5, in an import,
// a subtraction, a plate file or a method of the library alike. A refusal says so with the
// command's own message and changes nothing; a field without a number stays a missing value.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ShownDemo.h"
#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "app/QChView.h"
#include "app/QSelMet.h"
#include "document/MethodPaths.h"
#include "document/QDoc.h"
#include "evaluator/NoValue.h"
#include "evaluator/NumFormat.h"
#include "plate/Profile.h"
#include "plate/QPlate.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/FileDialog.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/UserInput.h"
#include "views/QPView.h"
#include "views/ViewCommands.h"

using namespace vyn;

namespace numbers_from_files {

constexpr double kRefused = -12345;
constexpr int kCannotReadData = 1653, kWrongItem = 3103, kUnexpectedStructure = 3102;
constexpr unsigned kMeasuredLayer = 2486;

// A field as another program wrote it, the decimal character it is read under, and the value a
// reader takes from it: kRefused, NoValue (no number) or the number. A field of a text in
// fixed-width fields of 7 characters stands as the file holds it, 7 characters long. A paste,
// which replaces every value of the plate, refuses a field that holds a word.
struct Case {
    const char* field;
    char decimal;
    double value;
    bool fixed = false;
    bool word = false;
    // What a plate or method file says when it refuses the field, if not "Wrong item description.".
    int fileMessage = 0;
    // How each row of the text ends, as the program that wrote it ends them; and whether the
    // case is about the text exchange alone (a spreadsheet's quotes, its row ends), which the
    // plate and method files, with their own quoting, do not share.
    const char* rowEnd = "\r\n";
    bool exchangeOnly = false;
};

// A number whose last digits stand past the 7999 characters of a line that the readers take.
const std::string kBeyondTheLine = "1" + std::string(8100, ' ') + "2.5";

const std::vector<Case> kCases = {
    {"0,25", '.', kRefused}, {"1,234.5", '.', kRefused}, {"2.5x", '.', kRefused}, {" 2 ", '.', 2},
    {"", '.', NoValue},      {"1.5", '.', 1.5},          {"0.25", ',', 0.25},     {"1,234.5", ',', kRefused},
    {"2.5x", ',', kRefused}, {"0,25", ',', 0.25},
    {kBeyondTheLine.c_str(), '.', kRefused, false, false, kUnexpectedStructure},
    // A missing value marked with a dash, in UTF-8 or (a micro sign) in the Windows code page: one
    // field of 7 characters, however many bytes, and the fields behind it stand where they stood.
    {"      \xE2\x80\x94", '.', NoValue, true, true}, {"     \xB5g", '.', NoValue, true, true},
    {"   0,25", '.', kRefused, true}, {"   2.5x", '.', kRefused, true}, {"    1.5", '.', 1.5, true},
    // A spreadsheet quotes its numbers: each reader of a text takes the number between the quotes.
    {"\"0.25\"", '.', 0.25, false, false, 0, "\r\n", true},
    {" \"1.5\" ", '.', 1.5, false, false, 0, "\r\n", true},
    {"\"0,25\"", ',', 0.25, false, false, 0, "\r\n", true},
    {"\"2.5x\"", '.', kRefused, false, false, 0, "\r\n", true},
    {"\"\"", '.', NoValue, false, false, 0, "\r\n", true},
    {" \"0.75\"", '.', 0.75, true, false, 0, "\r\n", true},
    // The largest double reads back as itself; its 15-digit text lies past the double range and is
    // refused, never taken for a missing value.
    {"1.7976931348623157e308", '.', 1.7976931348623157e308},
    {"1,7976931348623157e+308", ',', 1.7976931348623157e308},
    {"1.79769313486232e+308", '.', kRefused},
    {"-1e999", ',', kRefused},
    // Over the whole double range: each value reads back as itself, and a subtraction too large to
    // count in thousandths is refused rather than leaving the well empty.
    {"-1.7976931348623157e308", '.', -1.7976931348623157e308},
    {"0.30000000000000004", '.', 0.30000000000000004},
    {"2147483.648", '.', 2147483.648},
    {"-2147483.649", ',', -2147483.649},
    {"9007199254740.993", '.', 9007199254740.993},
    {"1e-300", '.', 1e-300},
    {"4.9e-324", '.', 4.9e-324},
    // A fixed-width field of stars is a value that was too wide for it: never an empty well.
    {"*******", '.', kRefused, true},
    // Rows as other programs end them: a separator after the last field, LF alone, a last row
    // without a line end; a whole plate however its rows end. Two separators after the last field
    // are a thirteenth field: the import reads the twelve it takes, a paste refuses the text.
    {"1.5", '.', 1.5, false, false, 0, "\t\r\n", true},
    {"\"1.5\"", '.', 1.5, false, false, 0, "\t\n", true},
    {"1,5", ',', 1.5, false, false, 0, "\t", true},
    {"1.5", '.', 1.5, false, true, 0, "\t\t\r\n", true},
};

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A whole plate as an export of another workstation: the field in one well, 1 in every other;
// separated by tabulators, or in fixed fields of 7 characters; each row ended with rowEnd but
// the last, whose line end a text may lack (rowEnd without its line end).
std::string PlateText(const std::string& field, int well, bool fixed = false, const std::string& rowEnd = "\r\n")
{
    std::string text;
    for (int i = 0; i < 96; ++i) {
        text += i == well ? field : fixed ? std::string("      1") : std::string("1");
        text += i % 12 == 11 ? (i < 95 && rowEnd.find('\n') == std::string::npos ? rowEnd + "\r\n" : rowEnd)
                             : fixed ? "" : "\t";
    }
    return text;
}

void Comma() { ProfileWriteInt(kAppSection, "comma", 1); }
// Options > Data exchange: plate values in fixed-width fields of 7 characters.
void FixedFields()
{
    ProfileWriteInt(kAppSection, "cell_fix_fields", 1);
    ProfileWriteInt(kAppSection, "cell_val_len", 7);
}

// How many wells but one hold something other than v, measured or (data) data values.
int OthersNot(const QPlate& plate, int well, double v, bool data)
{
    int n = 0;
    for (std::size_t i = 0; i < plate.wells.size(); ++i)
        if (static_cast<int>(i) != well && (data ? plate.wells[i].data : plate.wells[i].measured) != v) ++n;
    return n;
}

struct Journey : ShownDemo {
    explicit Journey(void (*prepare)()) : ShownDemo(prepare) {}

    // Each well's measured and data value, to tell a refusal that changed nothing.
    std::vector<std::pair<double, double>> Wells() const
    {
        std::vector<std::pair<double, double>> v;
        for (const QWellRecord& w : doc->GetPlate().wells) v.emplace_back(w.measured, w.data);
        return v;
    }
    // A command of the menu bar whose file dialog is answered with file; with both kinds of values
    // shown an import asks which it takes, and the measured ones are the plate's own.
    void ChooseWithFile(unsigned id, const std::string& file)
    {
        if (id == cmImportData)
            hook.AnswerDialog(QChView::kResId, IDOK, [](TDialog& d) {
                if (TWindow* measured = d.GetDlgItem(QChView::IDC_MEASURED)) ClickReaches(*measured);
            });
        SetFileDialogAnswer([file](bool, const std::string&) { return file; });
        EXPECT_TRUE(ChooseMenuItem(Main(), id)) << id;
        SetFileDialogAnswer(nullptr);
        TTestHook::ProcessEvents();
    }
    // Runs step; when the case is refused, its message is expected and answered. Answers
    // whether the step was refused with exactly that message. New measured values over
    // transformed values pasted by the case before ask first whether the layer is to be
    // computed from them (question 1663): Yes.
    bool Step(bool refused, int message, const std::function<void()>& step, bool asksFirst = false)
    {
        const std::size_t shown = hook.MessageTexts().size();
        if (asksFirst) hook.AnswerMessageBox(IDYES);
        if (refused) hook.AnswerMessageBox(IDOK);
        step();
        const std::vector<std::string> texts = hook.MessageTexts();
        std::vector<std::string> added(texts.begin() + static_cast<std::ptrdiff_t>(shown), texts.end());
        if (asksFirst) {
            EXPECT_FALSE(added.empty()) << "asked about the transformed values";
            if (!added.empty()) {
                EXPECT_EQ(added.front(), GetResString(1663));
                added.erase(added.begin());
            }
        }
        if (!refused) {
            EXPECT_TRUE(added.empty()) << "no message: " << (added.empty() ? "" : added.front());
            return false;
        }
        EXPECT_EQ(added, std::vector<std::string>{GetResString(message)});
        return added.size() == 1;
    }
    // The document the user sees now, and File > Close of it when it is not the demo.
    QDoc* Current() { return dynamic_cast<QDoc*>(gCurrentDoc); }
    void CloseOther()
    {
        if (Current() && Current() != doc) {
            EXPECT_TRUE(ChooseMenuItem(Main(), CM_FILECLOSE));
        }
        TTestHook::ProcessEvents();
    }
};

std::string Show(double v)
{
    return v == kRefused ? "refused" : v == NoValue ? "no value" : std::to_string(v);
}

TEST(NumbersFromFiles, EveryReaderTakesTheWholeNumberOrRefusesTheText)
{
    const struct {
        char decimal;
        bool fixed;
    } workstations[] = {{'.', false}, {',', false}, {'.', true}};
    for (const auto [decimal, fixed] : workstations) {
        Journey j(fixed ? &FixedFields : decimal == ',' ? &Comma : nullptr);
        ASSERT_NE(j.doc, nullptr);
        ASSERT_EQ(gDecimalChar, decimal);
        const std::string dir = j.shell.env.data;
        // The measured values shown beside the transformed ones: an import asks which it takes.
        ASSERT_TRUE(ChooseMenuItem(j.Main(), kMeasuredLayer));
        for (std::size_t k = 0; k < kCases.size(); ++k) {
            const Case& c = kCases[k];
            if (c.decimal != decimal || c.fixed != fixed) continue;
            const bool refused = c.value == kRefused;
            const std::string what = "\"" + std::string(c.field).substr(0, 40) + "\" under '" + decimal + "'" + (fixed ? " in fixed fields" : "") +
                                     ", expected " + Show(c.value);
            SCOPED_TRACE(what);
            // Each case in a well of its own, empty in the demo, so that what a reader takes shows against
            // what the last case left.
            const int well = 48 + static_cast<int>(k);
            const std::string text = dir + "/values.txt";
            Write(text, PlateText(c.field, well, fixed, c.rowEnd));
            const QPlate& plate = j.doc->GetPlate();

            // File > Import data... of the measured values.
            {
                const auto before = j.Wells();
                const bool asks = !refused && plate.EnteredDataCount() != 0;
                const bool saidSo = j.Step(refused, kCannotReadData, [&] { j.ChooseWithFile(cmImportData, text); }, asks);
                if (refused) {
                    EXPECT_TRUE(saidSo);
                    EXPECT_EQ(j.Wells(), before) << "import refused: the plate as it was";
                } else {
                    if (c.value != NoValue) {
                        ASSERT_NE(before[static_cast<std::size_t>(well)].first, c.value);
                    }
                    EXPECT_EQ(plate.wells[static_cast<std::size_t>(well)].measured, c.value) << "import";
                    EXPECT_EQ(OthersNot(plate, well, 1, false), 0) << "import: every other well 1";
                }
            }
            // File > Subtract data...: the same values taken from the measured ones.
            {
                const auto before = j.Wells();
                // The subtraction counts in whole thousandths, exactly as long as a double counts them
                // (up to 2^53): a value beyond has no difference there, and the subtraction is refused
                // rather than leaving its well empty.
                const bool uncountable = !refused && c.value != NoValue && std::fabs(c.value) * 1000.0 > 9007199254740992.0;
                const bool saidSo = j.Step(refused || uncountable, kCannotReadData,
                                           [&] { j.ChooseWithFile(cmSubtractData, text); });
                if (refused || uncountable) {
                    EXPECT_TRUE(saidSo);
                    EXPECT_EQ(j.Wells(), before) << "subtraction refused: the plate as it was";
                } else {
                    EXPECT_EQ(plate.wells[static_cast<std::size_t>(well)].measured, c.value == NoValue ? NoValue : 0)
                        << "subtraction";
                    EXPECT_EQ(OthersNot(plate, well, 0, false), 0) << "subtraction: every other well 0";
                }
            }
            // The same text pasted into the plate view with Ctrl+V: the view shows the data values.
            {
                auto* view = dynamic_cast<QPView*>(gActiveView);
                ASSERT_NE(view, nullptr);
                const auto before = j.Wells();
                ASSERT_TRUE(Clipboard::SetText(PlateText(c.field, well, fixed, c.rowEnd)));
                const bool refused = c.value == kRefused || c.word;
                const bool saidSo = j.Step(refused, kCannotReadData, [&] {
                    ClickAt(ScreenPoint(*view, view->CellRect(5, 5).left + 3, view->CellRect(5, 5).top + 3));
                    PressKeys('V', MK_CONTROL);
                    TTestHook::ProcessEvents();
                });
                if (refused) {
                    EXPECT_TRUE(saidSo);
                    EXPECT_EQ(j.Wells(), before) << "paste refused: the plate as it was";
                } else {
                    if (c.value != NoValue) {
                        ASSERT_NE(before[static_cast<std::size_t>(well)].second, c.value);
                    }
                    EXPECT_EQ(plate.wells[static_cast<std::size_t>(well)].data, c.value) << "paste";
                    EXPECT_EQ(OthersNot(plate, well, 1, true), 0) << "paste: every other well 1";
                }
            }
            // The settings of the text exchange govern neither plate files nor the library.
            if (fixed || c.exchangeOnly) continue;
            // File > Open... of a plate file whose measured value of A1 is the field.
            {
                const std::string plate = dir + "/Other.plt";
                Write(plate, std::string("MNAM 'Other';'';\r\nDSEP '") + decimal + "';\r\nDM96 " + c.field +
                                 ";1;\r\nQEND\r\n");
                QDoc* const was = j.Current();
                const bool saidSo = j.Step(refused, c.fileMessage ? c.fileMessage : kWrongItem, [&] { j.ChooseWithFile(CM_FILEOPEN, plate); });
                if (refused) {
                    EXPECT_TRUE(saidSo);
                    EXPECT_EQ(j.Current(), was) << "a damaged plate file opens no plate";
                } else {
                    ASSERT_NE(j.Current(), was) << "plate file";
                    EXPECT_EQ(j.Current()->GetPlate().wells[0].measured, c.value) << "plate file";
                    j.CloseOther();
                }
            }
            // File > New plate of a method in the library whose first concentration is the field.
            {
                Write(GetMtwFilePath(), std::string("MNAM 'Other';'';\r\nDSEP '") + decimal +
                                            "';\r\nCALJ 1;0;0;0;0;0;1;" + c.field + ";80;\r\nQEND\r\n");
                j.hook.AnswerDialog(QSelMet::kSelectId, 0, [](TDialog& d) {
                    TWindow* list = d.GetDlgItem(101);
                    ASSERT_NE(list, nullptr);
                    ClickAt(ScreenPoint(*list, 20, 6));
                    TTestHook::ProcessEvents();
                    EXPECT_TRUE(ClickDlgItem(d, 108));  // "Select"
                });
                QDoc* const was = j.Current();
                const bool saidSo = j.Step(refused, c.fileMessage ? c.fileMessage : kWrongItem, [&] {
                    EXPECT_TRUE(ChooseMenuItem(j.Main(), CM_FILENEW));
                    TTestHook::ProcessEvents();
                });
                if (refused) {
                    EXPECT_TRUE(saidSo);
                    EXPECT_EQ(j.Current(), was) << "a damaged method makes no plate";
                } else {
                    ASSERT_NE(j.Current(), was) << "method";
                    ASSERT_FALSE(j.Current()->GetPlate().calibr.concentrations.empty());
                    EXPECT_EQ(j.Current()->GetPlate().calibr.concentrations[0], c.value) << "method";
                    j.CloseOther();
                }
            }
        }
    }
}

}  // namespace numbers_from_files
