#include "platform/gui/KeyboardReturn.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowBridge.h"

#if VYN_HAVE_XCB
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QImage>
#include <QWindow>
#endif

namespace vyn {

namespace {

// A top-level window that takes the keyboard when it is active: not a menu, list or tool tip,
// nor one shown on purpose without the activation.
bool TakesActivation(const QWidget* w)
{
    if (!w || !w->isWindow()) return false;
    const Qt::WindowType type = w->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) return false;
    return !w->testAttribute(Qt::WA_ShowWithoutActivating) && !(w->windowFlags() & Qt::WindowDoesNotAcceptFocus);
}

// Whether a modal window other than the one leaving keeps the keyboard from the window: the
// window is neither that modal window nor one opened over it.
bool KeptByModal(const QWidget* window, const QWidget* leaving)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == leaving || !modal->isVisible()) return false;
    for (const QWidget* w = window; w; w = w->parentWidget())
        if (w == modal) return false;
    return true;
}

bool Usable(const QWidget* w, const QWidget* leaving)
{
    return w && w != leaving && w->isWindow() && w->isVisible() && TakesActivation(w);
}

#if VYN_HAVE_XCB
// Whether two windows were made by the same client: the X server hands each client a range of ids
// of its own.
bool SameClient(xcb_connection_t* conn, xcb_window_t a, xcb_window_t b)
{
    const std::uint32_t mask = xcb_get_setup(conn)->resource_id_mask;
    return (a & ~mask) == (b & ~mask);
}

// Whether the window was made by this program: every window of the program, the toolkit's
// included, is made on its one connection.
bool OwnWindow(xcb_connection_t* conn, xcb_window_t window)
{
    return (window & ~xcb_get_setup(conn)->resource_id_mask) == xcb_get_setup(conn)->resource_id_base;
}

// Whether the window is the window manager's: made by the client that names its own check window
// on the root window.
bool WindowManagers(xcb_connection_t* conn, xcb_window_t root, xcb_window_t window)
{
    static xcb_atom_t check = XCB_NONE;
    if (check == XCB_NONE) {
        static constexpr char kName[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 1, sizeof kName - 1, kName), nullptr);
        check = atom ? atom->atom : XCB_NONE;
        std::free(atom);
        if (check == XCB_NONE) return false;  // no window manager has run on this server
    }
    xcb_get_property_reply_t* prop =
        xcb_get_property_reply(conn, xcb_get_property(conn, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool named = prop && prop->format == 32 && xcb_get_property_value_length(prop) >= 4;
    const xcb_window_t manager = named ? *static_cast<const xcb_window_t*>(xcb_get_property_value(prop)) : XCB_NONE;
    std::free(prop);
    return manager != XCB_NONE && SameClient(conn, manager, window);
}
#endif

// Whether the user is in another program: the X server gives the keyboard to a window of another
// program. A window of the program that has just gone leaves the keyboard for a moment with no
// window, with the pointer's, with the frame a window manager put it in around the program's
// window, or with a window of the window manager's own that holds it for no one while it picks
// the next: none of that is another program, and the program may take the keyboard back. Asked
// of the X server alone, which answers at once, never of another program.
bool InAnotherProgram()
{
#if VYN_HAVE_XCB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* conn = x11 ? x11->connection() : nullptr;
    if (!conn || xcb_connection_has_error(conn)) return false;
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr);
    const xcb_window_t window = focus ? focus->focus : XCB_NONE;
    std::free(focus);
    if (window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT || OwnWindow(conn, window)) return false;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(conn, xcb_query_tree(conn, window), nullptr);
    if (!tree) return false;  // gone meanwhile: it held the keyboard for no one
    const xcb_window_t root = tree->root;
    const int count = xcb_query_tree_children_length(tree);
    bool frame = false;  // around a window of the program's
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; !frame && i < count; ++i) frame = OwnWindow(conn, children[i]);
    std::free(tree);
    if (window == root || frame) return false;
    return count > 0 || !WindowManagers(conn, root, window);
