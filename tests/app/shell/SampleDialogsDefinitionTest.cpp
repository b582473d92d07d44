// The sample definition dialog and "Sample Names" over the demo plate, through the document's
// commands and the shell's dialogs: the global/local switch, evaluations and dilutions read
// back, no change reported when nothing changed, a view without editing, and the names list.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <functional>

#include "ShellTestFixture.h"
#include "app/AppPaths.h"
#include "app/QDescLst.h"
#include "app/QDlgDesc.h"
#include "app/QSmpDlg.h"
#include "app/RwMainWindow.h"
#include "app/ShellDocDialogs.h"
#include "controls/QGEdit.h"
#include "app/vynwApp.h"
#include "document/MethodPaths.h"
#include "document/QDoc.h"
#include "controls/QVarList.h"
#include "plate/QNSample.h"
#include "plate/QPlate.h"
#include "platform/gui/ControlButton.h"
#include "platform/gui/ControlEdit.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/ShownScreen.h"
#include "platform/gui/testing/UserInput.h"

namespace sample_dialogs_definition_test {

using namespace vyn;

namespace {

// The fixture opens the demo plate and appends one qualitative sample at the end. It then records
// the index of the first sample of each kind. Both indices stay -1 when the plate does not open as
// a QDoc, so each test asserts on them before use.
struct DemoPlate : ShellFixture {
    QDoc* doc = nullptr;
    int qual = -1, quant = -1;
    DemoPlate()
    {
        doc = dynamic_cast<QDoc*>(app->OpenPlate(env.data + "/Demo.plt"));
        if (!doc) return;
        QPlate& p = doc->GetPlate();
        // The demo plate measures quantitative samples only; one qualitative sample is added.
        p.InsertSample(std::make_unique<QQSample>(&p), p.sampleCount, false);
        // The loop runs to the updated sampleCount, so it reaches the appended sample. A QNSample
        // also casts to QQSample, so the qualitative branch has to exclude QNSample; without that,
        // a quantitative sample could be taken as the qualitative one.
        for (int i = 0; i < p.sampleCount; ++i) {
            QSample* s = p.GetSample(i);
            if (quant < 0 && dynamic_cast<QNSample*>(s)) quant = i;
            else if (qual < 0 && dynamic_cast<QQSample*>(s) && !dynamic_cast<QNSample*>(s)) qual = i;
        }
    }
    // This yields null for a sample that is not a QQSample. Quantitative samples pass, since
    // QNSample is one.
    QQSample* Sample(int i) const { return dynamic_cast<QQSample*>(doc->GetPlate().GetSample(i)); }
};

QVarList& List(TDialog& d, int id) { return *dynamic_cast<QVarList*>(d.GetDlgItem(id)); }
QGEdit& GEdit(TDialog& d, int id) { return *dynamic_cast<QGEdit*>(d.GetDlgItem(id)); }
// This is a static_cast with no check, so it relies on the answered dialog being a QSmpDlg. The
// resource ids given to AnswerDialog select that dialog.
QSmpDlg& Smp(TDialog& d) { return static_cast<QSmpDlg&>(d); }

// Types an expression into the evaluation list's new-entry row, as the user does.
void AppendEvaluation(TDialog& d, char first)
{
    // The new-entry row is the list's last one. It is selected and then reselected before the edit
    // 602 is opened with the first character, and Return ends the entry.
    QVarList& list = List(d, 601);
    list.SelectLast();
    list.ReselectCurrent();
    GEdit(d, 602).OpenWithChar(static_cast<unsigned>(first));
    PressKeys(VK_RETURN);
}

}  // namespace

TEST(SampleDefinitionDialog, LocalDefinitionWithNewEvaluationAndDilutionIsApplied)
{
    TTestHook hook;
    DemoPlate s;
    ASSERT_NE(s.doc, nullptr);
    ASSERT_GE(s.quant, 0);
    QQSample* sample = s.Sample(s.quant);
    const std::size_t evaluations = sample->QualDefinition().size();
    const std::vector<double> before = dynamic_cast<QNSample*>(sample)->QuantDefinition();
    ASSERT_FALSE(before.empty());
    // The answer runs while the dialog is open. Everything it changes is applied only when the
    // dialog ends with IDOK.
    hook.AnswerDialog(QSmpDlg::kQuantitativeId, IDOK, [&](TDialog& d) {
        EXPECT_EQ(d.GetContextHelpId(), 3211);
        EXPECT_NE(d.GetDlgItemText(100).find(':'), std::string::npos);
        // Clicking 103 switches a sample that uses the global definition to a local one. The next
        // check shows UseLocal must then be 1 either way.
        if (Smp(d).UseLocal == 0) { EXPECT_TRUE(ClickReaches(*d.GetDlgItem(103))); }
        EXPECT_EQ(Smp(d).UseLocal, 1);
        // The edit is only required to be visible when the dialog itself is shown.
        EXPECT_TRUE(d.GetDlgItem(602)->IsWindowVisible() || !d.IsWindowVisible());
        AppendEvaluation(d, '7');
        // "/" on the dilution list doubles the last dilution.
        TTestHook::Type("/", &List(d, 603));
    });
    ShellDocDialogs ui(s.app->GetMainWindow());
    // With editing allowed (1), the call reports true because the definitions changed.
    EXPECT_TRUE(s.doc->EditSampleDefinition(ui, s.quant, 1));
    EXPECT_TRUE(s.doc->IsDirty());
    EXPECT_EQ(sample->UsesGlobalDefinition(), 0);
    ASSERT_EQ(sample->QualDefinition().size(), evaluations + 1);
    EXPECT_EQ(sample->QualDefinition().back().text, "7");
    // rfind with position 0 matches only at the start, so this checks that the new evaluation's
    // generated name begins with "res".
    EXPECT_EQ(sample->QualDefinition().back().name.rfind("res", 0), 0u) << sample->QualDefinition().back().name;
    const std::vector<double>& after = dynamic_cast<QNSample*>(sample)->QuantDefinition();
    ASSERT_EQ(after.size(), before.size() + 1);
    // If the last dilution was 10, the list now ends in 10 and then 20.
    EXPECT_EQ(after.back(), 2 * before.back());
}

TEST(SampleDefinitionDialog, NothingToApplyEndsAsCancelled)
{
    TTestHook hook;
    DemoPlate s;
    ASSERT_NE(s.doc, nullptr);
    ASSERT_GE(s.qual, 0);
    ShellDocDialogs ui(s.app->GetMainWindow());
    // Make the sample's definition local first, with an added entry.
    hook.AnswerDialog(QSmpDlg::kQualitativeId, IDOK, [](TDialog& d) {
        // Dilutions belong only to quantitative samples, so the qualitative dialog has no control
        // 603.
        EXPECT_EQ(d.GetDlgItem(603), nullptr) << "a qualitative sample has no dilutions";
        if (Smp(d).UseLocal == 0) { EXPECT_TRUE(ClickReaches(*d.GetDlgItem(103))); }
        AppendEvaluation(d, '1');
    });
    ASSERT_TRUE(s.doc->EditSampleDefinition(ui, s.qual, 1));
    // This is a copy, taken so that each case below can be compared against the local lists as
    // they were after the first edit.
    const TwostrArray local = s.Sample(s.qual)->QualDefinition();

    struct Case {
        const char* name;
        int editable;
        std::function<void(TDialog&)> drive;
    };
    const Case cases[] = {
        {"the same local lists", 1, [](TDialog&) {}},
        {"an entry of blanks only is dropped", 1, [](TDialog& d) { AppendEvaluation(d, ' '); }},
        {"without editing OK is Cancel", 0,
         [](TDialog& d) {
             EXPECT_FALSE(d.GetDlgItem(102)->IsWindowEnabled());
             EXPECT_FALSE(d.GetDlgItem(103)->IsWindowEnabled());
             // With editing off, exactly one of the global (102) and local (103) buttons is
             // visible.
             EXPECT_NE(d.GetDlgItem(102)->IsWindowVisible(), d.GetDlgItem(103)->IsWindowVisible())
                 << "only the choice in effect stays visible";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hook.AnswerDialog(QSmpDlg::kQualitativeId, IDOK, [&](TDialog& d) {
            // The dialog is shown and events are processed so that its controls are laid out
            // before a case drives them.
            d.ShowWindow(SW_SHOW);
            TTestHook::ProcessEvents();
            c.drive(d);
        });
        // Each case ends with IDOK yet must report false and leave the local definition exactly as
        // it was.
        EXPECT_FALSE(s.doc->EditSampleDefinition(ui, s.qual, c.editable));
        EXPECT_EQ(s.Sample(s.qual)->QualDefinition(), local);
    }
}

TEST(SampleDefinitionDialog, SwitchingToGlobalShowsThePlatesDefinitionAndAppliesIt)
{
    TTestHook hook;
    DemoPlate s;
    ASSERT_NE(s.doc, nullptr);
    ASSERT_GE(s.quant, 0);
    ShellDocDialogs ui(s.app->GetMainWindow());
    hook.AnswerDialog(QSmpDlg::kQuantitativeId, IDOK, [](TDialog& d) {
        if (Smp(d).UseLocal == 0) { EXPECT_TRUE(ClickReaches(*d.GetDlgItem(103))); }
        AppendEvaluation(d, '5');
    });
    ASSERT_TRUE(s.doc->EditSampleDefinition(ui, s.quant, 1));
    ASSERT_EQ(s.Sample(s.quant)->UsesGlobalDefinition(), 0);

    const QPlate& p = s.doc->GetPlate();
    hook.AnswerDialog(QSmpDlg::kQuantitativeId, IDOK, [&](TDialog& d) {
        EXPECT_EQ(Smp(d).UseLocal, 1);
        EXPECT_TRUE(ClickReaches(*d.GetDlgItem(102)));
        EXPECT_EQ(Smp(d).UseLocal, 0);
        // Switching to global replaces the shown dilutions with the plate's globalQuantDef. The
        // evaluations are shown from globalQualDef.
        EXPECT_EQ(Smp(d).Dilutions, p.globalQuantDef);
        EXPECT_EQ(Smp(d).Evaluations.size(), p.globalQualDef.size());
        EXPECT_TRUE(ClickReaches(*d.GetDlgItem(103)));
        EXPECT_EQ(Smp(d).Dilutions, p.globalQuantDef) << "back to local keeps what is shown";
        // The dialog ends on global, so the sample switches to the plate's definition even though
        // local was visited in between.
        EXPECT_TRUE(ClickReaches(*d.GetDlgItem(102)));
    });
    EXPECT_TRUE(s.doc->EditSampleDefinition(ui, s.quant, 1));
    EXPECT_EQ(s.Sample(s.quant)->UsesGlobalDefinition(), 1);
}

TEST(SampleNamesThroughTheDocument, RenameMarksTheDocumentChangedAndUnchangedDoesNot)
{
    TTestHook hook;
    DemoPlate s;
    ASSERT_NE(s.doc, nullptr);
    ShellDocDialogs ui(s.app->GetMainWindow());
    // The dialog is confirmed without any change, so EditSampleNames reports false and the
    // document stays clean.
    hook.AnswerDialog(QDlgDesc::kResId, IDOK, [](TDialog&) {});
    EXPECT_FALSE(s.doc->EditSampleNames(ui, 0));
    EXPECT_FALSE(s.doc->IsDirty());

    // This keeps the last descriptor whose kind has the kInUse bit. If none is in use, used stays
    // null and the identity check at the end passes trivially.
    QDesc* used = nullptr;
    for (const auto& d : s.doc->GetPlate().descs)
        if (d->kind & QDlgDesc::kInUse) used = d.get();
    hook.AnswerDialog(QDlgDesc::kResId, IDOK, [](TDialog& d) {
        auto& dlg = static_cast<QDlgDesc&>(d);
        // A new control name on the first page.
        auto* list = dlg.PageList(0);
        // The list's last row is the new-entry row, and the name typed into 701 becomes a new
        // descriptor.
        list->UserSelect(list->GetCount() - 1);
        dynamic_cast<TEdit*>(d.GetDlgItem(701))->SetWindowText("NewCtl");
    });
    EXPECT_TRUE(s.doc->EditSampleNames(ui, 0));
    EXPECT_TRUE(s.doc->IsDirty());
    bool found = false;
    for (const auto& d : s.doc->GetPlate().descs) {
        found = found || d->name == "NewCtl";
        // Clearing used when the same pointer is still among the plate's descriptors shows that
        // the rename did not replace the objects that are in use.
        if (used && d.get() == used) used = nullptr;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(used, nullptr) << "the used descriptor is still the plate's object";
}

namespace {

// How many pixels of the picture are near the colour.
int PixelsNear(const QImage& image, QColor colour)
{
    // Each channel must differ by less than 40, and the boolean adds 0 or 1. For red (255,0,0), a
    // pixel of (230,20,20) counts with differences of 25, 20 and 20. A pixel of (200,0,0) does
    // not, because 55 exceeds the limit.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            n += std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                 std::abs(c.blue() - colour.blue()) < 40;
        }
    return n;
}

}  // namespace

TEST(SampleDefinitionDialog, TheNumberShowsTheKindsColourAndTheEditItsFocus)
{
    TTestHook hook;
    DemoPlate s;
    ASSERT_NE(s.doc, nullptr);
    ShellDocDialogs ui(s.app->GetMainWindow());
    struct Row {
        const char* name;
        int sample;
        int resId;
        QColor text;
    };
    const Row rows[] = {
        {"quantitative: red", s.quant, QSmpDlg::kQuantitativeId, QColor(255, 0, 0)},
        {"qualitative: blue", s.qual, QSmpDlg::kQualitativeId, QColor(0, 0, 255)},
    };
    const QColor grey(192, 192, 192), white(255, 255, 255);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_GE(row.sample, 0);
        // IDCANCEL leaves the plate unchanged, so each row starts from the same sample state.
        hook.AnswerDialog(row.resId, IDCANCEL, [&](TDialog& d) {
            d.ShowWindow(SW_SHOW);
            // The edit 602 is checked visible below, so a sample on the global definition is first
            // switched to local.
            if (Smp(d).UseLocal == 0) ClickReaches(*d.GetDlgItem(103));
            TTestHook::ProcessEvents();
            const QImage label = GrabPicture(*d.GetDlgItem(100));
            ASSERT_FALSE(label.isNull());
            // Five pixels is a low bar, since the label is mostly background. The next check
            // requires more than half of its pixels to be grey.
            EXPECT_GT(PixelsNear(label, row.text), 5) << "the number's text in the kind's colour";
            EXPECT_GT(PixelsNear(label, grey), label.width() * label.height() / 2) << "on light grey";

            TWindow& edit = *d.GetDlgItem(602);
            ASSERT_TRUE(edit.IsWindowVisible());
            const QImage idle = GrabPicture(edit);
            EXPECT_GT(PixelsNear(idle, grey), idle.width() * idle.height() / 2) << "grey while not typed in";
            // Clicking into the edit starts an entry. The later grab must then be mostly white
            // rather than grey.
            ASSERT_TRUE(ClickReaches(edit));
            TTestHook::ProcessEvents();
            const QImage typing = GrabPicture(edit);
            EXPECT_GT(PixelsNear(typing, white), typing.width() * typing.height() / 2) << "white while typed in";
            ClickReaches(*d.GetDlgItem(IDCANCEL));  // ends the entry; the second Cancel the dialog
        });
        // The result is ignored because the dialog is cancelled.
        s.doc->EditSampleDefinition(ui, row.sample, 1);
    }
    // This confirms that both queued answers were used, so both dialogs really opened.
    EXPECT_EQ(hook.UnansweredDialogs(), 0);
}

}  // namespace sample_dialogs_definition_test
