// The whole-number fields whose value the program has always brought into a range (a format's
// decimals and width, the presentation's field width, the readers' shaking times, the report's
// grid): each takes a whole number beyond its range as the bound, without a word, and shows the
// bound when it is opened again; a text that is no whole number is still refused with the
// message naming the range. A number format's width of 80 was refused, though it is kept as 60.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ShownDemo.h"
#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "app/QAppDlg.h"
#include "app/QDefPres.h"
#include "app/TMyControlBar.h"
#include "method_editors/NumFormatDlg.h"
#include "method_editors/QWizzAll.h"
#include "platform/gui/ControlButton.h"
#include "platform/gui/PropertySheet.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/FieldInput.h"
#include "platform/gui/testing/ScrollInput.h"
#include "platform/gui/testing/UserInput.h"
#include "reader_dialogs/ReaderOptionsDlgs.h"
#include "reader_dialogs/ReaderUiIds.h"
#include "readers/QFoto.h"
#include "report_designer/AttrDialogs.h"
#include "report_designer/AttrControls.h"
#include "report_designer/AttrEditor.h"
#include "report_designer/AttrRows.h"
#include "report_designer/DesignerDialogs.h"
#include "report_designer/RPListDialogs.h"
#include "reports/RPObjAttr.h"

using namespace vyn;