#else
    return false;
#endif
}

// The window the keyboard is being handed to, and the losses held meanwhile. A window manager
// answers within a few tens of milliseconds; a loss that lasts longer is the user's.
constexpr int kHandOverMs = 1000;
struct HandOver {
    QPointer<QWidget> window;
    QElapsedTimer since;
    std::vector<std::function<void()>> held;
    unsigned serial = 0;
    // The window lent the keyboard: its hand-over lasts until the keyboard is given back.
    bool lent = false;
};
HandOver gHandOver;

bool HandingTo(const QWidget* window)
{
    return window && gHandOver.window == window &&
           (gHandOver.lent || (gHandOver.since.isValid() && gHandOver.since.elapsed() < kHandOverMs));
}

void EndHandOver()
{
    gHandOver.window = nullptr;
    gHandOver.since.invalidate();
    gHandOver.held.clear();
    gHandOver.lent = false;
    ++gHandOver.serial;
}

// The hand-over is over: a loss held that still holds is told now.
void SettleHandOver()
{
    const QPointer<QWidget> window = gHandOver.window;
    std::vector<std::function<void()>> held = std::move(gHandOver.held);
    EndHandOver();
    if (!window || QApplication::activeWindow() == window) return;
    for (const auto& tell : held) tell();
}

// The losses held are told once the hand-over is over, unless it ends otherwise first.
void SettleWhenOver()
{
    const unsigned serial = gHandOver.serial;
    const int left = std::max<int>(0, kHandOverMs - static_cast<int>(gHandOver.since.elapsed()));
    QTimer::singleShot(left, qApp, [serial] {
        if (gHandOver.serial == serial) SettleHandOver();
    });
}

class Watch : public QObject {
public:
    explicit Watch(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)
            return TypedAhead(watched, static_cast<QKeyEvent*>(e));
        // Only what the program does: a window minimised or restored by the user is the window
        // system's business.
        if ((e->type() != QEvent::Show && e->type() != QEvent::Hide) || e->spontaneous()) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !TakesActivation(w)) return false;
        if (e->type() == QEvent::Show) Shown(w);
        else Hidden(w);
        return false;
    }

