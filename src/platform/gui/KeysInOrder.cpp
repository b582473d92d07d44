#include "platform/gui/KeysInOrder.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#if VYN_HAVE_XCB
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface.h>
#include <xcb/xcb.h>
#endif

namespace vyn::KeysInOrder {

#if VYN_HAVE_XCB
namespace {

class TKeysInOrder : public QAbstractNativeEventFilter {
public:
    explicit TKeysInOrder(xcb_connection_t* conn) : conn_(conn)
    {
        // A window of its own, which the window system's messages to the program name when they
        // mark the end of keys sent through it once more.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
        marker_ = xcb_generate_id(conn_);
        xcb_create_window(conn_, XCB_COPY_FROM_PARENT, marker_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_flush(conn_);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !message) return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        const int kind = ev->response_type & 0x7F;
        if (kind == XCB_CLIENT_MESSAGE) {
            const auto* cm = reinterpret_cast<const xcb_client_message_event_t*>(ev);
            if (cm->window != marker_) return false;
            if (cm->data.data32[0] == marked_) resending_ = false;
            return true;
        }
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        std::array<char, 32> key{};
        std::memcpy(key.data(), ev, key.size());
        const bool sent = (ev->response_type & 0x80) != 0;
        // A key read while keys before it wait (a modal loop began while they were delivered) or
        // while those go once more through the window system goes after them the same way.
        const bool waiting = std::any_of(reading_.begin(), reading_.end(), [](const Reading* r) { return !r->moved; });
        if ((resending_ && !sent) || waiting) {
            std::vector<std::array<char, 32>> keys;
            for (Reading* r : reading_)
                if (!r->moved) {
                    r->moved = true;
                    keys.push_back(r->key);
                }
            keys.push_back(key);
            Resend(keys);
            return true;
        }
        // What the keys before this one left is delivered before it is read.
        Reading reading{key, false};
        reading_.push_back(&reading);
        QWindowSystemInterface::sendWindowSystemEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
        reading_.pop_back();
        if (reading.moved) return true;
        // The keys before it may have closed the window it was typed into (a menu that a key
        // closed, whose window goes with it): it goes where the keyboard is now, as it would have
        // had the program kept up, rather than nowhere.
        auto* typed = static_cast<xcb_key_press_event_t*>(message);
        if (!Known(typed->event))
            if (QWindow* now = KeyboardWindow()) typed->event = static_cast<xcb_window_t>(now->winId());
        // The keys before it may have opened a modal window (a dialog, a question) or closed one,
        // and the keyboard has not moved yet: the window system still names the window that is
        // now blocked or gone, and the toolkit drops a key for it. The window that has the
        // keyboard now is told so first, and the key follows, ahead of the keys after it.
        if (QWindow* opened = Destination(typed->event)) {
            // Once only: a key that comes back still blocked is left to the toolkit.
            const Typed which{typed->time, typed->detail, (typed->response_type & 0x7F) == XCB_KEY_PRESS};
            const auto again = std::find(handedOn_.begin(), handedOn_.end(), which);
            if (again == handedOn_.end()) {
                if (handedOn_.size() >= 64) handedOn_.erase(handedOn_.begin());
                handedOn_.push_back(which);
                GiveKeyboard(static_cast<xcb_window_t>(opened->winId()));
                std::memcpy(key.data(), message, key.size());
                Resend({key});
                return true;
            }
            handedOn_.erase(again);
        }
        return false;
    }

private:
    struct Reading {
        std::array<char, 32> key;
        bool moved;
    };

