#include "platform/gui/ModalLoop.h"

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Window.h"

namespace vyn {

namespace {
std::vector<QEventLoop*> gLoops;

struct Run {
    TModalRun* run;
    QPointer<QWidget> window;
    std::function<void()> cancel;
    // Being ended as its Cancel: a run that begins inside it answers as its Cancel at once.
    bool ending = false;
};
std::vector<Run> gRuns;
std::deque<std::function<void()>> gWaiting;
bool gFlushQueued = false;
int gInnerWaits = 0;

QWidget* MainWidget()
{
    TApplication* app = TApplication::Current();
    TWindow* main = app ? app->GetMainWindow() : nullptr;
    return main ? main->Widget() : nullptr;
}

void QueueFlush(int delayMs);

int gBusyRuns = 0;
// How long a window manager may take to remove a closed dialog's frame.
constexpr int kFrameGoneMs = 150;
TWaitRun* gInnermostWait = nullptr;

// Draws the windows again at once, so that a window just hidden goes from the screen while the
// operation keeps the program busy, and the cursor set just before shows with them: drawing
// hands both to the window system. Nothing queued runs here: a message posted before the
// operation keeps its turn.
void DrawOwedScreen()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->repaint();
}

// Modality only takes effect on a window that is shown after it is set. A window shown modal
// from the start is left on the screen: hidden and shown again at once, a window that a window
// manager holds in its frame can stay unmapped for good, as the window manager may take the
// new map request while it is still releasing the window from the hide.
void ShowModal(QWidget* w)
{
    if (w->isVisible()) {
        if (w->windowModality() == Qt::ApplicationModal) return;
        w->hide();
    }
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
}

// Runs what waited for the modal runs to end, unless a run has begun again meanwhile. A run
// that is no run of ours (a job that only disabled the main window) is not told to us when it
// ends: it is looked at again a little later.
void FlushWaiting()
{
    gFlushQueued = false;
    while (!gWaiting.empty()) {
        if (ModalRunActive()) {
            if (gRuns.empty()) QueueFlush(100);
            return;
        }
        std::function<void()> action = std::move(gWaiting.front());
        gWaiting.pop_front();
        if (action) action();
    }
}

void QueueFlush(int delayMs)
{
    if (gFlushQueued || !QCoreApplication::instance()) return;
    gFlushQueued = true;
    QTimer::singleShot(delayMs, QCoreApplication::instance(), [] { FlushWaiting(); });
}
}  // namespace

TModalRun::TModalRun(QWidget* window)
{
    for (const Run& r : gRuns)
        if (r.ending) cancelled_ = true;
    gRuns.push_back({this, window, {}, cancelled_});
}

TModalRun::~TModalRun()
{
    for (auto it = gRuns.rbegin(); it != gRuns.rend(); ++it)
        if (it->run == this) {
            gRuns.erase(std::next(it).base());
            break;
        }
    if (gRuns.empty() && !gWaiting.empty()) QueueFlush(0);
}

void TModalRun::SetWindow(QWidget* window)
{
    for (Run& r : gRuns)
        if (r.run == this) r.window = window;
}

void TModalRun::SetCancel(std::function<void()> cancel)
{
    for (Run& r : gRuns)
        if (r.run == this) r.cancel = std::move(cancel);
}

bool EndModalRunsFrom(QWidget* window)
{
    if (!window) return false;
    std::size_t from = gRuns.size();
    for (std::size_t i = 0; i < gRuns.size(); ++i)
        if (gRuns[i].window == window) {
            from = i;
            break;
        }
    if (from == gRuns.size()) return false;
    // Marked first: a run that a Cancel below begins (a message its handler shows) is already
    // inside an ending run.
    for (std::size_t i = from; i < gRuns.size(); ++i) {
        gRuns[i].ending = true;
        gRuns[i].run->cancelled_ = true;
    }
    // Innermost first. A Cancel only tells its loop to return, which it does once the loops
    // inside it have returned; the runs themselves leave the list as their owners end them.
    for (std::size_t i = gRuns.size(); i-- > from;) {
        if (i >= gRuns.size()) continue;
        std::function<void()> cancel = std::move(gRuns[i].cancel);
        if (cancel) cancel();
    }
    return true;
}

