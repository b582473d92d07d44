/*
 * Builds a six-page wizard that fills one shared QWizzState, st: a curve fit, categories from
 * thresholds, how the categories are presented, how the long result is composed, validation
 * conditions and the measurement filters. The constructor picks the mode from the plate, and in
 * mode 0 the wizard starts on the categories page. Each page fills its controls from st when its
 * window is made, adjusts them on activation, and writes them back on Next or Finish, returning -1
 * or false to stay. The categories page reads the settings, and Finish on the measurement page
 * writes them.
 */
#include "method_editors/QWizzAll.h"

#include <algorithm>
#include <cmath>

#include "controls/QGEdit.h"
#include "calibration/QCalibr.h"
#include "evaluator/NoValue.h"
#include "method_editors/ColorDlg.h"
#include "method_editors/CtxWzDlg.h"
#include "method_editors/ExpressionCheck.h"
#include "controls/InPlaceEditColours.h"
#include "method_editors/KeptNumber.h"
#include "method_editors/NumFormatDlg.h"
#include "method_editors/QDefinitionSeries.h"
#include "method_editors/QHintText.h"
#include "controls/QNumberSeries.h"
#include "plate/FilterTable.h"
#include "controls/QVarList.h"
#include "method_editors/SeriesCommands.h"
#include "method_editors/SheetHelp.h"
#include "controls/TOkCancelGadgetWin.h"
#include "plate/QPlate.h"
#include "platform/core/StringTable.h"
#include "platform/core/Utf8Text.h"
#include "platform/gui/ControlButton.h"
#include "platform/gui/ControlEdit.h"
#include "platform/gui/ControlList.h"
#include "platform/gui/ControlListBox.h"
#include "platform/gui/MsgBox.h"
#include "readers/QFoto.h"