    // The keys go to the program once more through the window system, in their order, each to
    // its own window while it is still there, else to the one that has the keyboard; a message
    // of the program's own after them marks their end.
    void Resend(const std::vector<std::array<char, 32>>& keys)
    {
        for (std::array<char, 32> bytes : keys) {
            auto* key = reinterpret_cast<xcb_key_press_event_t*>(bytes.data());
            if (!Known(key->event))
                if (QWindow* now = KeyboardWindow()) key->event = static_cast<xcb_window_t>(now->winId());
            const bool press = (key->response_type & 0x7F) == XCB_KEY_PRESS;
            key->response_type &= 0x7F;
            xcb_send_event(conn_, 0, key->event, press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE, bytes.data());
        }
        xcb_client_message_event_t end{};
        end.response_type = XCB_CLIENT_MESSAGE;
        end.format = 32;
        end.window = marker_;
        end.type = XCB_ATOM_NONE;
        end.data.data32[0] = ++marked_;
        xcb_send_event(conn_, 0, marker_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&end));
        xcb_flush(conn_);
        resending_ = true;
    }

    // The window that has the keyboard, or is getting it back: a window that a popup leaves has
    // its control focused again before the window system hands it the keyboard.
    static QWindow* KeyboardWindow()
    {
        if (QWindow* focus = QGuiApplication::focusWindow()) return focus;
        QWidget* w = QApplication::focusWidget();
        if (!w) w = QApplication::activeWindow();
        return w && w->window()->windowHandle() && w->window()->windowHandle()->handle() ? w->window()->windowHandle() : nullptr;
    }

    // Where a key goes that the toolkit would drop: one whose window a modal window now blocks,
    // or one whose window has closed (a dialog the keys before it ended), goes to the modal
    // window, else to the window that has the keyboard now. None when the toolkit takes the key
    // where it is, as it does whenever a popup holds the keyboard.
    static QWindow* Destination(xcb_window_t addressed)
    {
        if (QApplication::activePopupWidget()) return nullptr;
        QWindow* target = QGuiApplication::focusWindow();
        if (!target)
            for (QWindow* w : QGuiApplication::allWindows())
                if (w->handle() && static_cast<xcb_window_t>(w->winId()) == addressed) target = w;
        if (!target) return nullptr;
        const auto usable = [](QWindow* w) { return w && w->handle() && w->isVisible() ? w : nullptr; };
        QWindow* blocking = nullptr;
        if (QGuiApplicationPrivate::instance()->isWindowBlocked(target, &blocking)) return usable(blocking);
        if (target->isVisible()) return nullptr;
        if (QWindow* modal = usable(QGuiApplication::modalWindow())) return modal;
        QWidget* active = QApplication::activeWindow();
        QWindow* now = usable(active ? active->windowHandle() : nullptr);
        return now != target ? now : nullptr;
    }

    // Tells the toolkit, through the window system and so ahead of the keys sent after it, that
    // the window has the keyboard: the window manager or the toolkit itself gives it the real
    // keyboard a moment later, and keys typed meanwhile already belong to it.
    void GiveKeyboard(xcb_window_t window)
    {
        xcb_focus_in_event_t in{};
        in.response_type = XCB_FOCUS_IN;
        in.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
        in.event = window;
        in.mode = XCB_NOTIFY_MODE_NORMAL;
        xcb_send_event(conn_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&in));
    }

    static bool Known(xcb_window_t window)
    {
        for (const QWindow* w : QGuiApplication::allWindows())
            if (w->handle() && static_cast<xcb_window_t>(w->winId()) == window) return true;
        return false;
    }

    xcb_connection_t* conn_;
    xcb_window_t marker_ = 0;
    std::uint32_t marked_ = 0;
    bool resending_ = false;
    struct Typed {
        xcb_timestamp_t time;
        xcb_keycode_t code;
        bool press;
        bool operator==(const Typed&) const = default;
    };
    std::vector<Typed> handedOn_;  // keys sent on to a window opened over the one they were typed into
    std::vector<Reading*> reading_;  // the keys being read, each waiting on the deliveries before it
};

}  // namespace
#endif

void Install()
{
#if VYN_HAVE_XCB
    static TKeysInOrder* keys = nullptr;
    if (keys || !qGuiApp) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* conn = x11 ? x11->connection() : nullptr;
    if (!conn || xcb_connection_has_error(conn)) return;
    keys = new TKeysInOrder(conn);
    QCoreApplication::instance()->installNativeEventFilter(keys);
#endif
}

}  // namespace vyn::KeysInOrder
