/*
 * Shows one sample of the plate as a graph: its wells' concentrations against their signals as
 * points, the calibration curve's drawing and range limits, a title with the sample's number and
 * ident, and an axis label with its result or error. The view keeps a raw pointer to its sample
 * and checks it against the plate's list on every use through Sample(), so renumbering, removal or
 * a reload either rebuilds the graph or makes the view drop the sample. Rebuild copies the points
 * into the view's own vectors, and both SetData and PrepareHeader hand out pointers into them,
 * which hold only until the next Rebuild clears them. Commands and their enablers are registered
 * once in Init and test the same conditions, so a command runs only when its enabler would allow
 * it.
 */
#include "views/QNView.h"

#include "document/QDoc.h"
#include "evaluator/NoValue.h"
#include "plate/QNSample.h"
#include "plate/Utilities.h"
#include "platform/core/StringTable.h"
#include "printing/PageSettings.h"
#include "printing/QMethodSummaryPrintout.h"
#include "views/QSView.h"
#include "views/ViewShell.h"

namespace vyn {

namespace {

// True when the plate holds either measured or data values; CanCalculate needs one of them.
bool HasValues(const QPlate& p) { return p.measuredCount != 0 || p.dataCount != 0; }

// The shell's dialogs for this window, or null when the shell has no dialogs hook; the commands
// that need dialogs then do nothing.
IDocDialogs* Dialogs(TWindow* w) { return GetViewShell().dialogs ? GetViewShell().dialogs(w) : nullptr; }

}  // namespace

// Takes the sample index from gPendingViewSample.
QNView::QNView(QDoc& doc, TWindow* parent) : QNView(doc, gPendingViewSample, parent) {}

QNView::QNView(QDoc& doc, int sampleIndex, TWindow* parent)
    : QCrvWindow(parent), TView(doc), doc_(doc), plate_(doc.GetPlate()), index_(sampleIndex)
{
    // The sample is looked up only for an index inside the plate's list; otherwise sample_ keeps
    // its initial value and the view shows no sample.
    if (index_ >= 0 && index_ < plate_.sampleCount) sample_ = plate_.GetSample(index_);
    Init();
}

void QNView::Init()
{
    // The display options start from the plate's stored settings; ToggleDisplay writes them back.
    SetXLog(plate_.curveLogX);
    SetYLog(plate_.curveLogY);
    SetAreaFlag(plate_.curveGrid);
    TPrintout::SetTitle("Sample");

    OnCommand(cmSampleStatus, [this] {
        if (!Sample()) return;
        if (IDocDialogs* ui = Dialogs(this)) doc_.ShowSampleStatus(*ui, SampleIndex());
    });
    OnCommand(cmCalculateSample, [this] { CmCalculate(); });
    OnCommand(cmSampleDefinition, [this] {
        if (!Sample()) return;
        if (IDocDialogs* ui = Dialogs(this)) doc_.EditSampleDefinition(*ui, SampleIndex(), 0);
    });
    OnCommand(cmExcludePoints, [this] { if (HasSelection()) MarkSelected(true); });
    OnCommand(cmIncludePoints, [this] { if (HasSelection()) MarkSelected(false); });
    OnCommand(cmInvertPoints, [this] { InvertSelected(); });
    OnCommand(cmRestorePoints, [this] { if (PendingCount()) RestoreMarks(); });
    // Each lambda captures its own id by value, so each of the three commands toggles its own
    // option.
    for (unsigned id : {cmLogX, cmLogY, cmGrid}) OnCommand(id, [this, id] { ToggleDisplay(id); });
    OnCommand(cmHelpContext, [] {
        if (GetViewShell().help) GetViewShell().help(kHelpContext);
    });

    auto always = [](TCommandEnabler& ce) { ce.Enable(true); };
    OnCommandEnable(cmModeButtonIdle, always);
    OnCommandEnable(cmSampleDefinition, always);
    OnCommandEnable(cmSampleStatus, [this](TCommandEnabler& ce) { ce.Enable(Sample() != nullptr); });
    // Enabled both for an uncalculated sample and for pending point marks; CmCalculate decides
    // which of the two it does.
    OnCommandEnable(cmCalculateSample, [this](TCommandEnabler& ce) { ce.Enable(CanCalculate() || PendingCount() > 0); });
    for (unsigned id : {cmExcludePoints, cmIncludePoints, cmInvertPoints})
        OnCommandEnable(id, [this](TCommandEnabler& ce) { ce.Enable(HasSelection()); });
    OnCommandEnable(cmRestorePoints, [this](TCommandEnabler& ce) { ce.Enable(PendingCount() > 0); });
    OnCommandEnable(cmLogX, [this](TCommandEnabler& ce) { ce.Enable(true); ce.SetCheck(GetXLog()); });
    OnCommandEnable(cmLogY, [this](TCommandEnabler& ce) { ce.Enable(true); ce.SetCheck(GetYLog()); });
    OnCommandEnable(cmGrid, [this](TCommandEnabler& ce) { ce.Enable(true); ce.SetCheck(GetGrid()); });
    for (unsigned id : {cmShowPlate, cmShowList, cmShowCurve})
        OnCommandEnable(id, [](TCommandEnabler& ce) { ce.Enable(true); ce.SetCheck(TCommandEnabler::Unchecked); });
    OnCommandEnable(cmShowSampleGraph, [](TCommandEnabler& ce) { ce.Enable(true); ce.SetCheck(TCommandEnabler::Checked); });
}

QNView::~QNView()
{
    if (IsWindow()) Destroy();  // nothing may paint the graph while it is taken down
    // Runs after the window is gone, so the shell no longer has this view as its active view.
    ForgetActiveView(this);
}

void QNView::SetupWindow()
{
    QCrvWindow::SetupWindow();
    SetContextHelpId(kHelpContext);
    // Rebuild runs after the base setup so the title and points go to a window that exists.
    Rebuild();
}

QNSample* QNView::Sample() const
{
    // The view follows its sample when renumbering or fixing moves it in the list; a sample
    // no longer in the list (it may be freed already) is shown no more.
    if (!sample_) return nullptr;
    // Only pointers are compared, so a freed sample is never read; the dynamic_cast gives null if
    // the sample found is not a QNSample.
    for (int i = 0; i < plate_.sampleCount; ++i)
        if (plate_.GetSample(i) == sample_) return dynamic_cast<QNSample*>(sample_);
    return nullptr;
}

int QNView::SampleIndex() const
{
    const QNSample* s = Sample();
    // Falls back to the constructor's index once the sample is gone.
    return s ? s->index : index_;
}

double QNView::CurveY(double x) { return plate_.calibr.CurveY(x); }

bool QNView::CanCalculate() const
{
    const QNSample* s = Sample();
    return s && HasValues(plate_) && s->resultState == rsNotCalculated;
}

std::string QNView::TitleText() const
{
    const QNSample* s = Sample();
    if (!s) return {};
    // A sequential sample is named by its sequence number, e.g. 3 with ident "Serum" gives "3.:
    // Serum"; any other sample is named by letters made from its index.
    std::string t = s->IsSequential() ? std::to_string(s->SeqNumber()) : IndexToLetters(s->index);
    return t + ".: " + s->ident;
}

std::string QNView::LabelText(bool& highlight) const
{
    // Reset first so every path except an error leaves it false.
    highlight = false;
    const QNSample* s = Sample();
    if (!s) return {};
    bool isText = false;
    switch (s->resultState) {
    case rsError:
        highlight = true;
        // Only the most recent error text is shown, highlighted; an empty error list shows an
        // empty label.
        return s->errorTexts.empty() ? std::string() : s->errorTexts.back();
    case rsNotCalculated: return GetResStringStd(1635);
    case rsCalculated: {
        std::string t = plate_.SampleResultText(*s, isText);
        // The plate's units follow the result after a space only when the sample has no
        // categories.
        if (s->CategoriesEmpty()) t += " " + plate_.units;
        return t;
    }
    default: return plate_.SampleResultText(*s, isText);
    }
}

void QNView::Rebuild()
{
    const QNSample* s = Sample();
    shownTitle_ = TitleText();
    QCrvWindow::SetTitle(shownTitle_.c_str());
    bool highlight = false;
    const std::string label = LabelText(highlight);
    SetXLabel(label.c_str(), highlight);
    const auto& r = plate_.calibr.results;
    // The results vector may be shorter than the indices asked for; a missing entry counts as
    // NoValue.
    auto res = [&r](int i) { return i < static_cast<int>(r.size()) ? r[static_cast<std::size_t>(i)] : NoValue; };
    SetCurve(res(crDrawLo), res(crDrawHi), res(crRangeLo), res(crRangeHi));
    x_.clear();
    y_.clear();
    flags_.clear();
    if (s) {
        // Points are limited to the shortest of pointCount and the three arrays, so unequal sizes
        // never read past a vector; e.g. pointCount 8 with 6 signals gives 6 points.
        const int n = std::min({s->pointCount, static_cast<int>(s->wellConcs.size()), static_cast<int>(s->signals.size()),
                                static_cast<int>(s->flags.size())});
        for (int i = 0; i < n; ++i) {
            x_.push_back(s->wellConcs[static_cast<std::size_t>(i)]);
            y_.push_back(s->signals[static_cast<std::size_t>(i)]);
            // Only the excluded and second-colour bits reach the graph.
            flags_.push_back(s->flags[static_cast<std::size_t>(i)] & (kExcluded | kSecondColour));
        }
    }
    // Passes pointers into the view's vectors; they stay valid until the next Rebuild clears and
    // refills them.
    SetData(x_.data(), y_.data(), static_cast<int>(x_.size()), flags_.data(), true);
    SetMarkers(NoValue, NoValue);
    // Refresh only for an existing window, because Rebuild also runs from notifications that may
    // arrive before or after the window exists.
    if (IsWindow()) Refresh();
}

bool QNView::VnNotify(int event, long item)
{
    switch (event) {
    case vnPlateChanged:
        // A plate read again holds new samples: the old pointer is forgotten and the graph is
        // rebuilt once, and later notifications see sample_ null and skip this.
        if (!Sample()) {
            // The plate was read again: its samples are new ones.
            if (sample_) {
                sample_ = nullptr;
                Rebuild();
            }
        } else if (plate_.rst.SampleChanged(SampleIndex()) || TitleText() != shownTitle_) {
            Rebuild();
        }
        return true;
    case vnSampleRemoved:
        // Its sample gone, the view goes too; without a shell to close it, it shows nothing.
        if (sample_ && !Sample()) {
            sample_ = nullptr;
            Rebuild();
            if (GetViewShell().closeView) GetViewShell().closeView(*this);  // this view is gone now
        } else if (Sample() && TitleText() != shownTitle_) {
            Rebuild();  // a sample before it went: its number moved up
        }
        return true;
    case vnPresentationChanged:
        // Item 8 is ignored; any other item with bit 2 or 16 set rebuilds, e.g. 18 does and 4 does
        // not.
        if (item != 8 && (item & (2 | 16))) Rebuild();
        return true;
    default: return true;
    }
}

void QNView::CmCalculate()
{
    if (!Sample()) return;
    // Calculation comes first; otherwise the pending point marks are written to the sample through
    // the document.
    if (CanCalculate()) doc_.CalculateSample(SampleIndex());
    else if (PendingCount() > 0) doc_.SetSamplePointFlags(SampleIndex(), Flags());
}

void QNView::ToggleDisplay(unsigned id)
{
    if (id == cmLogX) SetXLog(!GetXLog());
    else if (id == cmLogY) SetYLog(!GetYLog());
    else SetAreaFlag(!GetGrid());
    // All three options go to the document after each toggle, not just the one changed.
    doc_.SetDisplayOptions(GetXLog(), GetYLog(), GetGrid());
}

void QNView::EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags)
{
    if (key == VK_RETURN) {
        // Return posts one calculation per press, ignores key repeats, and never reaches the base
        // class.
        if (!(flags & KF_REPEAT)) PostCommand(cmCalculateSample);
        return;
    }
    QCrvWindow::EvKeyDown(key, repeatCount, flags);
}

