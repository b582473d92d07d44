// Real-number fields typed as a user types them, under either decimal character: each reads the
// whole text or refuses it with its own message. "2,5" under the decimal point was read as 2 and
// "2,5x" as 2.5, without a word; a text with blanks around a number, an exponent and the empty text
// keep their meaning (the empty text is the field's "not given": 0 for K0, 1 for K1, a missing
// entry elsewhere).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ListRowInput.h"
#include "ShownDemo.h"
#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "app/QChView.h"
#include "app/QSmpDlg.h"
#include "calibration_dialogs/InvCalDlg.h"
#include "calibration_dialogs/QCalDlg.h"
#include "evaluator/NoValue.h"
#include "method_editors/QAllPsh.h"
#include "method_editors/QPageCurveFit.h"
#include "method_editors/QWizzAll.h"
#include "plate/Profile.h"
#include "plate/QNSample.h"
#include "plate/QPlate.h"
#include "platform/gui/ControlButton.h"
#include "platform/gui/ControlEdit.h"
#include "platform/gui/PropertySheet.h"
#include "platform/gui/testing/FieldInput.h"
#include "platform/gui/testing/ShownScreen.h"
#include "platform/gui/testing/UserInput.h"
#include "platform/core/Utf8Text.h"
#include "views/QLView.h"
#include "views/QPView.h"

using namespace vyn;

