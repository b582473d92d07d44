// Plates whose samples need a curve they do not have: one whose four-parameter curve fails, with
// a validation on the samples' concentration (every concentration is missing and a comparison
// with a missing value holds, so the condition itself passes), and one whose quantitative
// samples have no standards and no stored curve at all. The verdict the user reads in the
// status bar, in Show status and on paper is an error that names why, never VALID.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ShellTestFixture.h"
#include "ShownDemo.h"
#include "app/AppGlobals.h"
#include "app/TMyStatusBar.h"
#include "app/TMySwitchTG.h"
#include "controls/QCalErrDlg.h"
#include "document/QDoc.h"
#include "platform/gui/ControlButton.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/PrinterDialogs.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/FieldInput.h"
#include "platform/gui/testing/HintInput.h"
#include "platform/gui/testing/ScrollInput.h"
#include "platform/gui/testing/ShownScreen.h"
#include "platform/gui/testing/UserInput.h"

using namespace vyn;

namespace {

std::string VerdictDemoPath()
{
    return std::string(std::getenv("VYN_DATA_DIR")) + "/Demo.plt";
}

void ReplaceOnce(std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// The demo plate with the "4 Parameter" model declared falling over its rising standards, so
// that the fit fails, and a validation that asks the first sample's concentration to lie
// between 180 and 260.
void FailingCurveWithConcentrationCondition()
{
    std::string text = FileText(VerdictDemoPath());
    ReplaceOnce(text, "CALJ 1;0;", "CALJ 0;5;");
    ReplaceOnce(text, "VALI cond1;'blank < 0.1';", "VALI range;'catox(avg(C1C2)) >= 180 & catox(avg(C1C2)) <= 260';");
    std::ofstream(VerdictDemoPath(), std::ios::binary) << text;
}

// The demo plate without its standards sample: its quantitative samples have no curve to read
// their concentrations from, and its one condition, on the blank, holds.
void QuantitativeSamplesWithoutCurve()
{
    std::string text = FileText(VerdictDemoPath());
    const std::size_t from = text.find("SMST ");
    ASSERT_NE(from, std::string::npos);
    const std::size_t to = text.find("SMNS ", from);
    ASSERT_NE(to, std::string::npos);
    text.erase(from, to - from);
    std::ofstream(VerdictDemoPath(), std::ios::binary) << text;
}

struct VerdictCase {
    const char* name;
    void (*prepare)();
    const char* runError;  // in the run's report when the plate is opened
    const char* reason;
    const char* condition;  // the validation, still listed in Show status
};

void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

const VerdictCase kVerdictCases[] = {
    {"FailedCurve", FailingCurveWithConcentrationCondition, "Trend conficts with definition.",
     "Calibration error. Trend conficts with definition.", "range"},
    {"NoCurve", QuantitativeSamplesWithoutCurve, "Calibration not available.",
     "Calibration error. Calibration not available.", "cond1"},
};

bool HasTool(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string PdfText(const std::string& pdf)
{
    const std::string txt = pdf + ".txt";
    if (std::system(("pdftotext -layout '" + pdf + "' '" + txt + "'").c_str()) != 0) return {};
    return FileText(txt);
}

bool AnyLineHas(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

}  // namespace

class FailedCurveVerdictJourney : public testing::TestWithParam<VerdictCase> {};

TEST_P(FailedCurveVerdictJourney, TheVerdictIsAnErrorNamingTheCurveInTheStatusBarShowStatusAndOnPaper)
{
    if (!HasTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    const VerdictCase& c = GetParam();
    const std::string kReason = c.reason;
    TTestHook hook;
    ShellFixture shell(c.prepare);
    shell.Main().MoveWindow(0, 0, 1100, 800);
    shell.Main().ShowWindow(SW_SHOW);
    TTestHook::ProcessEvents();

    // File > Open: the plate is calculated on opening, the run stops at the calibration's
    // error, and "Ignor all" lets it run on to the end.
    std::vector<std::string> runReport;
    hook.AnswerDialog(QCalErrDlg::kResId, 0, [&](TDialog& d) {
        runReport = ShownLines(d.GetDlgItem(101)->Widget());
        EXPECT_TRUE(ClickReaches(*d.GetDlgItem(103)));
    });
    ASSERT_TRUE(shell.OpenByMenu(shell.env.data + "/Demo.plt"));
    ASSERT_NE(gCurrentDoc, nullptr);
    EXPECT_TRUE(AnyLineHas(runReport, c.runError)) << Joined(runReport);

    // The status bar: "ERROR", and the reason under the resting mouse.
    shell.app->IdleAction(0);
    TTestHook::ProcessEvents();
    std::vector<std::string> bar;
    for (const TShownText& t : ShownTexts(*gStatusBar)) bar.push_back(t.text);
    EXPECT_TRUE(AnyLineHas(bar, "ERROR")) << Joined(bar);
    EXPECT_FALSE(AnyLineHas(bar, "VALID")) << Joined(bar);
    const TRect field = gStateGadget->GetBounds();
    EXPECT_EQ(RestMouse(*gStatusBar, (field.left + field.right) / 2, (field.top + field.bottom) / 2), kReason);

    // Show status, read down to its end: the condition is listed, the test is a calculation
    // error, and the reason stands under it.
    std::vector<std::string> status;
    hook.AnswerDialog(QCalErrDlg::kResId, 0, [&](TDialog& d) {
        QWidget* list = d.GetDlgItem(101)->Widget();
        status = ShownLines(list);
        for (int notch = 0; notch < 20; ++notch) {
            TurnWheel(list, QPoint(0, -120));
            TTestHook::ProcessEvents();
            for (const std::string& l : ShownLines(list)) status.push_back(l);
        }
        EXPECT_TRUE(ClickReaches(*d.GetDlgItem(102)));
    });
    ASSERT_TRUE(shell.Choose(CM_SHOWSTATUS));
    EXPECT_TRUE(AnyLineHas(status, "validation  : calculation error")) << Joined(status);
    EXPECT_FALSE(AnyLineHas(status, "valid test")) << Joined(status);
    EXPECT_TRUE(AnyLineHas(status, kReason)) << Joined(status);
    EXPECT_TRUE(AnyLineHas(status, c.condition)) << "the condition is still listed: " << Joined(status);

    // File > Print of the plate to a file: the header's validity row.
    const std::string pdf = shell.env.root + "/verdict.pdf";
    hook.AnswerDialog(TPrintDialog::kResId, IDOK, [&](TDialog& d) {
        auto item = [&d](int id) -> TWindow& { return *d.GetDlgItem(id); };
        if (static_cast<TCheckBox&>(item(TPrintDialog::kToFile)).GetCheck() != TCheckBox::BF_CHECKED)
            ClickAt(ScreenPoint(item(TPrintDialog::kToFile)));
        ASSERT_TRUE(TypeIntoField(item(TPrintDialog::kFileName), pdf));
    });
    ASSERT_TRUE(shell.Choose(CM_PRINT));
    const std::string paper = PdfText(pdf);
    EXPECT_NE(paper.find(kReason), std::string::npos) << paper;
    EXPECT_EQ(paper.find("O.K."), std::string::npos) << paper;

    EXPECT_EQ(hook.DialogsRun(), (std::vector<int>{QCalErrDlg::kResId, QCalErrDlg::kResId, TPrintDialog::kResId}));
    EXPECT_TRUE(hook.MessageTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Curves, FailedCurveVerdictJourney, testing::ValuesIn(kVerdictCases),
                         [](const testing::TestParamInfo<VerdictCase>& i) { return std::string(i.param.name); });