TInnerWait::TInnerWait() { ++gInnerWaits; }

TInnerWait::~TInnerWait()
{
    if (--gInnerWaits == 0 && gRuns.empty() && !gWaiting.empty()) QueueFlush(0);
}

bool ModalRunActive()
{
    if (!gRuns.empty() || gInnerWaits > 0 || QApplication::activeModalWidget()) return true;
    QWidget* main = MainWidget();
    return main && main->isVisible() && !main->isEnabled();
}

bool BlockedByModalRun(QWidget* window)
{
    if (!window) return false;
    QWidget* top = window->window();
    if (!top->isEnabled()) return true;
    QWidget* modal = nullptr;
    if (!gRuns.empty()) {
        modal = gRuns.back().window;
        // A run with no window of its own keeps every window waiting.
        if (!modal) return true;
    } else {
        modal = QApplication::activeModalWidget();
        if (!modal) return false;
    }
    for (QWidget* p = top; p; p = p->parentWidget())
        if (p == modal) return false;
    return true;
}

bool BlockedByModalRun(const TWindow& window) { return BlockedByModalRun(window.Widget()); }

void WhenModalRunsEnd(std::function<void()> action)
{
    if (!ModalRunActive() && gWaiting.empty()) {
        if (action) action();
        return;
    }
    gWaiting.push_back(std::move(action));
    if (gRuns.empty()) QueueFlush(100);
}

void ShownModalFromTheStart(TWindow& window)
{
    QWidget* w = window.Widget();
    if (w && !w->isVisible()) w->setWindowModality(Qt::ApplicationModal);
}

int BeginModal(TWindow& window)
{
    QWidget* w = window.Widget();
    if (!w) return -1;
    TModalRun run(w);
    if (run.Cancelled()) return IDCANCEL;
    const Qt::WindowModality before = w->windowModality();
    ShowModal(w);
    // The modal window takes the keyboard at once, as a window system gives it to a new
    // window in front: the other windows could not take a key anyway.
    w->activateWindow();
    QEventLoop loop;
    gLoops.push_back(&loop);
    run.SetCancel([&loop] { loop.exit(IDCANCEL); });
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

TWaitRun::TWaitRun(TWindow* window, bool busy)
    : window_(window), outer_(gInnermostWait), busy_(busy), run_(window ? window->Widget() : nullptr)
{
    gInnermostWait = this;
    widget_ = window_ ? window_->Widget() : nullptr;
    if (widget_) {
        modalityBefore_ = static_cast<int>(widget_->windowModality());
        ShowModal(widget_);
        widget_->activateWindow();
    }
    if (busy_ && qApp) {
        ++gBusyRuns;
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        // The user sees at once that the program is busy, not a window left over from the
        // command that started the operation.
        DrawOwedScreen();
    }
}

TWaitRun::~TWaitRun()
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
    gInnermostWait = outer_;
}

void TWaitRun::ShowAgain(TWindow& window)
{
    for (TWaitRun* r = gInnermostWait; r; r = r->outer_) {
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

bool TWaitRun::Busy() { return gBusyRuns > 0; }

TDialogInBusyRun::TDialogInBusyRun() : busy_(TWaitRun::Busy())
{
    if (busy_) QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
}

TDialogInBusyRun::~TDialogInBusyRun()
{
    if (busy_) QApplication::restoreOverrideCursor();
}

void TDialogInBusyRun::DialogGone()
{
    if (!busy_) return;
    // The wait cursor is back before the screen is drawn, or the run would go on under the
    // normal one until the next time the program draws.
    QApplication::restoreOverrideCursor();
    busy_ = false;
    DrawOwedScreen();
    // A window manager takes the dialog's frame away a moment later, and the window system
    // leaves the frame's picture where it stood until the program draws what it uncovered:
    // the drawing the window system asks for meanwhile is done, input waits. The dialog ran
    // a loop of its own, so nothing runs here out of its turn that could not have run there.
    QDeadlineTimer settled(kFrameGoneMs);
    while (!settled.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(10);
    }
}

}  // namespace vyn