void QNView::Activated(bool active)
{
    if (GetViewShell().barsChanged) GetViewShell().barsChanged(*this, GraphViewBars(active, {cmSampleDefinition, gdSeparator, cmShowPlate, cmShowList, cmShowCurve, cmShowSampleGraph, cmSampleStatus}, cmCalculateSample, 5));
    if (!active) return;
    SetActiveView(&doc_, this);
    if (IsWindow() && !HasFocus()) SetFocus();
    // The document hears of the focused sample only while the sample is still in the list.
    if (Sample()) doc_.NotifySampleFocused(SampleIndex());
}

// --- printing --------------------------------------------------------------------------------

void QNView::PrepareHeader()
{
    QMethodSummaryPrintout::FillReportHeader(plate_, doc_.GetDocPath(), header);
    dateText = DateTimeText();
    // The axes are laid out before their values are copied into the records.
    EnsureLayout();
    title = TitleText();
    xCaption = plate_.units;
    for (int k = 0; k < 2; ++k) {
        const Axis& a = k == 0 ? XAxis() : YAxis();
        AxisRecord& rec = k == 0 ? xAxis : yAxis;
        rec.log = a.log;
        rec.grid = GetGrid();
        rec.min = a.first;
        rec.max = a.last;
        rec.step = a.step;
        rec.steps = a.intervals;
        // Log axes print without minor ticks.
        rec.minorTicks = a.log ? 0 : a.minor;
        rec.firstDecade = a.firstDecade;
        rec.lastDecade = a.lastDecade;
    }
    const auto& r = plate_.calibr.results;
    auto res = [&r](int i) { return i < static_cast<int>(r.size()) ? r[static_cast<std::size_t>(i)] : NoValue; };
    curveFrom = res(crDrawLo);
    curveTo = res(crDrawHi);
    markFrom = res(crRangeLo);
    markTo = res(crRangeHi);
    // The printout points into the same vectors that the last Rebuild filled.
    pointCount = static_cast<int>(x_.size());
    pointX = x_.data();
    pointY = y_.data();
    pointFlags = flags_.data();
    message.reset();
    // The message depends on State(): a resource text for -2, a single space for -1, none
    // otherwise.
    if (State() == -2) message = GetResStringStd(1659);
    else if (State() == -1) message = " ";
}

void QNView::PrintLegend()
{
    const QNSample* s = Sample();
    if (!s) return;
    bool isText = false;
    switch (s->resultState) {
    case rsError:
        // Follows LabelText's cases, but the printout wraps its text and an empty error list
        // prints nothing.
        if (!s->errorTexts.empty()) PrintWrapped(s->errorTexts.back());
        break;
    case rsNotCalculated: PrintWrapped(GetResStringStd(1635)); break;
    case rsCalculated: {
        // The result sits between the resource texts 3140 and 3141, with the units appended
        // directly after them when the sample has no categories.
        std::string t = GetResStringStd(3140) + plate_.SampleResultText(*s, isText) + GetResStringStd(3141);
        if (s->CategoriesEmpty()) t += plate_.units;
        // The legend has lines to spare below: a result wider than the page goes on there
        // rather than being cut at the margin.
        PrintWrapped(t);
        break;
    }
    default: PrintWrapped(GetResStringStd(3140) + plate_.SampleResultText(*s, isText)); break;
    }
}

}  // namespace vyn