private:
    struct Opened {
        QPointer<QWidget> window, before;
    };

    // A key typed ahead of a closing popup: on a busy machine the keys typed while a menu or a
    // list is open all come addressed to it, also those typed after the key that closed it. The
    // closed menu took them as if it were still open, or dropped them (Alt+T, Return, "0.5":
    // the first value's digits never reached the plate). Such a key goes where the keyboard is
    // now, as it would have had the program kept up. The key that closed the popup is not typed
    // ahead: a list closes on Escape as the key is first offered to it, and the key then comes to
    // the closed list all the same; it acts nowhere else.
    bool TypedAhead(QObject* watched, QKeyEvent* e)
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        QWidget* popup = w->window();
        if (popup->windowType() != Qt::Popup) return false;
        const TakenKey taken{e->timestamp(), e->key()};
        if (popup->isVisible()) {
            takenByPopup_ = taken;
            return false;
        }
        if (e->type() != QEvent::KeyPress || taken == takenByPopup_) return false;
        QWidget* now = QApplication::activePopupWidget();
        if (!now) now = QApplication::focusWidget();
        if (!now || now->window() == popup) return false;
        QKeyEvent again(e->type(), e->key(), e->modifiers(), e->nativeScanCode(), e->nativeVirtualKey(),
                        e->nativeModifiers(), e->text(), e->isAutoRepeat(), static_cast<quint16>(e->count()));
        again.setTimestamp(e->timestamp());
        QApplication::sendEvent(now, &again);
        return true;
    }

    // The last key offered to a popup while it was open: its time and key.
    struct TakenKey {
        quint64 timestamp = 0;
        int key = 0;
        bool operator==(const TakenKey&) const = default;
    };
    TakenKey takenByPopup_;

    void Forget(const QWidget* w)
    {
        opened_.erase(std::remove_if(opened_.begin(), opened_.end(),
                                     [w](const Opened& o) { return !o.window || o.window == w; }),
                      opened_.end());
    }

    void Shown(QWidget* w)
    {
        // The window that the program shows is the one to have the keyboard now; one shown over a
        // window that lent the keyboard gives it back when it goes.
        if (gHandOver.window && gHandOver.window != w && !gHandOver.lent) SettleHandOver();
        // A window shown anew while it is the active one itself (a modal run shows its window
        // again) keeps the one it came over.
        QWidget* active = QApplication::activeWindow();
        if (active && active != w) {
            Forget(w);
            opened_.push_back({w, active});
        }
        // Asked once the window is on the screen, when the program has settled what else it shows.
        QTimer::singleShot(0, w, [w] {
            if (!w->isVisible() || KeptByModal(w, nullptr)) return;
            const QWidget* now = QApplication::activeWindow();
            if (!now || !now->isVisible()) TKeyboardReturn::GiveTo(w);
        });
    }

    void Hidden(QWidget* w)
    {
        QPointer<QWidget> before;
        for (const Opened& o : opened_)
            if (o.window == w) before = o.before;
        Forget(w);
        // Where the keyboard goes back to: the window active before this one opened, else its
        // owner, else the main window.
        QWidget* target = before.data();
        if (!Usable(target, w)) target = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        if (!Usable(target, w)) {
            TApplication* app = TApplication::Current();
            TWindow* main = app ? app->GetMainWindow() : nullptr;
            target = main && main->Widget() ? main->Widget()->window() : nullptr;
        }
        if (!Usable(target, w) || KeptByModal(target, w)) return;
        // Another window of the program that has the keyboard keeps it. The one going back to
        // may count as active already (a control in it was focused from the window leaving) and
        // still not have it from the window system.
        const QWidget* active = QApplication::activeWindow();
        if (active && active != w && active != target && active->isVisible()) return;
        TKeyboardReturn::GiveTo(target);
    }

    std::vector<Opened> opened_;
};

QPointer<Watch> gWatch;

#if VYN_HAVE_XCB
// The toolkit carries out an activation asked for a window before it was on the screen (every
// modal window's) only once it hears that the window is mapped. On a busy machine it hears that
// late, after the user has turned to another program, and the window manager then takes the
// keyboard from that program. A window's map heard while the user is in another program is held
// back until the user is in the program again (or dropped if the window went meanwhile).
// Until it hears the map the toolkit counts the window as not on the screen and draws nothing
// in it: the user would see an empty frame (the end's question at a logout while the session
// manager's window has the keyboard). While its map is held, the window's picture is put on the
// screen from here, as soon as the window system shows it and again while it stands.
class MapHold : public QObject, public QAbstractNativeEventFilter {
public:
    MapHold() : QObject(qApp)
    {
        redraw_.setInterval(kRedrawMs);
        QObject::connect(&redraw_, &QTimer::timeout, this, [this] {
            // A window that went meanwhile is shown again with a map of its own.
            held_.erase(std::remove_if(held_.begin(), held_.end(), [](const Held& h) { return !h.window || !h.window->isVisible(); }),
                        held_.end());
            if (held_.empty()) redraw_.stop();
            for (const Held& h : held_) Draw(h);
        });
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & ~0x80;
        // A window of the program has the keyboard again: the maps held are heard now, unless the
        // keyboard has gone on to the other program meanwhile (the focus change heard late too).
        if (kind == XCB_FOCUS_IN && !held_.empty()) {
            QTimer::singleShot(0, qApp, [this] {
                if (!InAnotherProgram()) Release();
            });
            return false;
        }
        // The window system shows a part of a held window: its picture is put there again.
        if (kind == XCB_EXPOSE && !held_.empty()) {
            const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
            for (const Held& h : held_)
                if (h.map.window == expose->window && expose->count == 0) Draw(h);
            return false;
        }
        if (kind != XCB_MAP_NOTIFY) return false;
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        if (map->event != map->window) return false;
        QWindow* window = nullptr;
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->handle() && w->winId() == map->window) window = w;
        if (!window || !InAnotherProgram()) return false;
        held_.push_back({window, *map});
        Draw(held_.back());
        redraw_.start();
        return true;
    }

