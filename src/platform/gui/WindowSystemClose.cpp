#include "platform/gui/WindowSystemClose.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef VYN_HAVE_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

#include "platform/gui/Application.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/Window.h"

namespace vyn {

namespace {

// Top-level windows whose native window is gone while the widget still stands.
std::vector<QPointer<QWidget>> gGone;

bool IsGone(QWidget* w)
{
    for (const auto& g : gGone)
        if (g == w) return true;
    return false;
}

void Forget(QWidget* w)
{
    std::erase_if(gGone, [w](const QPointer<QWidget>& g) { return !g || g == w; });
}

void ClosedByWindowSystem(QPointer<QWidget> w, bool shownWhenDestroyed)
{
    if (!w || !IsGone(w)) return;
    // The close box's way: the window's own close command decides (a modal run's window
    // ends its run, the main window asks about changed documents), and a window that a modal
    // run blocks refuses. A window that was hidden when its native window went (the main
    // window behind the preview) was closed by no one, even when the program has shown it
    // again since, in the same batch of events (the preview closed at once): it only gets a
    // native window again.
    if (shownWhenDestroyed && w->isVisible()) w->close();
    // Kept open: once the close command's own posted steps have run, it shows again. The
    // window system gives the keyboard to no window when the one it had is destroyed: the
    // program's window in front takes it back.
    QTimer::singleShot(0, QCoreApplication::instance(), [w] {
        ShowAgainIfGone(w);
        if (QApplication::activeWindow()) return;
        QWidget* front = QApplication::activeModalWidget();
        if (!front)
            if (TApplication* app = TApplication::Current(); app && app->GetMainWindow())
                front = app->GetMainWindow()->Widget();
        if (front && front->isVisible()) {
            front->raise();
            front->activateWindow();
        }
    });
}

// The X11 event that tells that a window was destroyed (DestroyNotify), read from the
// protocol's own layout: type byte, pad, sequence, event window, window.
class DestroyWatch : public QAbstractNativeEventFilter {
public:
    DestroyWatch()
    {
#ifdef VYN_HAVE_XCB
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* conn = x11 ? x11->connection() : nullptr;
        if (!conn || xcb_connection_has_error(conn)) return;
        static const char name[] = "WM_DELETE_WINDOW";
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(conn, 1, sizeof name - 1, name);
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(conn, cookie, nullptr)) {
            deleteWindow_ = reply->atom;
            std::free(reply);
        }
#endif
    }

    // The window manager's close (WM_DELETE_WINDOW) of a top-level window that a modal run
    // blocks: the toolkit drops it before the window sees it. The window itself may still take
    // it where its run is one the close can end (see TWindow::EvCloseWhileBlocked).
    bool CloseOfBlockedWindow(const unsigned char* bytes) const
    {
        constexpr unsigned kClientMessage = 33;
        if (deleteWindow_ == 0 || (bytes[0] & 0x7F) != kClientMessage || bytes[1] != 32) return false;
        std::uint32_t window = 0, protocol = 0;
        std::memcpy(&window, bytes + 4, sizeof window);
        std::memcpy(&protocol, bytes + 12, sizeof protocol);
        if (protocol != deleteWindow_) return false;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            const QWindow* handle = top->windowHandle();
            if (!handle || !handle->handle() || static_cast<std::uint32_t>(handle->winId()) != window) continue;
            if (!top->isVisible() || !BlockedByModalRun(top)) return false;
            // Taken after the event, outside the native filter.
            QPointer<QWidget> w(top);
            QTimer::singleShot(0, QCoreApplication::instance(), [w] {
                if (!w || !BlockedByModalRun(w)) return;
                if (TWindow* win = TWindow::FromWidget(w)) win->EvCloseWhileBlocked();
            });
            return true;
        }
        return false;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !message) return false;
        const auto* bytes = static_cast<const unsigned char*>(message);
        if (CloseOfBlockedWindow(bytes)) return false;
        constexpr unsigned kDestroyNotify = 17;
        if ((bytes[0] & 0x7F) != kDestroyNotify) return false;
        std::uint32_t window = 0;
        std::memcpy(&window, bytes + 8, sizeof window);
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // The native window the widget has now: the toolkit makes a new one in place of the
            // old when a shown window needs it (a tool tip on each show), and the widget's own
            // id still names the old one, whose DestroyNotify comes after.
            const QWindow* handle = top->windowHandle();
            if (!handle || !handle->handle() || static_cast<std::uint32_t>(handle->winId()) != window) continue;
            // A hidden window (the main window while the preview shows) is not closed, but it
            // too gets a native window again before it is shown: one mapped from a destroyed
            // native window would never appear.
            QPointer<QWidget> w(top);
            if (!IsGone(top)) gGone.push_back(w);
            // Handled once Qt has taken in the event itself; whether the window was on the
            // screen is what it is now, before the events behind this one are handled.
            const bool shown = top->isVisible();
            QTimer::singleShot(0, QCoreApplication::instance(), [w, shown] { ClosedByWindowSystem(w, shown); });
            return false;
        }
        return false;
    }

private:
    std::uint32_t deleteWindow_ = 0;
};

}  // namespace

void InstallWindowSystemWatch()
{
    static DestroyWatch* watch = nullptr;
    if (watch || !QCoreApplication::instance()) return;
    watch = new DestroyWatch;
    QCoreApplication::instance()->installNativeEventFilter(watch);
}

void ShowAgainIfGone(QWidget* window)
{
    if (!window) return;
    QWidget* top = window->window();
    if (!IsGone(top)) return;
    Forget(top);
    if (!top->isVisible()) {
        // Closed after all, or hidden: a later show makes a native window of its own.
        if (QWindow* h = top->windowHandle()) h->destroy();
        return;
    }
    // A window that a running run blocks (a job, a measurement, a dialog over it) comes back
    // behind the run's window and blocked until the run ends: shown without taking the
    // activation, then the run's window is shown again above it.
    QWidget* front = BlockedByModalRun(top) ? QApplication::activeModalWidget() : nullptr;
    if (front == top) front = nullptr;
    const bool withoutActivating = top->testAttribute(Qt::WA_ShowWithoutActivating);
    if (front) top->setAttribute(Qt::WA_ShowWithoutActivating, true);
    const QRect geometry = top->geometry();
    const bool maximized = top->isMaximized();
    // Only taken off the screen: a dialog's own hide would end its modal loop.
    top->QWidget::setVisible(false);
    if (QWindow* h = top->windowHandle()) h->destroy();
    top->setGeometry(geometry);
    if (maximized) top->showMaximized();
    else top->show();
    if (front) {
        top->setAttribute(Qt::WA_ShowWithoutActivating, withoutActivating);
        // Shown again, the run's window is again the front one of the modal windows, and the
        // window system knows it as the new window's own: a window manager hands the keyboard
        // to it when the user clicks the blocked window. Only a dialog's own hide would end
        // its run.
        front->QWidget::setVisible(false);
        front->QWidget::setVisible(true);
        front->raise();
        front->activateWindow();
    }
}

}  // namespace vyn
