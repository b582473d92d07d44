#include "platform/gui/OutsideRequest.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <utility>

#if VYN_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace vyn {

namespace {

void RunFromLoop(std::function<void()> action)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(action), Qt::QueuedConnection);
    else
        action();
}

#if VYN_HAVE_XCB

// The program sends itself a message through the window system, to a window of its own that is
// never shown. The window system hands the message over after every event it had for the
// program before it: the keys the user typed, and the focus and window changes that decide
// where they go. Those events reach the toolkit in the same pass as the message, and the
// toolkit gives them to the windows before it returns to the loop, where the action runs.
class InputBarrier : public QObject, public QAbstractNativeEventFilter {
public:
    explicit InputBarrier(xcb_connection_t* conn) : QObject(QCoreApplication::instance()), conn_(conn)
    {
        const xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(conn_));
        window_ = xcb_generate_id(conn_);
        xcb_create_window(conn_, 0, window_, screen.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        bound_.setSingleShot(true);
        QObject::connect(&bound_, &QTimer::timeout, this, [this] { Release(asked_); });
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    void Ask(std::function<void()> action)
    {
        waiting_.emplace_back(++asked_, std::move(action));
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window_;
        message.type = XCB_ATOM_CARDINAL;
        message.data.data32[0] = asked_;
        xcb_send_event(conn_, 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(conn_);
        // Counted from the oldest request that waits: later ones do not put it off.
        if (!bound_.isActive()) bound_.start(kBoundMs);
    }

    bool nativeEventFilter(const QByteArray& kind, void* message, qintptr*) override
    {
        if (kind != "xcb_generic_event_t" || !message) return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        if ((ev->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
        const auto* back = reinterpret_cast<const xcb_client_message_event_t*>(ev);
        if (back->window != window_) return false;
        Release(back->data.data32[0]);
        return true;
    }

private:
    // A window system that is stopped or swamped holds the request this long at most.
    static constexpr int kBoundMs = 5000;

    void Release(std::uint32_t upTo)
    {
        while (!waiting_.empty() && waiting_.front().first <= upTo) {
            RunFromLoop(std::move(waiting_.front().second));
            waiting_.pop_front();
        }
        if (waiting_.empty()) bound_.stop();
        else bound_.start(kBoundMs);
    }

    xcb_connection_t* conn_;
    xcb_window_t window_ = 0;
    std::uint32_t asked_ = 0;
    std::deque<std::pair<std::uint32_t, std::function<void()>>> waiting_;
    QTimer bound_;
};

QPointer<InputBarrier> gBarrier;

InputBarrier* Barrier()
{
    if (gBarrier) return gBarrier;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* conn = x11 ? x11->connection() : nullptr;
    if (!conn || xcb_connection_has_error(conn)) return nullptr;
    gBarrier = new InputBarrier(conn);
    return gBarrier;
}

#endif

}  // namespace

void AfterInputSoFar(std::function<void()> action)
{
    if (!action) return;
#if VYN_HAVE_XCB
    if (InputBarrier* barrier = Barrier()) {
        barrier->Ask(std::move(action));
        return;
    }
#endif
    RunFromLoop(std::move(action));
}

}  // namespace vyn