private:
    // How often a held window's picture is put there again, for what changes in it meanwhile.
    static constexpr int kRedrawMs = 300;

    struct Held {
        QPointer<QWindow> window;
        xcb_map_notify_event_t map;
    };

    static xcb_connection_t* Connection()
    {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* conn = x11 ? x11->connection() : nullptr;
        return conn && !xcb_connection_has_error(conn) ? conn : nullptr;
    }

    // The window's widgets drawn as they stand, put into the window system's window. Only for
    // a window of 24 or 32 bits a pixel stored in 32, in the byte order of this machine, as
    // every X server of today keeps them; any other is left as it is.
    static void Draw(const Held& h)
    {
        xcb_connection_t* conn = Connection();
        if (!conn || !h.window || !h.window->isVisible()) return;
        QWidget* widget = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == h.window) widget = w;
        if (!widget) return;
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(conn, xcb_get_geometry(conn, h.map.window), nullptr);
        if (!geometry) return;
        const std::uint8_t depth = geometry->depth;
        std::free(geometry);
        const xcb_setup_t* setup = xcb_get_setup(conn);
        bool fits = false;
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == depth) fits = f.data->bits_per_pixel == 32;
        if (!fits || (depth != 24 && depth != 32) || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return;
        const QImage picture = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (picture.isNull()) return;
        const xcb_gcontext_t gc = xcb_generate_id(conn);
        xcb_create_gc(conn, gc, h.map.window, 0, nullptr);
        // In bands that each fit into one request.
        const std::uint32_t rowBytes = static_cast<std::uint32_t>(picture.width()) * 4;
        const std::uint32_t most = xcb_get_maximum_request_length(conn) * 4 - 64;
        const int rows = std::max(1, static_cast<int>(most / std::max<std::uint32_t>(rowBytes, 1)));
        for (int y = 0; y < picture.height(); y += rows) {
            const int n = std::min(rows, picture.height() - y);
            QByteArray band;
            band.reserve(static_cast<qsizetype>(rowBytes) * n);
            for (int r = 0; r < n; ++r) band.append(reinterpret_cast<const char*>(picture.constScanLine(y + r)), rowBytes);
            xcb_put_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, h.map.window, gc, static_cast<std::uint16_t>(picture.width()),
                          static_cast<std::uint16_t>(n), 0, static_cast<std::int16_t>(y), 0, depth,
                          static_cast<std::uint32_t>(band.size()), reinterpret_cast<const std::uint8_t*>(band.constData()));
        }
        xcb_free_gc(conn, gc);
        xcb_flush(conn);
    }

    void Release()
    {
        xcb_connection_t* conn = Connection();
        std::vector<Held> held = std::move(held_);
        held_.clear();
        redraw_.stop();
        if (!conn) return;
        for (const Held& h : held) {
            if (!h.window || !h.window->isVisible()) continue;
            char bytes[32] = {};
            static_assert(sizeof(xcb_map_notify_event_t) <= sizeof bytes);
            std::memcpy(bytes, &h.map, sizeof h.map);
            // Sent with no mask, the event goes to the program alone, which made the window.
            xcb_send_event(conn, 0, h.map.window, XCB_EVENT_MASK_NO_EVENT, bytes);
        }
        xcb_flush(conn);
    }

    std::vector<Held> held_;
    QTimer redraw_;
};
QPointer<MapHold> gMapHold;
#endif

}  // namespace