namespace numbers_read_whole {

// A text and what a field reads from it: a number, the field's empty meaning, or a refusal.
enum Kind { kTaken, kEmpty, kRefused };
struct Text {
    const char* text;
    Kind kind;
    double value = 0;  // for kTaken
};

// A number with more far behind it, past the first 30, 63 or 159 characters that the fields
// read once: the whole text counts, however long.
const std::string kFarPoint = "2.5" + std::string(160, ' ') + "x", kFarComma = "2,5" + std::string(160, ' ') + "x";

const std::vector<Text> kUnderPoint = {
    {"2,5", kRefused}, {"2,5x", kRefused}, {"12abc", kRefused}, {" 2 ", kTaken, 2},
    {"1e3", kTaken, 1000}, {"", kEmpty}, {"2.5", kTaken, 2.5}, {kFarPoint.c_str(), kRefused},
};
const std::vector<Text> kUnderComma = {
    {"2.5", kTaken, 2.5}, {"2,5x", kRefused}, {"1,234.5", kRefused}, {" 2 ", kTaken, 2},
    {"1e3", kTaken, 1000}, {"", kEmpty}, {"2,5", kTaken, 2.5}, {kFarComma.c_str(), kRefused},
};

// Over the whole double range: typed, each is read whole; and shown again in its field and left as
// it is shown, each stays the very double it was (a text "\x01" + number: typed, then opened again
// and confirmed untouched). Shown with 15 digits, the largest double was refused and a 17-digit
// value came back changed in its last digits.
const std::vector<Text> kWholeRange = {
    {"1.7976931348623157e308", kTaken, 1.7976931348623157e308},
    {"-1.7976931348623157e308", kTaken, -1.7976931348623157e308},
    {"0.30000000000000004", kTaken, 0.30000000000000004},
    {"2147483.648", kTaken, 2147483.648},
    {"1e-300", kTaken, 1e-300},
    {"4.9e-324", kTaken, 4.9e-324},
    {"-0", kTaken, -0.0},
    {"\x01" "1.7976931348623157e308", kTaken, 1.7976931348623157e308},
    {"\x01" "-1.7976931348623157e308", kTaken, -1.7976931348623157e308},
    {"\x01" "0.30000000000000004", kTaken, 0.30000000000000004},
    {"\x01" "2147483.648", kTaken, 2147483.648},
    {"\x01" "1e-300", kTaken, 1e-300},
    {"\x01" "4.9e-324", kTaken, 4.9e-324},
    {"\x01" "-0", kTaken, -0.0},
};

// The number of a text that is typed and then confirmed again as shown, else empty.
std::string TypedThenLeft(const std::string& text)
{
    return !text.empty() && text[0] == '\x01' ? text.substr(1) : std::string();
}

void Press(TDialog& d, int id) { EXPECT_TRUE(ClickDlgItem(d, id)) << "control " << id; }

// F2 on the first entry of the focused list, the text typed over it, Enter; a refused text's
// message is answered, and the text, which stays in the edit with the keyboard, is given up with Esc.
void TypeIntoFirstEntry(TTestHook& hook, const std::string& text, bool refused)
{
    if (const std::string typed = TypedThenLeft(text); !typed.empty()) {
        TypeIntoFirstEntry(hook, typed, false);
        // Opened again and confirmed without a key typed.
        PressKeys(VK_HOME);
        PressKeys(VK_F2);
        PressKeys(VK_RETURN);
        TTestHook::ProcessEvents();
        return;
    }
    PressKeys(VK_HOME);
    PressKeys(VK_F2);
    TypeOver(text);
    if (refused) hook.AnswerMessageBox(IDOK);
    PressKeys(VK_RETURN);
    TTestHook::ProcessEvents();
    if (!refused) return;
    auto* edit = dynamic_cast<TEdit*>(TWindow::GetFocus());
    EXPECT_TRUE(edit && edit->GetWindowText() == text) << "what was typed is not in the edit that has the keyboard";
    PressKeys(VK_ESCAPE);
    TTestHook::ProcessEvents();
}

void Tick(TDialog& d, int box)
{
    if (dynamic_cast<TCheckBox&>(*d.GetDlgItem(box)).GetCheck() != TCheckBox::BF_CHECKED) Press(d, box);
}

// A field: it is given a text (refused: its message is answered, and the field must have the
// focus again), and answers the value the program kept (NoValue for a missing entry).
struct Field {
    const char* name;
    double empty;  // the value kept for the empty text
    std::function<double(ShownDemo&, const std::string&, bool refused)> enter;
    const char* messageTail = "";
};

// A coefficient's box ticked on the page, the text typed into its edit and OK of the dialog
// pressed; refused, the dialog stays with the focus back in the edit, and is cancelled.
void FixTypeAndOk(ShownDemo& demo, TDialog& dialog, TDialog& page, int box, int edit, const std::string& text,
                  bool refused)
{
    Tick(page, box);
    TWindow& field = *page.GetDlgItem(edit);
    EXPECT_TRUE(TypeIntoField(field, text));
    if (refused) demo.hook.AnswerMessageBox(IDOK);
    Press(dialog, IDOK);
    if (!refused) return;
    EXPECT_TRUE(dialog.IsWindowVisible()) << "the dialog stays open";
    EXPECT_EQ(TWindow::GetFocus(), &field) << "the focus is back in the field";
    Press(dialog, IDCANCEL);
}

// The curve-fit dialog (Definition > Calibration...): K0 fixed and typed, then OK.
double CalibrationK0(ShownDemo& demo, const std::string& text, bool refused)
{
    const std::string typed = TypedThenLeft(text);
    if (!typed.empty()) {
        CalibrationK0(demo, typed, false);
        demo.hook.AnswerDialog(QCalDlg::kResId, 0, [&](TDialog& d) {
            TTestHook::ProcessEvents();
            Press(d, IDOK);
        });
    } else {
        demo.hook.AnswerDialog(QCalDlg::kResId, 0, [&](TDialog& d) {
            TTestHook::ProcessEvents();
            FixTypeAndOk(demo, d, d, QCalDlg::kFixK0, QCalDlg::kK0, text, refused);
        });
    }
    EXPECT_TRUE(ClickMenuItem(demo.Main(), "Definition", "Calibration..."));
    return demo.doc->GetPlate().calibr.K0;
}

// The curve-fit dialog's first concentration.
double CalibrationConcentration(ShownDemo& demo, const std::string& text, bool refused)
{
    double kept = 0;
    demo.hook.AnswerDialog(QCalDlg::kResId, 0, [&](TDialog& d) {
        TTestHook::ProcessEvents();
        Press(d, QCalDlg::kList);
        TypeIntoFirstEntry(demo.hook, "7", false);
        TypeIntoFirstEntry(demo.hook, text, refused);
        kept = static_cast<QCalDlg&>(d).concentrations.at(0);
        Press(d, IDCANCEL);
    });
    EXPECT_TRUE(ClickMenuItem(demo.Main(), "Definition", "Calibration..."));
    return kept;
}

// The method sheet's curve-fit page (Definition > Advanced calculations...): K1 fixed and typed,
// then OK.
double SheetK1(ShownDemo& demo, const std::string& text, bool refused)
{
    gMethodSheetPage = QAllPsh::pgCurveFit;
    const std::string typed = TypedThenLeft(text);
    if (!typed.empty()) SheetK1(demo, typed, false);
    gMethodSheetPage = QAllPsh::pgCurveFit;
    demo.hook.AnswerDialog(QAllPsh::kResId, 0, [&](TDialog& d) {
        auto& sheet = dynamic_cast<QAllPsh&>(d);
        TTestHook::ProcessEvents();
        if (!typed.empty()) Press(sheet, IDOK);
        else FixTypeAndOk(demo, sheet, *sheet.GetActivePage(), QPageCurveFit::kFixK1, QPageCurveFit::kK1, text, refused);
    });
    EXPECT_TRUE(ClickMenuItem(demo.Main(), "Definition", "Advanced calculations..."));
    return demo.doc->GetPlate().calibr.K1;
}

// The method sheet's first dilution (the list starts empty: the text is appended).
double SheetDilution(ShownDemo& demo, const std::string& text, bool refused)
{
    gMethodSheetPage = QAllPsh::pgCurveFit;
    double kept = 0;
    demo.hook.AnswerDialog(QAllPsh::kResId, 0, [&](TDialog& d) {
        auto& sheet = dynamic_cast<QAllPsh&>(d);
        TTestHook::ProcessEvents();
        Press(*sheet.GetActivePage(), QPageCurveFit::kDilList);
        TypeIntoFirstEntry(demo.hook, "7", false);
        TypeIntoFirstEntry(demo.hook, text, refused);
        kept = sheet.dilutions.empty() ? NoValue : sheet.dilutions[0];
        Press(sheet, IDCANCEL);
    });
    EXPECT_TRUE(ClickMenuItem(demo.Main(), "Definition", "Advanced calculations..."));
    return kept;
}

// The method wizard's curve-fit page (Definition > Calculations...): K0 fixed, 7 typed and the
// page left with Next, back again, the text typed and Next.
double WizardK0(ShownDemo& demo, const std::string& text, bool refused)
{
    double kept = 0;
    demo.hook.AnswerDialog(QWizzAll::kSheetResId, IDCANCEL, [&](TDialog& d) {
        TTestHook::ProcessEvents();
        auto& wizard = dynamic_cast<QWizzAll&>(d);
        for (int i = 0; i < 8 && wizard.GetActiveIndex() != QWizzAll::kCurveFitPage; ++i)
            Press(wizard, TPropertySheet::ID_PSBACK);
        ASSERT_EQ(wizard.GetActiveIndex(), QWizzAll::kCurveFitPage);
        TDialog& page = *wizard.GetActivePage();
        Tick(page, 409);
        TWindow& k0 = *page.GetDlgItem(411);
        const std::string left = TypedThenLeft(text);
        const std::string last = left.empty() ? text : left;
        for (const std::string& typed : {std::string("7"), last}) {
            const bool refuse = refused && typed == last;
            EXPECT_TRUE(TypeIntoField(k0, typed));
            if (refuse) demo.hook.AnswerMessageBox(IDOK);
            Press(wizard, TPropertySheet::ID_PSNEXT);
            if (refuse) {
                EXPECT_EQ(wizard.GetActiveIndex(), QWizzAll::kCurveFitPage) << "the page stays";
                EXPECT_EQ(TWindow::GetFocus(), &k0) << "the focus is back in the field";
                break;
            }
            EXPECT_NE(wizard.GetActiveIndex(), QWizzAll::kCurveFitPage) << "the page is left";
            if (typed == last) break;
            Press(wizard, TPropertySheet::ID_PSBACK);
        }
        if (!left.empty()) {
            // Back on the page, and on without a key typed.
            Press(wizard, TPropertySheet::ID_PSBACK);
            ASSERT_EQ(wizard.GetActiveIndex(), QWizzAll::kCurveFitPage);
            Press(wizard, TPropertySheet::ID_PSNEXT);
            EXPECT_NE(wizard.GetActiveIndex(), QWizzAll::kCurveFitPage) << "the page is left";
        }
        kept = wizard.st.K0;
    });
    EXPECT_TRUE(ChooseMenuItem(demo.Main(), 2216));
    return kept;
}

// A quantitative sample's own first dilution (Definition > Sample..., its own definition).
double SampleDilution(ShownDemo& demo, const std::string& text, bool refused)
{
    int quant = -1;
    for (int i = 0; i < demo.doc->GetPlate().sampleCount && quant < 0; ++i)
        if (dynamic_cast<QNSample*>(demo.doc->GetPlate().GetSample(i))) quant = i;
    EXPECT_TRUE(ChooseMenuItem(demo.Main(), CM_SHOWLIST));
    TTestHook::ProcessEvents();
    auto* list = dynamic_cast<QLView*>(gActiveView);
    if (!list || quant < 0 || !ClickListRow(*list, quant)) return -1;
    double kept = 0;
    demo.hook.AnswerDialog(QSmpDlg::kQuantitativeId, 0, [&](TDialog& d) {
        TTestHook::ProcessEvents();
        Press(d, 103);  // its own definition
        Press(d, 603);
        TypeIntoFirstEntry(demo.hook, "7", false);
        TypeIntoFirstEntry(demo.hook, text, refused);
        kept = static_cast<QSmpDlg&>(d).Dilutions.at(0);
        Press(d, IDCANCEL);
    });
    EXPECT_TRUE(ClickMenuItem(demo.Main(), "Definition", "Sample..."));
    return kept;
}

// The plate's data entry (Tools > Data simulation), well A1.
double DataEntry(ShownDemo& demo, const std::string& text, bool refused)
{
    auto* view = dynamic_cast<QPView*>(gActiveView);
    if (!view || view->Mode != pmDataEntry) {
        demo.hook.AnswerDialog(QChView::kResId, IDOK, [](TDialog& d) {
            if (TWindow* measured = d.GetDlgItem(QChView::IDC_MEASURED)) ClickReaches(*measured);
        });
        EXPECT_TRUE(ClickMenuItem(demo.Main(), "Tools", "Data simulation"));
        TTestHook::ProcessEvents();
        view = dynamic_cast<QPView*>(gActiveView);
        if (!view) return -1;
    }
    const TRect a1 = view->CellRect(0, 0);
    ClickAt(ScreenPoint(*view, (a1.left + a1.right) / 2, (a1.top + a1.bottom) / 2));
    TTestHook::ProcessEvents();
    TypeIntoFirstEntry(demo.hook, text, refused);
    const QWellRecord& w = demo.doc->GetPlate().wells[0];
    return view->EntryLayer == plMeasured ? w.measured : w.data;
}

std::vector<Field> Fields()
{
    // The data entry first: it needs the plate view that opens with the plate.
    return {
        {"data entry", NoValue, DataEntry, " The well keeps its value."},
        {"curve-fit dialog K0", 0.0, CalibrationK0},
        {"curve-fit dialog concentration", NoValue, CalibrationConcentration},
        {"method sheet K1", 1.0, SheetK1},
        {"method sheet dilution", NoValue, SheetDilution},
        {"sample dilution", NoValue, SampleDilution},
        {"wizard K0", 0.0, WizardK0},
    };
}

void EveryFieldReadsWholeOrRefuses(ShownDemo& demo, const std::vector<Text>& texts)
{
    ASSERT_NE(demo.doc, nullptr);
    std::vector<std::string> expected;
    for (const Field& f : Fields()) {
        for (const Text& t : texts) {
            SCOPED_TRACE(std::string(f.name) + " \"" + FittingText(t.text, ByteLimit(40)) + "\"");
            // The series fields type 7 first themselves, as their dialogs are cancelled.
            const double before = f.enter(demo, "7", false);
            ASSERT_EQ(before, 7.0) << "the field takes a plain number";
            const double kept = f.enter(demo, t.text, t.kind == kRefused);
            if (t.kind == kRefused) {
                // A refused text is named by its first 40 bytes.
                const std::string named = FittingText(t.text, ByteLimit(40));
                expected.push_back("\"" + named + "\" is not a number." + f.messageTail);
                EXPECT_EQ(kept, 7.0) << "the field keeps its value";
            } else {
                const double want = t.kind == kEmpty ? f.empty : t.value;
                EXPECT_EQ(kept, want);
                EXPECT_EQ(std::signbit(kept), std::signbit(want)) << "-0 keeps its sign";
            }
            EXPECT_EQ(demo.hook.MessageTexts(), expected) << "one message for each refused text, no other";
        }
    }
    EXPECT_EQ(demo.hook.UnansweredBoxes(), 0);
}

// The inverse calculation converts while the user types: a text not read whole converts to
// nothing, as an empty one does; the others convert as the number they are.
void InverseCalculationReadsWhole(ShownDemo& demo, const std::vector<Text>& texts, char decimal)
{
    std::vector<std::string> wrong;
    ASSERT_TRUE(ClickMenuItem(demo.Main(), "Windows", "Calibration curve"));
    TTestHook::ProcessEvents();
    demo.hook.AnswerDialog(InvCalDlg::kResId, 0, [&](TDialog& d) {
        TTestHook::ProcessEvents();
        auto concentration = [&](const std::string& signal) {
            EXPECT_TRUE(TypeIntoField(*d.GetDlgItem(InvCalDlg::kYEdit), signal));
            TTestHook::ProcessEvents();
            return d.GetDlgItemText(InvCalDlg::kXEdit);
        };
        const std::string point(1, decimal);
        EXPECT_EQ(concentration("0" + point + "2"), "40") << "a signal in the range gives its concentration";
        for (const Text& t : texts) {
            // What the number typed plainly gives.
            std::string want;
            if (t.kind == kTaken) want = concentration(t.value == 2.5 ? "2" + point + "5" : std::to_string(int(t.value)));
            const std::string got = concentration(t.text);
            if (got != want) wrong.push_back(std::string(t.text) + " -> " + got);
        }
        // The signal cut at the other decimal character was 0, below the range.
        const std::string cut = concentration(decimal == '.' ? "0,2" : "0,2.5");
        if (!cut.empty()) wrong.push_back("cut -> " + cut);
        Press(d, IDCANCEL);
    });
    ASSERT_TRUE(ClickMenuItem(demo.Main(), "Tools", "Inverse calculate..."));
    EXPECT_EQ(wrong, std::vector<std::string>{});
    EXPECT_EQ(demo.hook.MessageTexts(), std::vector<std::string>{}) << "no message while typing";
}

void Comma() { ProfileWriteInt(kAppSection, "comma", 1); }

TEST(NumbersReadWhole, EveryRealNumberFieldUnderTheDecimalPoint)
{
    ShownDemo demo;
    EveryFieldReadsWholeOrRefuses(demo, kUnderPoint);
}

TEST(NumbersReadWhole, EveryRealNumberFieldKeepsTheWholeDoubleRange)
{
    ShownDemo demo;
    EveryFieldReadsWholeOrRefuses(demo, kWholeRange);
}

// On the demo's own curve: the field table fixes K0.
TEST(NumbersReadWhole, InverseCalculationConvertsOnlyWholeNumbers)
{
    {
        ShownDemo demo;
        ASSERT_NE(demo.doc, nullptr);
        InverseCalculationReadsWhole(demo, kUnderPoint, '.');
    }
    ShownDemo demo(Comma);
    ASSERT_NE(demo.doc, nullptr);
    InverseCalculationReadsWhole(demo, kUnderComma, ',');
}

TEST(NumbersReadWhole, EveryRealNumberFieldUnderTheDecimalComma)
{
    ShownDemo demo(Comma);
    EveryFieldReadsWholeOrRefuses(demo, kUnderComma);
}

}  // namespace numbers_read_whole