namespace vyn {

// Colour of each page's heading, passed to its QHintText.
TColor QWizzAll::TitleColour(0, 127, 127);

namespace {

// Screen position of the last wizard closed, shared by all wizards; (-1, -1) means none.
TPoint sPosition(-1, -1);
const TColor kNumberColour(255, 0, 0);
const TColor kNameColour(0, 0, 255);
constexpr int kHeading = 101;

constexpr int kWarningCaption = 3254;
constexpr int kContinueQuestion = 3253;
constexpr int kQuotedTextRefused = 3270;
// Questions are made in a buffer of this size; what does not fit is left out.
constexpr std::size_t kQuestionLimit = 159;

bool AskContinue(TWindow* page, const std::string& text)
{
    // No is the default button, so Enter keeps the user on the page.
    return MessageBox(page, text, GetResString(kWarningCaption), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}

// Joins the parts of a question and drops the line break that starts it.
std::string Question(const std::vector<int>& ids)
{
    // The parts are joined in the order given and cut to kQuestionLimit bytes before the first two
    // bytes are dropped; a text shorter than two bytes comes back whole.
    std::string text;
    for (int id : ids) text += GetResString(id);
    text = CutUtf8(text, kQuestionLimit);
    return text.size() >= 2 ? text.substr(2) : text;
}

bool IsChecked(const TWindow* page, int id)
{
    // A missing control, or one that is no check box, counts as unchecked.
    auto* b = dynamic_cast<const TCheckBox*>(static_cast<const TDialog*>(page)->GetDlgItem(id));
    return b && b->GetCheck() == TCheckBox::BF_CHECKED;
}

void SetChecked(TDialog* page, int id, bool on)
{
    if (auto* b = dynamic_cast<TCheckBox*>(page->GetDlgItem(id))) b->SetCheck(on ? TCheckBox::BF_CHECKED : TCheckBox::BF_UNCHECKED);
}

void Show(TDialog* page, int id, bool show)
{
    if (TWindow* w = page->GetDlgItem(id)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void Enable(TDialog* page, int id, bool on)
{
    if (TWindow* w = page->GetDlgItem(id)) w->EnableWindow(on);
}

// Names and separators end up between double quotes in the definitions: one that would break
// its definition is refused where it was typed, with the edit focused on it.
bool RefuseQuotedText(TDialog* page, const std::vector<int>& ids)
{
    for (int id : ids) {
        TWindow* w = page->GetDlgItem(id);
        // Hidden edits and missing ids are skipped; only the first offending edit is reported,
        // with its whole text selected.
        if (!w || !w->IsWindowVisible() || FitsQuotedText(page->GetDlgItemText(id))) continue;
        MessageBox(page, GetResString(kQuotedTextRefused), GetResString(kWarningCaption), MB_OK | MB_ICONEXCLAMATION);
        w->SetFocus();
        if (auto* e = dynamic_cast<TEdit*>(w)) e->SetSelection(0, 256);
        return true;
    }
    return false;
}

std::vector<int> Ids(int first, int last)
{
    std::vector<int> ids;
    // Inclusive range; a first id greater than the last gives an empty list.
    for (int id = first; id <= last; ++id) ids.push_back(id);
    return ids;
}

// The number of standard levels: the last well group of the standards plus one.
int StandardLevels(const QPlate* plate)
{
    // No plate, no standards or standards without wells give 0 levels; otherwise the last well's
    // group decides, e.g. a last group of 5 gives 6 levels.
    if (!plate || !plate->stdInUse || plate->stdInUse->wells.empty()) return 0;
    return plate->stdInUse->wells.back().group + 1;
}

// What every page shares: the wizard, the help id, and the expression wizard on the page's
// expression edits.
class QWizzPage : public TPropertyPage {
public:
    QWizzPage(QWizzAll& wiz, int resId, int index) : TPropertyPage(&wiz, resId), wiz_(wiz), index_(index)
    {
        // Control 101 of every page is its coloured heading.
        new QHintText(this, kHeading, &QWizzAll::TitleColour);
    }

protected:
    void SetupWindow() override
    {
        TPropertyPage::SetupWindow();
        SetContextHelpId(QWizzAll::kHelpId);
    }
    int SetActive() override
    {
        // lastShown moves only when a page accepts activation, so a page that refuses and passes
        // on can tell from it which way the user was going.
        const int refused = Activate();
        if (refused == 0) wiz_.lastShown = index_;
        return refused;
    }
    virtual int Activate() { return 0; }
    // The expression context of an edit of the page, -1 for none.
    virtual int ExpressionContext(int /*id*/) const { return -1; }
    void EvContextMenu(TWindow* window, int x, int y) override
    {
        // The page decides by control id which edits take the expression wizard and in which
        // context; any other window gets the ordinary context menu.
        const int context = window ? ExpressionContext(window->GetId()) : -1;
        auto* edit = dynamic_cast<TEdit*>(window);
        if (context < 0 || !edit) {
            TPropertyPage::EvContextMenu(window, x, y);
            return;
        }
        // A QGEdit opens the wizard through itself; a plain edit gets the dialog directly, without
        // a leading "=".
        if (auto* g = dynamic_cast<QGEdit*>(edit))
            g->RunExpressionWizard(context, wiz_.plate, &wiz_.st.calculations, &wiz_.st.validations, &wiz_.st.evaluations);
        else
            RunExpressionWizard(*edit, context, wiz_.plate, &wiz_.st.calculations, &wiz_.st.validations,
                                &wiz_.st.evaluations, false);
    }
    void Buttons(unsigned flags) { GetSheet()->SetWizardButtons(flags); }

    QWizzAll& wiz_;
    QWizzState& st() { return wiz_.st; }
    int index_;
};

using Sheet = TPropertySheet;

// An expression edit that forwards its context menu to the page.
QGEdit* ExpressionEdit(TDialog* page, int id) { return new QGEdit(page, nullptr, page, id, true); }

// What the wizard's state keeps of a name, expression or threshold text, and of a separator of
// the long result, in bytes of UTF-8.
constexpr std::size_t kTextBytes = 255, kSeparatorBytes = 31;

// The edits from first to last take no more than the state keeps of them.
void LimitEdits(TDialog* page, int first, int last, std::size_t bytes)
{
    // Missing ids and controls that are not edits are skipped.
    for (int id = first; id <= last; ++id)
        if (auto* e = dynamic_cast<TEdit*>(page->GetDlgItem(id))) e->SetTextLimit(ByteLimit(bytes));
}

// ---------------------------------------------------------------------------------------------
class QWizzCurveFit : public QWizzPage {
public:
    // The concentration list and its in-place edit, whose notifications go to series_ together.
    static constexpr int kList = 413, kEdit = 414;

    explicit QWizzCurveFit(QWizzAll& wiz)
        : QWizzPage(wiz, 7400, QWizzAll::kCurveFitPage), models_(new TComboBox(this, 407)),
          list_(new QVarList(this, kList, kNumberColour, &wiz.st.concentrations, nullptr)),
          edit_(new QGEdit(this, list_, this, kEdit, false)), pair_(new TOkCancelGadgetWin(this)),
          series_(*list_, *edit_, wiz.st.concentrations, pair_, 0.5)
    {
        // 405 and 406 are the direction radios (406 decreasing), 408 log x, 409 and 410 fix K0 and
        // K1, 411 and 412 hold their values.
        for (int id : {405, 406}) new TRadioButton(this, id);
        for (int id : {408, 409, 410}) new TCheckBox(this, id);
        k0_ = new TEdit(this, 411);
        k1_ = new TEdit(this, 412);
        list_->Activate(true);
        OnNotify(407, CBN_SELCHANGE, [this] { ModelChanged(); });
        OnCommand(409, [this] { FixedK(409, 410); });
        OnCommand(410, [this] { FixedK(410, 409); });
        OnMessage(kVarListCharToItem, [this](TParam1 p1, TParam2) { return series_.CharToItem(LOWORD(p1)); });
    }

protected:
    void SetupWindow() override
    {
        QWizzPage::SetupWindow();
        QWizzState& s = st();
        // The fit counts as valid unless the calibration is stored, which clears this below.
        s.curveFitValid = 1;
        if (const QCalibr* c = wiz_.calibration) {
            s.model = c->model;
            s.decreasing = c->decreasing ? 1 : 0;
            s.logX = c->logX;
            s.concentrations = c->concentrations;
            s.fixedK = c->fixedK;
            s.K0 = c->K0;
            s.K1 = c->K1;
        }
        // With standards the list gets one entry per standard level, padded with missing values or
        // cut short: 4 concentrations and 6 levels gives 2 missing entries at the end.
        if (s.mode == 1) s.concentrations.resize(static_cast<std::size_t>(StandardLevels(wiz_.plate)), NoValue);
        SetChecked(this, s.decreasing ? 406 : 405, true);
        for (int m = 0; m < QCalibr::ModelCount(); ++m) models_->AddString(QCalibr::ModelName(m));
        if (s.model < 0 || s.model >= QCalibr::ModelCount()) s.model = 0;
        models_->SetSelIndex(s.model);
        SetChecked(this, 408, s.logX != 0);
        // A fixedK of 3 checks only K0, since K1 needs exactly 2.
        SetChecked(this, 409, (s.fixedK & 1) != 0);
        SetChecked(this, 410, s.fixedK == 2);
        shownK0_.Show(*k0_, s.K0);
        shownK1_.Show(*k1_, s.K1);
        ModelChanged();
        list_->Refill();
        edit_->Open(nullptr);
        edit_->ShowWindow(SW_SHOW);
        pair_->PlaceBeside(*edit_);
        ColourInPlaceEdit(*edit_);
        // With a stored calibration the fit is shown read-only: every fit control disabled, the
        // edit and its buttons hidden, the list inactive, and label 104 shown in place of 103.
        if (s.mode == 2) {
            s.curveFitValid = 0;
            for (int id = 405; id <= 412; ++id) Enable(this, id, false);
            Enable(this, kEdit, false);
            edit_->ShowWindow(SW_HIDE);
            pair_->ShowWindow(SW_HIDE);
            list_->Activate(false);
            Show(this, 103, false);
            Show(this, 104, true);
        } else {
            Show(this, 103, true);
            Show(this, 104, false);
        }
    }

    int Activate() override
    {
        // The first page of the flow offers only Next.
        Buttons(Sheet::PSWIZB_NEXT);
        return 0;
    }

    TResult EvCommand(unsigned id, TWindow* control, unsigned notifyCode) override
    {
        return RouteToSeries(series_, kList, kEdit, id, notifyCode) ? 0 : QWizzPage::EvCommand(id, control, notifyCode);
    }

    int WizNext() override { return Leave(); }

private:
    void ModelChanged()
    {
        const int model = std::max(0, models_->GetSelIndex());
        Show(this, 408, QCalibr::HasLogOption(model));
        // Model index 0 is taken as the linear model, the only one with fixable coefficients.
        const bool linear = model == 0;
        Show(this, 409, linear);
        Show(this, 410, linear);
        Show(this, 411, linear && IsChecked(this, 409));
        Show(this, 412, linear && IsChecked(this, 410));
    }

    void FixedK(int clicked, int other)
    {
        // Checking one box clears the other; unchecking leaves it. The value edits follow the
        // boxes.
        if (IsChecked(this, clicked)) SetChecked(this, other, false);
        Show(this, 411, IsChecked(this, 409));
        Show(this, 412, IsChecked(this, 410));
    }

    int Leave()
    {
        QWizzState& s = st();
        // A stored calibration is left as loaded; nothing is read back.
        if (s.mode == 2) return 0;
        s.model = std::max(0, models_->GetSelIndex());
        s.decreasing = IsChecked(this, 406) ? 1 : 0;
        s.logX = IsChecked(this, 408) && QCalibr::HasLogOption(s.model) ? 1 : 0;
        const bool k0 = IsChecked(this, 409), k1 = IsChecked(this, 410);
        // Both or neither checked means none fixed; otherwise 1 for K0 and 2 for K1.
        s.fixedK = k0 == k1 ? 0 : k0 ? 1 : 2;
        if (!shownK0_.Read(this, *k0_, 0.0, s.K0) || !shownK1_.Read(this, *k1_, 1.0, s.K1)) return -1;
        auto& conc = s.concentrations;
        series_.DropTrailingMissing();

        const int levels = StandardLevels(wiz_.plate);
        // Bit 1: the number of concentrations differs from the standard levels, which are 0
        // without standards.
        unsigned bits = static_cast<int>(conc.size()) != levels ? 1 : 0;
        // Stops at the first faulty entry and selects it: bit 2 for a missing value, bit 4 for a
        // value equal to the one before it or against the direction of the first two. E.g. {1, 2,
        // 2} faults at index 2, and so does the descending {5, 3, 4}, because 4 > 3.
        for (std::size_t i = 0; i < conc.size(); ++i) {
            unsigned bit = 0;
            if (conc[i] == NoValue) bit = 2;
            else if (i > 0 && conc[i - 1] != NoValue) {
                const bool ascending = conc.size() > 1 && conc[0] < conc[1];
                if (conc[i] == conc[i - 1] || (conc[i] > conc[i - 1]) != ascending) bit = 4;
            }
            if (bit) {
                bits |= bit;
                list_->SetSelIndex(static_cast<int>(i));
                edit_->Open(nullptr);
                break;
            }
        }
        // Each bit adds its own sentence before the closing question; e.g. bits 5 give 3248, 3252,
        // then kContinueQuestion.
        if (!bits) return 0;
        std::vector<int> ids;
        if (bits & 1) ids.push_back(3248);
        if (bits & 2) ids.push_back(3251);
        if (bits & 4) ids.push_back(3252);
        ids.push_back(kContinueQuestion);
        // Yes leaves with the list as typed; No resizes it to the level count and stays on the
        // page.
        if (AskContinue(this, Question(ids))) return 0;
        conc.resize(static_cast<std::size_t>(levels), NoValue);
        list_->Refill();
        edit_->Open(nullptr);
        return -1;
    }

    TComboBox* models_;
    QVarList* list_;
    QGEdit* edit_;
    TOkCancelGadgetWin* pair_;
    QNumberSeries series_;
    TEdit* k0_;
    TEdit* k1_;
    KeptNumber shownK0_, shownK1_;
};

// ---------------------------------------------------------------------------------------------
class QWizzCategories : public QWizzPage {
public:
    explicit QWizzCategories(QWizzAll& wiz) : QWizzPage(wiz, 7401, QWizzAll::kCategoriesPage)
    {
        // 102 holds the value to compare and 300 to 304 the thresholds; all of them are expression
        // edits.
        ExpressionEdit(this, 102);
        for (int id = 300; id <= 304; ++id) ExpressionEdit(this, id);
    }

protected:
    void SetupWindow() override
    {
        QWizzPage::SetupWindow();
        // The settings are read each time this page's window is made, before the texts below are
        // taken from st.
        wiz_.ReadSettings();
        for (int id : {102, 300, 301, 302, 303, 304}) Show(this, id, true);
        LimitEdits(this, 102, 102, kTextBytes);
        LimitEdits(this, 300, 300 + kMaxThresholds - 1, kTextBytes);
        LimitEdits(this, 200, 200 + kCategorySlots - 1, kTextBytes);
        for (int k = 0; k < kMaxThresholds; ++k) SetDlgItemText(300 + k, st().thresholds[k]);
        for (int k = 0; k < kCategorySlots; ++k) SetDlgItemText(200 + k, st().categoryNames[k]);
        SetDlgItemText(102, st().valueToCompare);
    }

    int Activate() override
    {
        // In mode 0 the wizard starts here, so Back is offered only in the other modes.
        Buttons(Sheet::PSWIZB_NEXT | (st().mode != 0 ? Sheet::PSWIZB_BACK : 0u));
        return 0;
    }

    // The value to compare is expression context 4, a threshold context 2.
    int ExpressionContext(int id) const override { return id == 102 ? 4 : (id >= 300 && id <= 304) ? 2 : -1; }

    int WizBack() override
    {
        // Going back shows both buttons; a page reached may set its own on activation, as the
        // curve fit page does.
        Buttons(Sheet::PSWIZB_BACK | Sheet::PSWIZB_NEXT);
        return 0;
    }

    int WizNext() override
    {
        // Category names 200 to 206 must fit between quotes before anything is checked or stored.
        if (RefuseQuotedText(this, Ids(200, 206))) return -1;
        if (!ExpressionsAccepted()) return -1;
        QWizzState& s = st();
        for (int k = 0; k < kMaxThresholds; ++k) s.thresholds[k] = CutUtf8(GetDlgItemText(300 + k), kTextBytes);
        s.thresholdCount = CountThresholds(s.thresholds);
        for (int k = 0; k < kCategorySlots; ++k) s.categoryNames[k] = CutUtf8(GetDlgItemText(200 + k), kTextBytes);
        s.valueToCompare = CutUtf8(GetDlgItemText(102), kTextBytes);
        // One question covers every blank threshold within the count.
        for (int k = 0; k < s.thresholdCount; ++k) {
            if (!s.thresholds[k].empty()) continue;
            if (!AskContinue(this, GetResString(3255))) return -1;
            break;
        }
        // Thresholds with no value to compare need the user's yes.
        if (s.thresholdCount != 0 && s.valueToCompare.empty() && !AskContinue(this, GetResString(3256))) return -1;
        // With n thresholds there are n + 1 categories in slots 0 to n; names in slots n + 1 to 5
        // are cleared in st and on the page, e.g. n = 2 clears 3, 4 and 5.
        for (int k = s.thresholdCount + 1; k <= 5; ++k) {
            s.categoryNames[k].clear();
            SetDlgItemText(200 + k, "");
        }
        Buttons(Sheet::PSWIZB_BACK | Sheet::PSWIZB_NEXT);
        return 0;
    }

private:
    // The thresholds and the value to compare become the definitions Thr1 to Thr5 and ValCmp,
    // calculated like any other: each goes through the check the method sheet's expressions
    // go through, under that name. One the user corrects gets the focus with the caret where
    // the parser stopped.
    bool ExpressionsAccepted()
    {
        std::vector<std::pair<int, std::string>> edits;
        for (int k = 0; k < kMaxThresholds; ++k) edits.emplace_back(300 + k, "Thr" + std::to_string(k + 1));
        edits.emplace_back(102, "ValCmp");
        for (const auto& [id, name] : edits) {
            const std::string text = CutUtf8(GetDlgItemText(id), kTextBytes);
            int position = 0;
            // guard_ lives with the page, so a text kept once is not asked about again while the
            // page exists.
            if (guard_.Accept(this, name, text, position)) continue;
            if (auto* edit = dynamic_cast<QGEdit*>(GetDlgItem(id))) {
                // Reopening with the checked text lets the caret land on the parser's character
                // position.
                edit->OpenFocused(text.c_str());
                edit->SetSelection(position, position);
            }
            return false;
        }
        return true;
    }

    ExpressionGuard guard_;
};

// ---------------------------------------------------------------------------------------------
class QWizzPresentation : public QWizzPage {
public:
    explicit QWizzPresentation(QWizzAll& wiz) : QWizzPage(wiz, 7402, QWizzAll::kPresentationPage)
    {
        for (int id : {110, 111, 112}) {
            new TCheckBox(this, id);
            // Boxes 110 to 112 switch the matrix name, export name and colour rows on or off.
            OnCommand(static_cast<unsigned>(id), [this] { ShowRows(); });
        }
        for (int k = 0; k < kCategorySlots; ++k) {
            swatches_[k] = new TColorSwatch(this, 600 + k);
            OnCommand(static_cast<unsigned>(600 + k), [this, k] { PickColour(k); });
        }
    }

protected:
    void SetupWindow() override
    {
        QWizzPage::SetupWindow();
        const QWizzState& s = st();
        bool anyMatrix = false, anyExport = false, anyColour = false;
        LimitEdits(this, 400, 400 + kCategorySlots - 1, kTextBytes);
        LimitEdits(this, 500, 500 + kCategorySlots - 1, kTextBytes);
        for (int k = 0; k < kCategorySlots; ++k) {
            SetDlgItemText(400 + k, s.matrixNames[k]);
            SetDlgItemText(500 + k, s.exportNames[k]);
            swatches_[k]->SetColour(s.colours[k]);
            // A box starts checked when any slot has a matrix name, an export name or a colour
            // other than -1.
            anyMatrix |= !s.matrixNames[k].empty();
            anyExport |= !s.exportNames[k].empty();
            anyColour |= s.colours[k] != -1;
        }
        SetChecked(this, 110, anyMatrix);
        SetChecked(this, 111, anyExport);
        SetChecked(this, 112, anyColour);
    }

    int Activate() override
    {
        // E.g. Next from the categories page with no thresholds goes on to the composition page;
        // Back from the composition page returns to the categories page.
        if (st().thresholdCount == 0) {
            // Nothing to present without categories: pass on in the direction of travel.
            GetSheet()->SetActivePage(wiz_.lastShown > index_ ? index_ - 1 : index_ + 1);
            return -1;
        }
        // The category names may have changed on the categories page since this page was made, so
        // texts 200 to 206 are refilled on each visit.
        for (int k = 0; k < kCategorySlots; ++k) SetDlgItemText(200 + k, st().categoryNames[k]);
        ShowRows();
        return 0;
    }

    int WizNext() override
    {
        std::vector<int> names = Ids(400, 406);
        for (int id : Ids(500, 506)) names.push_back(id);
        if (RefuseQuotedText(this, names)) return -1;
        QWizzState& s = st();
        for (int k = 0; k < kCategorySlots; ++k) {
            // An unchecked box clears its row in st: empty names, colour -1.
            s.matrixNames[k] = IsChecked(this, 110) ? CutUtf8(GetDlgItemText(400 + k), kTextBytes) : "";
            s.exportNames[k] = IsChecked(this, 111) ? CutUtf8(GetDlgItemText(500 + k), kTextBytes) : "";
            s.colours[k] = IsChecked(this, 112) ? swatches_[k]->GetColour() : -1;
        }
        return 0;
    }

private:
    void ShowRows()
    {
        // In each set, rows 0 to n show while the set is on, one per category, and row 6 shows
        // when there is any threshold; e.g. n = 2 shows rows 0, 1 and 2. The category names (200)
        // are always on.
        const int n = st().thresholdCount;
        const struct {
            int base;
            bool on;
        } sets[] = {{200, true}, {400, IsChecked(this, 110)}, {500, IsChecked(this, 111)}, {600, IsChecked(this, 112)}};
        for (const auto& set : sets) {
            for (int k = 0; k <= 5; ++k) Show(this, set.base + k, set.on && k <= n);
            Show(this, set.base + 6, set.on && n != 0);
        }
    }

    void PickColour(int k)
    {
        MyColorDlg dlg(this, swatches_[k], swatches_[k]->GetColour());
        // Cancel leaves the swatch as it was.
        if (dlg.Execute() == IDOK) swatches_[k]->SetColour(dlg.Chosen());
    }

    TColorSwatch* swatches_[kCategorySlots];
};

// ---------------------------------------------------------------------------------------------
class QWizzComposition : public QWizzPage {
public:
    explicit QWizzComposition(QWizzAll& wiz) : QWizzPage(wiz, 7403, QWizzAll::kCompositionPage)
    {
        for (int id = 102; id <= 105; ++id) {
            new TCheckBox(this, id);
            OnCommand(static_cast<unsigned>(id), [this] { Refresh(); });
        }
        // Each format button edits its QWizzFormat in place; MyFormatDlg writes to it only on OK.
        OnCommand(113, [this] { Format(st().valueFormat); });
        OnCommand(114, [this] { Format(st().absorbanceFormat); });
        OnCommand(115, [this] { Format(st().concentrationFormat); });
    }

protected:
    void SetupWindow() override
    {
        QWizzPage::SetupWindow();
        // The three column captions as the resource has them, kept so Refresh can move them
        // between places.
        for (int i = 0; i < 3; ++i) captions_[i] = CutUtf8(GetDlgItemText(121 + i), 31);
        const QWizzState& s = st();
        SetChecked(this, 102, s.includeCategory);
        SetChecked(this, 103, s.includeValue);
        SetChecked(this, 104, s.includeAbsorbance);
        SetChecked(this, 105, s.includeConcentration);
        LimitEdits(this, 130, 133, kSeparatorBytes);
        for (int i = 0; i < 4; ++i) SetDlgItemText(130 + i, s.separators[i]);
    }

    int Activate() override
    {
        Refresh();
        return 0;
    }

    int WizNext() override
    {
        if (RefuseQuotedText(this, Ids(130, 133))) return -1;
        QWizzState& s = st();
        s.includeCategory = IsChecked(this, 102);
        s.includeValue = IsChecked(this, 103);
        s.includeAbsorbance = IsChecked(this, 104);
        s.includeConcentration = IsChecked(this, 105);
        // An untouched separator of the method's long result stays as it is, even an empty one.
        const bool fromMethod = std::any_of(s.generatedAsRead.begin(), s.generatedAsRead.end(),
                                            [](const twostr& t) { return t.name == "LongResult"; });
        for (int i = 0; i < 4; ++i) {
            const std::string t = CutUtf8(GetDlgItemText(130 + i), kSeparatorBytes);
            // Otherwise an empty separator is stored as a single space.
            if (!fromMethod || t != s.separators[i]) s.separators[i] = t.empty() ? " " : t;
        }
        return 0;
    }

private:
    static bool EqualNoCase(const std::string& a, const char* b)
    {
        // Only a is folded to lowercase, so b must be given in lowercase.
        const std::string lb(b);
        if (a.size() != lb.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != lb[i]) return false;
        return true;
    }

    void Refresh()
    {
        const QWizzState& s = st();
        const std::string& v = s.valueToCompare;
        // A value to compare that is empty, avg(od) or conc (in any case) counts as plain: its
        // column is unchecked and disabled with its format button.
        const bool plain = EqualNoCase(v, "avg(od)") || EqualNoCase(v, "conc") || v.empty();
        if (plain) SetChecked(this, 103, false);
        Enable(this, 103, !plain);
        Enable(this, 113, !plain);
        // Without standards (mode 0) the concentration column is unchecked and disabled.
        if (s.mode == 0) SetChecked(this, 105, false);
        Enable(this, 105, s.mode != 0);
        Enable(this, 115, s.mode != 0);
        if (s.thresholdCount == 0) SetChecked(this, 102, false);
        Enable(this, 102, s.thresholdCount != 0);
        // order lists the checked columns among value, absorbance and concentration, and their
        // captions fill places 121 onward: with absorbance and concentration checked, their
        // captions go to 121 and 122, and 123 is hidden.
        int m = 0;
        int order[3];
        for (int i = 0; i < 3; ++i) {
            const bool on = IsChecked(this, 103 + i);
            Show(this, 113 + i, on);
            if (on) order[m++] = i;
        }
        // With categories but no other column checked, the category column is forced on, so some
        // column is included.
        if (s.thresholdCount != 0 && m == 0) SetChecked(this, 102, true);
        Show(this, 120, IsChecked(this, 102));
        Show(this, 116, m > 0);
        Show(this, 130, m > 0);
        for (int p = 0; p < 3; ++p) {
            if (p < m) SetDlgItemText(121 + p, captions_[order[p]]);
            Show(this, 121 + p, p < m);
            Show(this, 131 + p, p < m);
        }
    }

    void Format(QWizzFormat& f)
    {
        MyFormatDlg dlg(this, f);
        // The dialog's result is not needed: the format changes only on OK.
        dlg.Execute();
    }

    std::string captions_[3];
};

// ---------------------------------------------------------------------------------------------
class QWizzValidation : public QWizzPage {
public:
    static constexpr int kList = 102, kEdit = 103;

    // The validation conditions are named under the "cond" prefix's rule.
    explicit QWizzValidation(QWizzAll& wiz)
        : QWizzPage(wiz, 7404, QWizzAll::kValidationPage),
          list_(new QVarList(this, kList, kNameColour, nullptr, &wiz.st.validations)),
          edit_(new QGEdit(this, list_, this, kEdit, true)), pair_(new TOkCancelGadgetWin(this)),
          series_(*this, *list_, *edit_, wiz.st.validations, *pair_, "cond")
    {
        list_->Activate(true);
        OnMessage(kVarListCharToItem, [this](TParam1 p1, TParam2) { return series_.CharToItem(LOWORD(p1)); });
    }

protected:
    void SetupWindow() override
    {
        QWizzPage::SetupWindow();
        list_->Refill();
        edit_->Open(nullptr);
        edit_->ShowWindow(SW_SHOW);
        pair_->PlaceBeside(*edit_);
        ColourInPlaceEdit(*edit_);
    }

    // Only the in-place edit takes the expression wizard, in context 3.
    int ExpressionContext(int id) const override { return id == kEdit ? 3 : -1; }

    TResult EvCommand(unsigned id, TWindow* control, unsigned notifyCode) override
    {
        return RouteToSeries(series_, kList, kEdit, id, notifyCode) ? 0 : QWizzPage::EvCommand(id, control, notifyCode);
    }

    int WizNext() override
    {
        auto& v = st().validations;
        // Trailing empty conditions are dropped; the first empty one left between others is
        // selected, and the user's answer alone decides whether the page is left.
        series_.DropTrailingEmpty();
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v[i].text.empty()) continue;
            list_->SetSelIndex(static_cast<int>(i));
            edit_->Open(nullptr);
            return AskContinue(this, GetResString(3257)) ? 0 : -1;
        }
        int bad = 0, position = 0;
        // Otherwise every condition goes through the parser check; the first one refused is opened
        // with the caret at its fault.
        if (guard_.AcceptAll(this, v, bad, position)) return 0;
        series_.ShowDefinition(bad, position);
        return -1;
    }

private:
    QVarList* list_;
    QGEdit* edit_;
    TOkCancelGadgetWin* pair_;
    QDefinitionSeries series_;
    ExpressionGuard guard_;
};

// ---------------------------------------------------------------------------------------------
class QWizzMeasurement : public QWizzPage {
public:
    explicit QWizzMeasurement(QWizzAll& wiz) : QWizzPage(wiz, 7405, QWizzAll::kMeasurementPage)
    {
        // 802 and 804 are the measurement and reference filter boxes, 803 the reference check box,
        // 806 the reader options button.
        meas_ = new TComboBox(this, 802);
        ref_ = new TComboBox(this, 804);
        new TCheckBox(this, 803);
        OnCommand(803, [this] {
            // Focus goes to the box itself; the reference controls then follow its check.
            if (TWindow* b = GetDlgItem(803)) b->SetFocus();
            ShowReference();
        });
        OnCommand(806, [this] {
            // The options dialog opens only with a reader; the caption then shows the options in
            // st.
            if (gReader) gReader->OptionsDialog(this, st().readerOptions);
            OptionsCaption();
        });
    }

protected:
    void SetupWindow() override
    {
        QWizzPage::SetupWindow();
        const QWizzState& s = st();
        // Only filters above zero are offered, and both boxes get the same list.
        for (int i = 0; i < GetFilterCount(); ++i)
            if (const int f = GetFilter(i); f > 0) {
                meas_->AddString(std::to_string(f));
                ref_->AddString(std::to_string(f));
            }
        Select(*meas_, s.measFilter);
        Select(*ref_, s.refFilter);
        SetChecked(this, 803, s.useReference != 0);
        ShowReference();
        // The options label and button show only for a reader that has options.
        const bool options = gReader && gReader->HasOptions();
        Show(this, 805, options);
        Show(this, 806, options);
        if (options) OptionsCaption();
    }

    int Activate() override
    {
        // Last page: Back and Finish.
        Buttons(Sheet::PSWIZB_BACK | Sheet::PSWIZB_FINISH);
        return 0;
    }

    int WizBack() override
    {
        Buttons(Sheet::PSWIZB_BACK | Sheet::PSWIZB_NEXT);
        return 0;
    }

    bool WizFinish() override
    {
        QWizzState& s = st();
        int measurement = 0, reference = s.refFilter;
        // Both boxes are read as whole numbers; if either is refused, the wizard stays open.
        if (!TakeWholeEdit(*this, 802, kFilterBoxField, measurement) || !TakeWholeEdit(*this, 804, kFilterBoxField, reference))
            return false;
        s.measFilter = measurement;
        s.refFilter = reference;
        s.useReference = IsChecked(this, 803) ? 1 : 0;
        unsigned bits = 0;
        // A filter outside 100 to 999 is questioned, the reference only when it is used; e.g.
        // measurement 50 with the reference off sets bit 2 only and asks with sentence 3258.
        if (s.useReference && (s.refFilter < 100 || s.refFilter > 999)) bits |= 1;
        if (s.measFilter < 100 || s.measFilter > 999) bits |= 2;
        if (bits) {
            std::vector<int> ids;
            if (bits & 2) ids.push_back(3258);
            if (bits & 1) ids.push_back(3259);
            ids.push_back(kContinueQuestion);
            if (!AskContinue(this, Question(ids))) return false;
        }
        // The settings are written only once the user has accepted every question.
        wiz_.WriteSettings();
        return true;
    }

private:
    // The method's filter is shown even when the reader's table lacks it.
    static void Select(TComboBox& box, int filter)
    {
        // A filter of 0 or less leaves the box without a selection; a filter the table lacks is
        // added to the box and selected.
        if (filter <= 0) return;
        const std::string text = std::to_string(filter);
        for (int i = 0; i < box.GetCount(); ++i)
            if (box.GetString(i) == text) {
                box.SetSelIndex(i);
                return;
            }
        box.SetSelIndex(box.AddString(text));
    }

    void ShowReference()
    {
        const bool on = IsChecked(this, 803);
        Show(this, 801, on);
        Show(this, 804, on);
    }

    void OptionsCaption()
    {
        if (!gReader) return;
        char buffer[64];
        // The caption text comes from the reader, which is given a 64-byte buffer.
        SetDlgItemText(806, gReader->GetOptionsText(buffer, sizeof buffer, st().readerOptions));
    }

    TComboBox* meas_;
    TComboBox* ref_;
};

}  // namespace

QWizzAll::QWizzAll(TWindow* parent, const QPlate* plate_) : TPropertySheet(parent, kSheetResId, TPoint(4, 4)), plate(plate_)
{
    const bool stored = plate && plate->calibr.stored;
    const bool standards = plate && plate->stdInUse;
    // 2 with a stored calibration, 1 with standards in use, 0 otherwise; mode 0 has no fit to set
    // and starts on the categories page.
    st.mode = stored ? 2 : standards ? 1 : 0;
    startPage_ = st.mode == 0 ? kCategoriesPage : kCurveFitPage;
    // Installed before any page makes its edits.
    InstallExpressionWizard();
    // Pages are added in index order: the presentation page steps to index_ ± 1, so each page's
    // index must be its place in this order.
    AddPage(new QWizzCurveFit(*this));
    AddPage(new QWizzCategories(*this));
    AddPage(new QWizzPresentation(*this));
    AddPage(new QWizzComposition(*this));
    AddPage(new QWizzValidation(*this));
    AddPage(new QWizzMeasurement(*this));
    SendHelpToOwner(*this);
}

void QWizzAll::ForgetPosition() { sPosition = TPoint(-1, -1); }

void QWizzAll::SetupWindow()
{
    TPropertySheet::SetupWindow();
    // The wizard's own buttons lead to the wizard's topic, not on to the main window's.
    for (int id : {ID_PSBACK, ID_PSNEXT, ID_PSFINISH, IDCANCEL})
        if (TWindow* button = GetDlgItem(id)) button->SetContextHelpId(kHelpId);
    // A non-zero start page is chosen once the sheet exists; page 0 is the default.
    if (startPage_ != 0) SetActivePage(startPage_);
    // Restored only after a wizard has closed; size and z-order stay.
    if (sPosition.x != -1 || sPosition.y != -1)
        SetWindowPos(nullptr, sPosition.x, sPosition.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
}

void QWizzAll::CleanupWindow()
{
    const TRect r = GetWindowRect();
    // Kept for the next wizard until ForgetPosition resets it.
    sPosition = TPoint(r.left, r.top);
    TPropertySheet::CleanupWindow();
}

}  // namespace vyn