void TKeyboardReturn::Install()
{
    if (gWatch || !qApp) return;
    gWatch = new Watch(qApp);
    qApp->installEventFilter(gWatch);
#if VYN_HAVE_XCB
    if (!gMapHold) {
        gMapHold = new MapHold;
        qApp->installNativeEventFilter(gMapHold);
    }
#endif
}

void TKeyboardReturn::GiveTo(QWidget* window)
{
    if (!window || !window->isVisible()) return;
    // The user is in another program: the keyboard stays there, and the program counts itself
    // inactive, as the window system sees it. A loss held meanwhile is the user's, and is told.
    if (InAnotherProgram()) {
        std::vector<std::function<void()>> held = std::move(gHandOver.held);
        EndHandOver();
        QApplication::setActiveWindow(nullptr);
        // An MDI area keeps its child shown active through a dialog over the main window, and
        // hears nothing more when the program loses the activation from the dialog: its child
        // is shown inactive now. The program's active child stays; the area takes it back when
        // the main window is active again.
        for (QMdiArea* area : window->findChildren<QMdiArea*>()) area->setActiveSubWindow(nullptr);
        for (const auto& tell : held) tell();
        return;
    }
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QWidget* f = window->focusWidget();
    if (f && f->isVisible() && f->isEnabled() && QApplication::focusWidget() != f) f->setFocus(Qt::ActiveWindowFocusReason);
    // The control hears that it has the keyboard again, also when the toolkit saw no change.
    if (TWindow* back = TWindow::FromWidget(QApplication::focusWidget()); back && back->HasFocus())
        TWindowBridge::FocusBack(*back);
    // A window that lent the keyboard keeps what it holds until it is given back.
    if (gHandOver.lent && gHandOver.window && gHandOver.window != window) return;
    // The program counts the window active from here on; the window system follows. A loss held
    // for another window during an earlier hand-over lasts: it is told once this one is set.
    const QPointer<QWidget> before = gHandOver.window;
    std::vector<std::function<void()>> held = std::move(gHandOver.held);
    EndHandOver();
    gHandOver.window = window;
    gHandOver.since.start();
    if (!before || before == window || QApplication::activeWindow() == before) return;
    for (const auto& tell : held) tell();
}

bool TKeyboardReturn::HoldsLoss(QWidget* window, std::function<void()> tell)
{
    if (!HandingTo(window)) return false;
    if (gHandOver.held.empty() && !gHandOver.lent) SettleWhenOver();
    gHandOver.held.push_back(std::move(tell));
    return true;
}

bool TKeyboardReturn::UndoesHeldLoss(QWidget* window)
{
    if (!window || gHandOver.window != window) return false;
    const bool held = !gHandOver.held.empty();
    EndHandOver();
    return held;
}

void TKeyboardReturn::Lend(QWidget* window, const std::function<void()>& meanwhile)
{
    const QPointer<QWidget> lender = window && window->isVisible() ? window : nullptr;
    if (lender && gHandOver.window != lender) {
        if (gHandOver.window) SettleHandOver();
        gHandOver.window = lender;
    }
    if (lender) {
        gHandOver.lent = true;
        gHandOver.since.start();
        ++gHandOver.serial;  // a settling already asked for waits for the keyboard to come back
    }
    const unsigned serial = gHandOver.serial;
    meanwhile();
    if (!lender) return;
    // Still lent unless the window has had the activation back meanwhile, which ended it.
    const bool stillLent = gHandOver.serial == serial && gHandOver.lent;
    if (!lender->isVisible()) {
        if (stillLent) SettleHandOver();
        return;
    }
    if (QApplication::activeWindow() == lender) {
        // It never lost the activation, or has it back.
        if (stillLent) EndHandOver();
        return;
    }
    // The activation given back undoes what was held; the window system may take a moment.
    if (stillLent) gHandOver.lent = false;
    GiveTo(lender);
}

}  // namespace vyn
