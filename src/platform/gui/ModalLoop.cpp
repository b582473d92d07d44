#include "platform/gui/ModalLoop.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "platform/gui/Window.h"

namespace vyn {

namespace {
std::vector<QEventLoop*> gLoops;
int gRuns = 0;
int gRunsWithoutWindow = 0;
int gBusyRuns = 0;
TModalRun* gInnermost = nullptr;

// Draws the windows again at once, so that a window just hidden goes from the screen while the
// operation keeps the program busy. Nothing queued runs here: a message posted before the
// operation keeps its turn.
void DrawOwedScreen()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->repaint();
}

// Modality only takes effect on a window that is shown after it is set.
void ShowModal(QWidget* w)
{
    if (w->isVisible()) w->hide();
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
}
}  // namespace

int BeginModal(TWindow& window)
{
    QWidget* w = window.Widget();
    if (!w) return -1;
    const Qt::WindowModality before = w->windowModality();
    ShowModal(w);
    // The modal window takes the keyboard at once, as a window system gives it to a new
    // window in front: the other windows could not take a key anyway.
    w->activateWindow();
    QEventLoop loop;
    gLoops.push_back(&loop);
    const int result = loop.exec();
    gLoops.pop_back();
    // The window leaves the modal run hidden: Qt takes a window out of its modal list only
    // when it hides while still modal, and a window left in that list keeps every other
    // window of the program deaf to clicks and close requests after it is gone.
    if (window.Widget() == w) {
        w->hide();
        w->setWindowModality(before);
    }
    return result;
}

void EndModal(int result)
{
    if (!gLoops.empty()) gLoops.back()->exit(result);
}

bool InModalLoop() { return !gLoops.empty(); }

TModalRun::TModalRun(TWindow* window, bool busy) : window_(window), outer_(gInnermost), busy_(busy)
{
    ++gRuns;
    gInnermost = this;
    widget_ = window_ ? window_->Widget() : nullptr;
    if (widget_) {
        modalityBefore_ = static_cast<int>(widget_->windowModality());
        ShowModal(widget_);
        widget_->activateWindow();
    } else {
        ++gRunsWithoutWindow;
    }
    if (busy_ && qApp) {
        ++gBusyRuns;
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
}

TModalRun::~TModalRun()
{
    if (busy_ && qApp) {
        QApplication::restoreOverrideCursor();
        --gBusyRuns;
    }
    // Hidden while still modal, the window leaves Qt's modal list (see BeginModal).
    if (widget_ && window_->Widget() == widget_) {
        widget_->hide();
        widget_->setWindowModality(static_cast<Qt::WindowModality>(modalityBefore_));
    }
    if (!widget_) --gRunsWithoutWindow;
    --gRuns;
    gInnermost = outer_;
}

void TModalRun::ShowAgain(TWindow& window)
{
    for (TModalRun* r = gInnermost; r; r = r->outer_) {
        QWidget* w = r->widget_;
        if (r->window_ != &window || !w || window.Widget() != w) continue;
        if (w->isVisible()) return;
        const bool before = w->testAttribute(Qt::WA_ShowWithoutActivating);
        w->setAttribute(Qt::WA_ShowWithoutActivating, true);
        ShowModal(w);
        w->setAttribute(Qt::WA_ShowWithoutActivating, before);
        return;
    }
}

bool TModalRun::Busy() { return gBusyRuns > 0; }

TDialogInBusyRun::TDialogInBusyRun() : busy_(TModalRun::Busy())
{
    if (busy_) QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
}

TDialogInBusyRun::~TDialogInBusyRun()
{
    if (busy_) QApplication::restoreOverrideCursor();
}

void TDialogInBusyRun::DialogGone()
{
    if (busy_) DrawOwedScreen();
}

bool InModalRun() { return gRuns > 0 || !gLoops.empty() || QApplication::activeModalWidget() != nullptr; }

bool BlockedByModalRun(const TWindow& window)
{
    QWidget* w = window.Widget();
    QWidget* modal = QApplication::activeModalWidget();
    // A run without a window of its own blocks every window but a modal dialog shown during it.
    if (!modal) return gRunsWithoutWindow > 0;
    if (!w) return false;
    // The modal window itself, and the windows it owns, take input.
    for (QWidget* p = w->window(); p; p = p->parentWidget() ? p->parentWidget()->window() : nullptr)
        if (p == modal) return false;
    return true;
}

}  // namespace vyn
