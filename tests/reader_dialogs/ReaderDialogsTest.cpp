/*
 * Drives the measure, calibration-select, port-setup, reader-options and filter dialogs the way a
 * user would, then checks what each one shows and returns. Each test first registers an answer for
 * a dialog's resource id with `hook.AnswerDialog`, and only then runs the dialog. The registered
 * callback runs while that modal dialog is open and works its controls; where the second argument
 * is 0, the callback ends the dialog itself. Reader work opens the progress dialog, id 4, from
 * inside another dialog, so `AnswerProgress` must also be registered before `Execute`. Drivers
 * come from the fixture: a simulated reader, a bare driver of a given type, or one that talks to
 * an emulator over a port.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QColor>
#include <QImage>

#include "RunnerFixture.h"
#include "document/QDoc.h"
#include "platform/gui/ControlButton.h"
#include "platform/gui/ControlList.h"
#include "platform/gui/ControlListBox.h"
#include "plate/FilterTable.h"
#include "platform/gui/testing/FieldInput.h"
#include "platform/gui/testing/UserInput.h"
#include "readers/QCommSettings.h"
#include "reader_dialogs/MeasureCommand.h"
#include "reader_dialogs/QCalSel.h"
#include "reader_dialogs/QComSetupDlg.h"
#include "reader_dialogs/QFltDlg.h"
#include "reader_dialogs/QMeaDlg.h"
#include "reader_dialogs/ReaderOptionsDlgs.h"
#include "platform/gui/testing/UserInput.h"

namespace vyn::test {
namespace {

// Fixture for `QMeaDlg`; `Box` gives the check boxes by control id.
class MeasureDialog : public RunnerFixture {
protected:
    // A cast to a reference throws `std::bad_cast` when the control is no `TCheckBox`, so a wrong
    // id fails the test instead of yielding null.
    static TCheckBox& Box(TDialog& d, int id) { return dynamic_cast<TCheckBox&>(*d.GetDlgItem(id)); }
};

// The request fields are set before `Execute`, so the checks show how the dialog reads them when
// it opens.
TEST_F(MeasureDialog, OpensFromTheRequest)
{
    QFoto* driver = SimulatedReader();
    // The table is given out of order: 620, 405, 450. The combo lists 405 first and 620 last, so
    // the dialog sorts the filters ascending.
    const int table[] = {620, 405, 450};
    SetFilters(table, 3);
    QMeaDlg dlg(nullptr, driver);
    dlg.wavelength = 450;
    dlg.subtract = true;
    dlg.mayAutoProcess = true;
    dlg.autoProcess = true;
    hook.AnswerDialog(1, IDCANCEL, [](TDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Measure - Demo Device");
        auto& primary = dynamic_cast<TComboBox&>(*d.GetDlgItem(102));
        ASSERT_EQ(primary.GetCount(), 3);
        EXPECT_EQ(primary.GetString(0), "405");
        EXPECT_EQ(primary.GetString(2), "620");
        EXPECT_EQ(d.GetDlgItemText(102), "450");
        EXPECT_FALSE(d.GetDlgItem(104)->IsWindowVisible()) << "no reference box without the reference";
        // With `values` left null there is nothing to subtract, so box 110 is disabled, yet it
        // still shows the `subtract` request as ticked.
        EXPECT_FALSE(d.GetDlgItem(110)->IsWindowEnabled()) << "the plate has no values to subtract";
        EXPECT_EQ(Box(d, 110).GetCheck(), TCheckBox::BF_CHECKED);
        EXPECT_TRUE(d.GetDlgItem(111)->IsWindowEnabled());
        EXPECT_EQ(d.GetDlgItemText(105), "Reader\nSpecific\nOptions") << "the simulated reader offers its options";
        EXPECT_TRUE(d.GetDlgItem(108)->IsWindowVisible());
        EXPECT_EQ(dynamic_cast<QMeaDlg&>(d).MessageText(), "");
    });
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
}

// Each case types the filters and clicks OK, and the dialog stays open. A text that is no number
// gets a message box. A missing filter gets "Wrong filter." in the dialog and one beep. Focus
// moves to the offending edit.
TEST_F(MeasureDialog, WrongFiltersStayInTheDialog)
{
    struct Case {
        const char* name;
        const char* primary;
        bool useRef;
        const char* reference;
        int focus;
        const char* box;  // the message a text that is no wavelength gets; else "Wrong filter."
    };
    const Case cases[] = {
        {"empty primary", "", false, "", 102, nullptr},
        {"negative primary", "-405", false, "", 102, "\"-405\" is not a whole number from 0 to 9999."},
        {"reference ticked but empty", "405", true, "", 104, nullptr},
        {"reference unreadable", "405", true, "abc", 104, "\"abc\" is not a whole number from 0 to 9999."},
        {"primary past four places", "99999", false, "", 102, "\"99999\" is not a whole number from 0 to 9999."},
    };
    QFoto* driver = SimulatedReader();
    for (const Case& c : cases) {
        QMeaDlg dlg(nullptr, driver);
        // The beeps are counted before each run, so the check after it sees exactly one more for
        // "Wrong filter." and none when a box was shown.
        const int beeps = hook.Beeps();
        hook.AnswerDialog(1, IDCANCEL, [&](TDialog& d) {
            d.SetDlgItemText(102, c.primary);
            d.SetDlgItemText(104, c.reference);
            if (c.useRef) { EXPECT_TRUE(ClickReaches(Box(d, 103))); }
            // The message box is modal and opens during the OK click, so its answer must be
            // registered before the click.
            if (c.box) hook.AnswerMessageBox(IDOK);
            TTestHook::Click(*d.GetDlgItem(IDOK));
            EXPECT_FALSE(d.HasEnded()) << c.name;
            EXPECT_EQ(dynamic_cast<QMeaDlg&>(d).MessageText(), c.box ? "" : "Wrong filter.") << c.name;
            if (c.box) {
                EXPECT_EQ(hook.MessageTexts().back(), c.box) << c.name;
            }
            EXPECT_TRUE(d.GetDlgItem(c.focus)->HasFocus()) << c.name;
        });
        EXPECT_EQ(dlg.Execute(), IDCANCEL) << c.name;
        EXPECT_EQ(hook.Beeps(), beeps + (c.box ? 0 : 1)) << c.name;
        // The last dialog run is still the measure dialog, id 1, and not the progress dialog, id
        // 4.
        EXPECT_TRUE(hook.DialogsRun().back() == 1) << c.name << ": no measurement was started";
    }
}

TEST_F(MeasureDialog, StartMeasuresTypedFiltersAndReturnsTheRequest)
{
    QFoto* driver = SimulatedReader();  // an empty filter table: the filters are typed
    // Every well starts at -7. After the run the last one, index 95, reads 0.0, which shows the
    // measurement wrote into the caller's array.
    std::vector<double> values(96, -7.0);
    QMeaDlg dlg(nullptr, driver);
    dlg.values = values.data();
    // Result 0: the callback ends the dialog by clicking OK.
    hook.AnswerDialog(1, 0, [](TDialog& d) {
        d.SetDlgItemText(102, "405");
        // Ticking box 103 shows the reference edit 104, which is hidden otherwise.
        EXPECT_TRUE(ClickReaches(Box(d, 103)));
        EXPECT_TRUE(d.GetDlgItem(104)->IsWindowVisible());
        d.SetDlgItemText(104, "620");
        TTestHook::Click(*d.GetDlgItem(IDOK));
    });
    // The progress dialog opens from inside the OK click, so it is answered before `Execute`.
    AnswerProgress();
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(dlg.wavelength, 405);
    EXPECT_EQ(dlg.refWavelength, 620);
    EXPECT_EQ(dlg.useReference, 1);
    EXPECT_EQ(values[95], 0.0);
    // The reference wavelength reaches the driver as well as the dialog's own field.
    EXPECT_EQ(driver->refWavelength, 620);
}

TEST_F(MeasureDialog, ReaderFailureIsShownAndTheDialogStaysOpen)
{
    // COM1 leads to a path that does not exist, so opening the port fails. Type 0 is the same
    // driver type the simulated reader uses.
    PointPortAt("/nonexistent/ttyVYN");
    QFoto* driver = MakeDriver(0);
    QMeaDlg dlg(nullptr, driver);
    hook.AnswerDialog(1, IDCANCEL, [&](TDialog& d) {
        d.SetDlgItemText(102, "405");
        TTestHook::Click(*d.GetDlgItem(IDOK));
        EXPECT_FALSE(d.HasEnded());
        EXPECT_EQ(dynamic_cast<QMeaDlg&>(d).MessageText(), "Serial port not found.");
        EXPECT_TRUE(ShowsRedText(*d.GetDlgItem(106))) << "the user sees the message";
    });
    AnswerProgress();
    // The failure leaves the dialog open; the test ends it with IDCANCEL.
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
}

TEST_F(MeasureDialog, ReaderWithoutCarrierOrOptionsHidesThoseButtons)
{
    QFoto* driver = MakeDriver(5);  // Multiscan: no carrier; its options stay
    QMeaDlg dlg(nullptr, driver);
    hook.AnswerDialog(1, IDCANCEL, [](TDialog& d) {
        // Controls 108 and 109 are hidden for type 5, while the options button 105 stays.
        EXPECT_FALSE(d.GetDlgItem(108)->IsWindowVisible());
        EXPECT_FALSE(d.GetDlgItem(109)->IsWindowVisible());
        EXPECT_TRUE(d.GetDlgItem(105)->IsWindowVisible());
    });
    dlg.Execute();
}

// `RunMeasureCommand` runs the dialog and copies the request and the readings into the document's
// plate.
TEST_F(MeasureDialog, CommandWritesTheRequestAndTheValuesIntoThePlate)
{
    QFoto* driver = SimulatedReader();
    QDoc doc;
    doc.GetPlate().SetSize(12, 8);
    // The options set beforehand must survive the command unchanged.
    doc.GetPlate().readerOptions = "SHAKE 5 1 1";
    hook.AnswerDialog(1, 0, [](TDialog& d) {
        d.SetDlgItemText(102, "492");
        TTestHook::Click(*d.GetDlgItem(IDOK));
    });
    AnswerProgress();
    const MeasureOutcome out = RunMeasureCommand(nullptr, doc, true, driver);
    EXPECT_TRUE(out.measured);
    EXPECT_FALSE(out.autoProcess) << "an empty plate has nothing to process";
    EXPECT_EQ(doc.GetPlate().measFilter, 492);
    EXPECT_EQ(doc.GetPlate().readerOptions, "SHAKE 5 1 1");
    // 96 is the whole 12 × 8 plate.
    EXPECT_EQ(doc.GetPlate().measuredCount, 96);
    EXPECT_NE(doc.GetPlate().measureTime, 0u);
}

class ReaderDialogs : public RunnerFixture {};

// The shaking times are whole numbers (an empty edit is no shaking), limited to the reader's
// range: a whole number beyond it is kept as the bound ("-5" as no shaking, 9999 as the
// longest). Any other text is refused at OK with a message naming the range, and the options
// stay as they were.
TEST_F(ReaderDialogs, ShakingTimesThatAreNoWholeNumbersAreRefused)
{
    // One options dialog: its kind, resource id, time edit, upper bound of the time, and options
    // text before the run.
    struct Dialog {
        ReaderOptionsKind kind;
        int resId, edit, high;
        const char* before;
    };
    // Edit 102 belongs to the first two dialogs, with a spin 103 beside it. Multiscan uses edit
    // 101 and has a bound of 99.
    const Dialog dialogs[] = {{ReaderOptionsKind::Slt, 6700, 102, 255, "SHAKE 20 6"},
                              {ReaderOptionsKind::Ostrel, 6666, 102, 255, "SHAKE 20 1 2"},
                              {ReaderOptionsKind::Mul, 6701, 101, 99, "SHAKE 10 1 "}};
    // 300 nines is far longer than the edit holds; the check below shows what is left of it.
    const std::string nines(300, '9');
    for (const Dialog& dlg : dialogs) {
        for (const std::string& text : {std::string(), std::string("-5"), std::string("0"), std::string("8.9"),
                                        std::string("1e999"), std::string("inf"), nines, std::string("abc")}) {
            SCOPED_TRACE(std::to_string(dlg.resId) + " \"" + text.substr(0, 10) + "\"");
            // The message count before the run, so a refusal must add exactly one.
            const std::size_t shown = hook.MessageTexts().size();
            std::string held;
            bool refused = true;
            hook.AnswerDialog(dlg.resId, 0, [&](TDialog& d) {
                ASSERT_TRUE(TypeIntoField(*d.GetDlgItem(dlg.edit), text));
                // The edit takes a few places only: 300 nines may stand there as a time in range.
                held = d.GetDlgItemText(dlg.edit);
                ASSERT_LE(held.size(), 4u);
                // The time is limited: a whole number beyond the reader's range is kept as the bound.
                const bool whole = held.find_first_not_of("0123456789", held[0] == '-' ? 1 : 0) == std::string::npos;
                // A lone "-" passes the digit check, since nothing follows the sign, but it is
                // still refused.
                refused = !whole || held == "-";
                // For the dialogs with spin 103, a click near its top edge must leave a text that
                // is no whole number as it stands.
                if (dlg.edit == 102 && !held.empty() && !whole) {
                    TWindow& spin = *d.GetDlgItem(103);
                    EXPECT_TRUE(ClickReaches(spin, spin.GetClientRect().Width() / 2, 2));
                    EXPECT_EQ(d.GetDlgItemText(dlg.edit), held) << "not stepped";
                }
                if (refused) hook.AnswerMessageBox(IDOK);
                TTestHook::Click(*d.GetDlgItem(IDOK));
                // A refused text keeps the dialog open, so Cancel ends it and the run returns 0.
                if (!d.HasEnded()) TTestHook::Click(*d.GetDlgItem(IDCANCEL));
            });
            std::string options = dlg.before;
            const int result = RunReaderOptionsDialog(dlg.kind, nullptr, options);
            EXPECT_EQ(result, refused ? 0 : 1);
            if (refused) {
                ASSERT_EQ(hook.MessageTexts().size(), shown + 1);
                EXPECT_EQ(hook.MessageTexts().back(),
                          "\"" + held.substr(0, 40) + "\" is not a whole number from 0 to " + std::to_string(dlg.high) + ".");
                EXPECT_EQ(options, dlg.before);
            } else {
                EXPECT_EQ(hook.MessageTexts().size(), shown);
                // Worked examples: "-5" clamps to 0, which means no shaking. Four nines become 255
                // for the first two dialogs and 99 for Multiscan.
                const int seconds = held.empty() ? 0 : std::clamp(std::stoi(held), 0, dlg.high);
                // No shaking removes SHAKE from the text; any other time must open it as "SHAKE n
                // ".
                if (seconds == 0) EXPECT_EQ(options.find("SHAKE"), std::string::npos) << "no shaking: " << options;
                else EXPECT_EQ(options.find("SHAKE " + std::to_string(seconds) + " "), 0u) << options;
            }
        }
    }
}

// Only the current document is valid, and it is not offered. "failed" has state -1 and
// "uncalculated" keeps the default state, so nothing qualifies.
TEST_F(ReaderDialogs, CalibrationSelectWithNoQualifyingPlateClosesAtOnce)
{
    QDoc current, failed, uncalculated;
    current.GetPlate().calibr.state = csValid;
    failed.GetPlate().calibr.state = -1;
    const std::vector<TDocument*> docs{&current, &failed, &uncalculated};
    QCalSel dlg(nullptr, docs, &current);
    hook.AnswerDialog(898, 0, [](TDialog& d) {
        EXPECT_FALSE(d.GetDlgItem(101)->IsWindowVisible());
        EXPECT_TRUE(d.GetDlgItem(102)->IsWindowVisible());
        // The dialog ends itself within 2 s, returns IDOK and chooses nothing.
        EXPECT_TRUE(WaitFor([&] { return d.HasEnded(); }, 2000)) << "the dialog closes itself";
    });
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(dlg.Chosen(), nullptr);
}

// Only the valid documents other than the current one are listed, in the order of `docs`. "bad"
// keeps the default state.
TEST_F(ReaderDialogs, CalibrationSelectListsTheValidOthers)
{
    QDoc current, a, b, bad;
    a.SetTitle("a.plt");
    b.SetTitle("b.plt");
    for (QDoc* d : {&current, &a, &b}) d->GetPlate().calibr.state = csValid;
    const std::vector<TDocument*> docs{&current, &a, &bad, &b};
    QCalSel dlg(nullptr, docs, &current);
    hook.AnswerDialog(898, IDOK, [](TDialog& d) {
        auto& list = dynamic_cast<TListBox&>(*d.GetDlgItem(101));
        ASSERT_EQ(list.GetCount(), 2);
        EXPECT_EQ(list.GetString(0), "a.plt");
        // The first entry is preselected. Picking row 1 chooses `b`, the second valid document in
        // `docs`.
        EXPECT_EQ(list.GetSelIndex(), 0);
        list.UserSelect(1);
    });
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(dlg.Chosen(), &b);
}

// A fixed baud leaves the speed combo a single, disabled entry, and a fixed parity disables
// 112–114 with 114 ticked. The settings text combines the locked values with the choices made.
TEST_F(ReaderDialogs, PortSetupShowsLocksAndTakesTheChoices)
{
    QCommSettings s;
    s.FixBaud(9600);
    s.FixParity(2);
    QComSetupDlg dlg(nullptr, s);
    hook.AnswerDialog(3, IDOK, [](TDialog& d) {
        auto& speed = dynamic_cast<TComboBox&>(*d.GetDlgItem(104));
        EXPECT_EQ(speed.GetCount(), 1);
        EXPECT_FALSE(speed.IsWindowEnabled());
        for (int id : {112, 113, 114}) EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
        EXPECT_EQ(dynamic_cast<TCheckBox&>(*d.GetDlgItem(114)).GetCheck(), TCheckBox::BF_CHECKED);
        EXPECT_TRUE(d.GetDlgItem(107)->IsWindowEnabled());
        dynamic_cast<TComboBox&>(*d.GetDlgItem(102)).SetSelIndex(2);
        EXPECT_TRUE(ClickReaches(*d.GetDlgItem(107)));
        EXPECT_TRUE(ClickReaches(*d.GetDlgItem(110)));
    });
    EXPECT_EQ(dlg.Execute(), IDOK);
    // Index 2 in the port combo comes out as COM3.
    EXPECT_EQ(s.GetSettingsText(), "COM3:9600,E,8,2");
}

TEST_F(ReaderDialogs, OptionsDialogsWriteTheReadersTexts)
{
    struct Case {
        const char* name;
        ReaderOptionsKind kind;
        int resId;
        std::string before;
        // `drive` works the dialog's controls; `after` is the options text expected once OK ends
        // it.
        std::function<void(TDialog&)> drive;
        std::string after;
    };
    // Sets a combo's index directly, without a user event.
    auto select = [](TDialog& d, int id, int i) { dynamic_cast<TComboBox&>(*d.GetDlgItem(id)).SetSelIndex(i); };
    const Case cases[] = {
        {"type 1: switch on clamps the time to 1, spin up", ReaderOptionsKind::Slt, 6700, "",
         [&](TDialog& d) {
             // Ticking 101 switches shaking on and sets the time to 1.
             EXPECT_TRUE(ClickReaches(*d.GetDlgItem(101)));
             EXPECT_EQ(d.GetDlgItemText(102), "1");
             // The dialog gets the scroll message that spin 103 would send. SB_LINEUP raises the
             // time from 1 to 2, which gives "SHAKE 2 6".
             d.SendMessage(WM_VSCROLL, SB_LINEUP, reinterpret_cast<TParam2>(d.GetDlgItem(103)));
             select(d, 104, 1);
             select(d, 105, 1);
         },
         "SHAKE 2 6"},
        {"type 1: switched off writes nothing", ReaderOptionsKind::Slt, 6700, "SHAKE 20 6",
         [](TDialog& d) {
             EXPECT_EQ(d.GetDlgItemText(102), "20");
             // Unticking a shaking that was on leaves the options text empty.
             EXPECT_TRUE(ClickReaches(*d.GetDlgItem(101)));
         },
         ""},
        {"OSTREL: the longest time", ReaderOptionsKind::Ostrel, 6666, "SHAKE 20 1 2",
         [&](TDialog& d) {
             EXPECT_TRUE(d.GetDlgItem(104)->IsWindowEnabled());
             // 255 is the top of the OSTREL range, so it is kept as typed.
             d.SetDlgItemText(102, "255");
             select(d, 105, 3);
         },
         "SHAKE 255 1 3"},
        {"Multiscan: time, mode and step-wise", ReaderOptionsKind::Mul, 6701, "",
         [&](TDialog& d) {
             d.SetDlgItemText(101, "10");
             select(d, 102, 1);
             // Ticking 103 appends STPW to the Multiscan text.
             EXPECT_TRUE(ClickReaches(*d.GetDlgItem(103)));
         },
         "SHAKE 10 1 STPW"},
    };
    for (const Case& c : cases) {
        std::string text = c.before;
        // Each case's answer is registered just before its own run.
        hook.AnswerDialog(c.resId, IDOK, c.drive);
        EXPECT_EQ(RunReaderOptionsDialog(c.kind, nullptr, text), 1) << c.name;
        EXPECT_EQ(text, c.after) << c.name;
    }
    std::string kept = "SHAKE 20 6";
    hook.AnswerDialog(6700, IDCANCEL);
    // Cancel returns 0 and leaves the text as it was.
    EXPECT_EQ(RunReaderOptionsDialog(ReaderOptionsKind::Slt, nullptr, kept), 0);
    EXPECT_EQ(kept, "SHAKE 20 6") << "Cancel changes nothing";
}

}  // namespace
}  // namespace vyn::test
namespace vyn::test {
namespace {

class FilterDialog : public RunnerFixture {
protected:
    static QFltDlg& Dlg(TDialog& d) { return dynamic_cast<QFltDlg&>(d); }
    // List 101 shows the table's rows plus one empty row at the end for a new entry.
    static TListBox& List(TDialog& d) { return dynamic_cast<TListBox&>(*d.GetDlgItem(101)); }
    // Typing a value on the selected row and confirming it with Enter, as the user does.
    static void TypeOnRow(TDialog& d, int row, const std::string& text)
    {
        // The list gets the focus first so that the typed keys reach it and open the in-place
        // edit.
        List(d).SetFocus();
        List(d).UserSelect(row);
        TTestHook::Type(text);
        TTestHook::Key(VK_RETURN);
    }
};

TEST_F(FilterDialog, EditsTheTableInPlaceAndStoresItOnOk)
{
    QFoto* driver = SimulatedReader();
    // A 0 inside the table is an entry like any other.
    const int table[] = {405, 450, 0};
    SetFilters(table, 3);
    QFltDlg dlg(nullptr, driver);
    hook.AnswerDialog(2, 0, [](TDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Setup - Demo Device");
        // The OK button reads "Close" until a value changes.
        EXPECT_EQ(d.GetDlgItemText(IDOK), "Close") << "nothing changed yet";
        EXPECT_EQ(List(d).GetCount(), 4) << "one row more than the table";
        EXPECT_TRUE(d.GetDlgItem(102)->IsWindowVisible());
        EXPECT_TRUE(d.GetDlgItem(103)->IsWindowVisible());
        // Typing on the empty last row appends the value and adds a new empty row.
        TypeOnRow(d, 3, "5");
        EXPECT_EQ(Dlg(d).Values(), (std::vector<int>{405, 450, 0, 5}));
        EXPECT_EQ(List(d).GetCount(), 5) << "a new empty row";
        EXPECT_EQ(d.GetDlgItemText(IDOK), "OK");
        TypeOnRow(d, 1, "1200");
        List(d).SetFocus();
        List(d).UserSelect(0);
        // Delete removes the selected row: 405 goes, which leaves 1200, 0, 5.
        TTestHook::Key(VK_DELETE);
        EXPECT_EQ(Dlg(d).Values(), (std::vector<int>{1200, 0, 5}));
        List(d).UserSelect(2);
        TTestHook::Key(VK_INSERT);  // a new entry before the selected one, typed at once
        TTestHook::Type("1300");
        TTestHook::Key(VK_RETURN);
        EXPECT_EQ(Dlg(d).Values(), (std::vector<int>{1200, 0, 1300, 5}));
        TypeOnRow(d, 4, "1300");    // at the end: dropped when stored
        List(d).UserSelect(5);
        TTestHook::Key(VK_INSERT);  // a 0 at the end: dropped as well
        TTestHook::Key(VK_ESCAPE);
        EXPECT_FALSE(d.HasEnded()) << "Escape ends the typing, not the dialog";
        // The dialog's values still hold the trailing 1300 and 0; only storing drops them.
        EXPECT_EQ(Dlg(d).Values(), (std::vector<int>{1200, 0, 1300, 5, 1300, 0}));
        TTestHook::Click(*d.GetDlgItem(IDOK));
    });
    EXPECT_EQ(dlg.Execute(), IDOK);
    const int stored[] = {1200, 0, 1300, 5};
    // Storing keeps the first four entries, 1200, 0, 1300, 5.
    ASSERT_EQ(GetFilterCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(GetFilter(i), stored[i]) << i;
}

// Cancel must leave the stored table as it was. The read button 102 and the calibrate button 103
// appear only for the families that offer them.
TEST_F(FilterDialog, CancelLeavesTheTableAndFamiliesShowWhatTheyCan)
{
    struct Case {
        const char* name;
        int type;
        bool read, calibrate;
    };
    const Case cases[] = {{"type 1 reads only", 1, true, false},
                          {"Multiscan neither", 5, false, false},
                          {"OSTREL both", 2, true, true}};
    for (const Case& c : cases) {
        QFoto* driver = MakeDriver(c.type);
        const int table[] = {405};
        SetFilters(table, 1);
        QFltDlg dlg(nullptr, driver);
        hook.AnswerDialog(2, IDCANCEL, [&](TDialog& d) {
            EXPECT_EQ(d.GetDlgItem(102)->IsWindowVisible(), c.read) << c.name;
            EXPECT_EQ(d.GetDlgItem(103)->IsWindowVisible(), c.calibrate) << c.name;
            // A value typed on the empty row is discarded by Cancel, so the count stays 1.
            TypeOnRow(d, 1, "620");
        });
        EXPECT_EQ(dlg.Execute(), IDCANCEL) << c.name;
        EXPECT_EQ(GetFilterCount(), 1) << c.name;
    }
}

TEST_F(FilterDialog, ReadsAndCalibratesOverTheEmulator)
{
    struct Case {
        const char* name;
        emu::Family family;
        int type;
        int button;
        // The reader's filter positions, as the emulator reports them.
        std::vector<int> reader;  // the reader's filters before
        std::vector<int> table;   // the dialog's table after
    };
    const Case cases[] = {
        {"type 1 reads", emu::Family::Slt, 1, 102, {405, 450, 492, 620}, {405, 450, 492, 620}},
        {"OSTREL reads, trailing empty positions dropped", emu::Family::Ostrel, 2, 102, {405, 0, 492, 0, 0, 0},
         {405, 0, 492}},
        {"OSTREL calibrates with the table", emu::Family::Ostrel, 2, 103, {340, 0, 0, 0, 0, 0}, {405, 450, 620}},
    };
    for (const Case& c : cases) {
        emu::Script script;
        script.family = c.family;
        script.filters = c.reader;
        QFoto* driver = StartEmulator(script, c.type);
        const int table[] = {405, 450, 620};
        SetFilters(table, 3);
        QFltDlg dlg(nullptr, driver);
        bool seen = false;
        hook.AnswerDialog(2, IDCANCEL, [&](TDialog& d) {
            TTestHook::Click(*d.GetDlgItem(c.button));
            // On failure, the driver's error text is printed to help diagnose the case.
            EXPECT_EQ(Dlg(d).MessageText(), "Success.") << c.name << ": " << QFoto::GetErrorText();
            EXPECT_EQ(Dlg(d).Values(), c.table) << c.name;
            // The result is kept so it can be checked after the dialog has ended.
            seen = ShowsRedText(*d.GetDlgItem(104));
        });
        // Emulator runs get a longer wait than the default of 8 s.
        AnswerProgress({}, 15000);
        dlg.Execute();
        EXPECT_TRUE(seen) << c.name << ": the outcome is on show";
        // The table read in the first case has four entries where three were set, so the dialog
        // stores what it read even though it ends with IDCANCEL.
        EXPECT_EQ(GetFilterCount(), static_cast<int>(c.table.size())) << c.name;
        if (c.button == 103) {
            EXPECT_EQ(emu->Filters(), (std::vector<int>{405, 450, 620, 0, 0, 0})) << c.name;
        }
        // Each case's emulator is destroyed before the next case makes its own.
        emu.reset();
    }
}

// Both faults come from an OSTREL emulator. The message names the fault, and the dialog's table
// keeps its two entries.
TEST_F(FilterDialog, ReaderFailuresAreShownAndTheTableStays)
{
    struct Case {
        const char* name;
        emu::Fault fault;
        const char* message;
    };
    const Case cases[] = {{"silent reader", emu::Fault::NoAnswer, "Device not responding."},
                          {"noise", emu::Fault::Garbage, "Data garbled."}};
    for (const Case& c : cases) {
        emu::Script script;
        script.family = emu::Family::Ostrel;
        script.fault = c.fault;
        QFoto* driver = StartEmulator(script, 2);
        const int table[] = {405, 450};
        SetFilters(table, 2);
        QFltDlg dlg(nullptr, driver);
        hook.AnswerDialog(2, IDCANCEL, [&](TDialog& d) {
            TTestHook::Click(*d.GetDlgItem(102));
            EXPECT_EQ(Dlg(d).MessageText(), c.message) << c.name;
            EXPECT_EQ(Dlg(d).Values(), (std::vector<int>{405, 450})) << c.name;
        });
        AnswerProgress({}, 15000);
        dlg.Execute();
        emu.reset();
    }
}

// The user sees where a value is being typed: the edit below the list is white only while it
// has the focus, and the list, also below its last row, is light grey.
TEST_F(FilterDialog, TheEditTurnsWhileTypedIn)
{
    QFoto* driver = SimulatedReader();
    const int table[] = {405};
    SetFilters(table, 1);
    QFltDlg dlg(nullptr, driver);
    hook.AnswerDialog(2, IDCANCEL, [](TDialog& d) {
        const TColor white(255, 255, 255), grey(192, 192, 192);
        // Control 106 is the edit that typing on the list opens.
        auto& edit = dynamic_cast<TControl&>(*d.GetDlgItem(106));
        List(d).SetFocus();
        EXPECT_EQ(edit.BackColor(), grey) << "not typed in";
        // A typed key moves the focus from the list into the edit.
        TTestHook::Type("6");
        EXPECT_TRUE(edit.HasFocus());
        EXPECT_EQ(edit.BackColor(), white) << "typed in";
        TTestHook::Key(VK_RETURN);
        EXPECT_FALSE(edit.HasFocus());
        EXPECT_EQ(edit.BackColor(), grey) << "back on the list";

        TWindow& list = List(d);
        // Samples the middle of the list, 3 pixels above its bottom. With a single entry plus the
        // empty row, that point lies below the last row.
        auto greyBelowTheRows = [&list] {
            const QImage* img = list.ClientImage();
            return img && QColor(img->pixel(img->width() / 2, img->height() - 3)) == QColor(192, 192, 192);
        };
        // Waits up to 2 s, since the list's picture may be painted later.
        EXPECT_TRUE(WaitFor(greyBelowTheRows, 2000));
    });
    dlg.Execute();
}

TEST_F(FilterDialog, HoldsAFullTableOfThirtyTwo)
{
    QFoto* driver = SimulatedReader();
    std::vector<int> table;
    for (int i = 0; i < 32; ++i) table.push_back(400 + i);
    SetFilters(table.data(), 32);
    QFltDlg dlg(nullptr, driver);
    hook.AnswerDialog(2, 0, [](TDialog& d) {
        // 32 entries plus the empty row.
        EXPECT_EQ(List(d).GetCount(), 33);
        TypeOnRow(d, 32, "999");  // a 33rd entry is typed but not kept
        TTestHook::Click(*d.GetDlgItem(IDOK));
    });
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(GetFilterCount(), 32);
    // The last kept entry is still 400 + 31; the typed 999 was not stored.
    EXPECT_EQ(GetFilter(31), 431);
}

}  // namespace
}  // namespace vyn::test