namespace limited_fields {

// A limited field: its range, and how a text is typed into it and confirmed as the user does
// (refused: the message that follows is answered). Answers what the field shows when its dialog
// or row is opened again, and whether the dialog stayed open for the text to be mended.
struct Limited {
    std::string name;
    int low, high;
    std::function<std::string(const std::string& text, bool refused, bool& stayed)> enter;
    // The field shows no shaking (0) as an empty text.
    bool zeroShownEmpty = false;
};

void Press(TDialog& d, int id) { EXPECT_TRUE(ClickDlgItem(d, id)) << "control " << id; }

// Types into the edit of an open dialog and presses OK; a dialog that stays is cancelled.
void TypeAndOk(TTestHook& hook, TDialog& d, int edit, const std::string& text, bool refused, bool& stayed)
{
    ASSERT_TRUE(TypeIntoField(*d.GetDlgItem(edit), text));
    if (refused) hook.AnswerMessageBox(IDOK);
    Press(d, IDOK);
    stayed = !d.HasEnded() && d.IsWindow() && d.IsWindowVisible();
    if (stayed) Press(d, IDCANCEL);
}

// A field of a dialog that a menu command opens; prep are the controls clicked first (a page,
// a format that shows the decimals).
Limited MenuField(ShownDemo& demo, std::string name, unsigned command, int dialog, std::vector<int> prep, int edit,
                  int low, int high)
{
    auto enter = [&demo, command, dialog, prep, edit](const std::string& text, bool refused, bool& stayed) {
        demo.hook.AnswerDialog(dialog, 0, [&](TDialog& d) {
            TTestHook::ProcessEvents();
            for (int id : prep) Press(d, id);
            TypeAndOk(demo.hook, d, edit, text, refused, stayed);
        });
        EXPECT_TRUE(ChooseMenuItem(demo.Main(), command));
        std::string shown;
        demo.hook.AnswerDialog(dialog, IDCANCEL, [&](TDialog& d) {
            TTestHook::ProcessEvents();
            for (int id : prep) Press(d, id);
            shown = d.GetDlgItemText(edit);
        });
        EXPECT_TRUE(ChooseMenuItem(demo.Main(), command));
        return shown;
    };
    return {std::move(name), low, high, enter};
}

// A field of the method wizard's number-format dialog, opened with ">>" beside "Absorbance" on
// the wizard's composition page (Definition > Calculations...); the wizard is cancelled after.
Limited WizardFormatField(ShownDemo& demo, std::string name, int edit, int high)
{
    auto enter = [&demo, edit](const std::string& text, bool refused, bool& stayed) {
        std::string shown;
        demo.hook.AnswerDialog(QWizzAll::kSheetResId, IDCANCEL, [&](TDialog& d) {
            TTestHook::ProcessEvents();
            auto& sheet = dynamic_cast<TPropertySheet&>(d);
            for (int i = 0; i < 8 && sheet.GetActiveIndex() != QWizzAll::kCompositionPage; ++i)
                Press(sheet, TPropertySheet::ID_PSNEXT);
            ASSERT_EQ(sheet.GetActiveIndex(), QWizzAll::kCompositionPage);
            TDialog& page = *sheet.GetActivePage();
            auto& absorbance = dynamic_cast<TCheckBox&>(*page.GetDlgItem(104));
            if (absorbance.GetCheck() != TCheckBox::BF_CHECKED) Press(page, 104);
            demo.hook.AnswerDialog(MyFormatDlg::kResId, 0, [&](TDialog& f) {
                Press(f, 103);  // Fixed, so the decimals show
                TypeAndOk(demo.hook, f, edit, text, refused, stayed);
            });
            Press(page, 114);
            demo.hook.AnswerDialog(MyFormatDlg::kResId, IDCANCEL, [&](TDialog& f) { shown = f.GetDlgItemText(edit); });
            Press(page, 114);
        });
        EXPECT_TRUE(ChooseMenuItem(demo.Main(), 2216));
        return shown;
    };
    return {std::move(name), 0, high, enter};
}

// The shaking time of a reader's options dialog, opened on options that shake.
Limited ShakingTime(ShownDemo& demo, std::string name, ReaderOptionsKind kind, int dialog, int edit, int high,
                    std::string options)
{
    auto enter = [&demo, kind, dialog, edit, options](const std::string& text, bool refused, bool& stayed) {
        std::string kept = options;
        demo.hook.AnswerDialog(dialog, 0, [&](TDialog& d) { TypeAndOk(demo.hook, d, edit, text, refused, stayed); });
        RunReaderOptionsDialog(kind, &demo.Main(), kept);
        std::string shown;
        demo.hook.AnswerDialog(dialog, IDCANCEL, [&](TDialog& d) { shown = d.GetDlgItemText(edit); });
        RunReaderOptionsDialog(kind, &demo.Main(), kept);
        return shown;
    };
    Limited f{std::move(name), 0, high, enter};
    f.zeroShownEmpty = true;
    return f;
}

// A count of the report's number-format dialog, on a Fixed format.
Limited ReportFormatField(ShownDemo& demo, std::string name, int edit)
{
    auto enter = [&demo, edit](const std::string& text, bool refused, bool& stayed) {
        static RPNumFormat format;
        format.kind = 2;
        demo.hook.AnswerDialog(idQRFmtDlg, 0, [&](TDialog& d) { TypeAndOk(demo.hook, d, edit, text, refused, stayed); });
        QRFmtDlg dlg(&demo.Main());
        dlg.format = format;
        if (dlg.Execute() == IDOK) format = dlg.format;
        std::string shown;
        demo.hook.AnswerDialog(idQRFmtDlg, IDCANCEL, [&](TDialog& d) { shown = d.GetDlgItemText(edit); });
        QRFmtDlg again(&demo.Main());
        again.format = format;
        again.Execute();
        return shown;
    };
    return {std::move(name), 0, 15, enter};
}

// A whole-number row of the designer's attribute window: its value clicked, the text typed over
// it and Return pressed, as the user does; the row shows what the report keeps.
Limited DesignerRow(ShownDemo& demo, std::string name, int code, int low, int high)
{
    auto enter = [&demo, code](const std::string& text, bool refused, bool& stayed) {
        stayed = false;
        QRAttrDlg& pane = *QRAttrGlobals::gAttrDlg;
        const auto& rows = pane.ShownRows();
        const int row = static_cast<int>(std::find(rows.begin(), rows.end(), pane.RowWithCode(code)) - rows.begin());
        EXPECT_LT(row, static_cast<int>(rows.size()));
        if (row >= static_cast<int>(rows.size())) return std::string();
        const TRect value = pane.ValueRect(row);
        EXPECT_TRUE(ClickReaches(pane, value.left + 4, (value.top + value.bottom) / 2));
        TTestHook::ProcessEvents();
        TypeOver(text);
        if (refused) demo.hook.AnswerMessageBox(IDOK);
        PressKeys(VK_RETURN);
        TTestHook::ProcessEvents();
        if (refused) {
            // What was typed stays in the row's edit, with the keyboard, until Esc gives it up.
            EXPECT_EQ(TWindow::GetFocus(), static_cast<TWindow*>(QRAttrGlobals::gAttrEdit));
            EXPECT_EQ(QRAttrGlobals::gAttrEdit->GetWindowText(), text);
            PressKeys(VK_ESCAPE);
            TTestHook::ProcessEvents();
        }
        return pane.RowWithCode(code)->valueText;
    };
    return {std::move(name), low, high, enter};
}

TEST(LimitedFields, AWholeNumberBeyondTheRangeIsTakenAsTheBound)
{
    ShownDemo demo;
    ASSERT_NE(demo.doc, nullptr);
    const AppSettings settingsBefore = GetAppSettings();
    std::vector<Limited> fields = {
        MenuField(demo, "presentation decimals", CM_DATAPRESENTATION, QDefPres::kResId, {103}, 104, 0, 15),
        MenuField(demo, "presentation field width", CM_DATAPRESENTATION, QDefPres::kResId, {}, 110, 10, 240),
        MenuField(demo, "results decimals", CM_APPLICATION, QAppDlg::kResId, {103, 414}, 416, 0, 15),
        MenuField(demo, "plate data decimals", CM_APPLICATION, QAppDlg::kResId, {104, 511}, 513, 0, 15),
        WizardFormatField(demo, "wizard format decimals", 105, 15),
        WizardFormatField(demo, "wizard format width", 107, MyFormatDlg::kMaxWidth),
        ShakingTime(demo, "SPECTRA shaking", ReaderOptionsKind::Slt, idDlgSltOptions, 102, 255, "SHAKE 20 6"),
        ShakingTime(demo, "OSTREL shaking", ReaderOptionsKind::Ostrel, idDlgOstrelOptions, 102, 255, "SHAKE 20 1 2"),
        ShakingTime(demo, "Multiscan shaking", ReaderOptionsKind::Mul, idDlgMulOptions, 101, 99, "SHAKE 10 1 "),
        ReportFormatField(demo, "report format decimals", 105),
        ReportFormatField(demo, "report format rounding", 106),
    };
    auto walk = [&demo](const Limited& f) {
        SCOPED_TRACE(f.name);
        // Beyond each bound, inside the range, and texts that are no whole number at all (short
        // enough for the narrowest of these fields, which takes two places).
        for (const std::string text : {"-5", "80", "9999", "7", "1e", "x"}) {
            SCOPED_TRACE("typed \"" + text + "\"");
            const bool whole = text.find_first_not_of("-0123456789") == std::string::npos;
            const std::size_t messages = demo.hook.MessageTexts().size();
            bool stayed = false;
            const std::string shown = f.enter(text, !whole, stayed);
            if (whole) {
                EXPECT_FALSE(stayed);
                EXPECT_EQ(demo.hook.MessageTexts().size(), messages) << "no message";
                const int taken = std::clamp(std::stoi(text), f.low, f.high);
                EXPECT_EQ(shown, taken == 0 && f.zeroShownEmpty ? std::string() : std::to_string(taken));
            } else {
                ASSERT_EQ(demo.hook.MessageTexts().size(), messages + 1);
                EXPECT_EQ(demo.hook.MessageTexts().back(), "\"" + text + "\" is not a whole number from " +
                                                                std::to_string(f.low) + " to " + std::to_string(f.high) + ".");
            }
        }
    };
    for (const Limited& f : fields) walk(f);

    // The report's grid, in the designer's attribute window (Definition > Reports ..., New).
    demo.hook.AnswerDialog(kDlgRepManager, 104);
    demo.hook.AnswerDialog(idRPSecDlg, IDOK);
    ASSERT_TRUE(ChooseMenuItem(demo.Main(), CM_REPORTS));
    TTestHook::ProcessEvents();
    ASSERT_TRUE(ClickGadget(*gToolPalette, 7118)) << "the attribute window";
    TTestHook::ProcessEvents();
    ASSERT_NE(QRAttrGlobals::gAttrDlg, nullptr);
    walk(DesignerRow(demo, "report X granularity", acGranulX, 1, 72));
    walk(DesignerRow(demo, "report Y granularity", acGranulY, 1, 72));

    EXPECT_EQ(demo.hook.UnansweredBoxes(), 0);
    GetAppSettings() = settingsBefore;
    QAppDlg::ResetLastPage();
}

}  // namespace limited_fields
