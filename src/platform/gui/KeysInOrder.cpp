#include "platform/gui/KeysInOrder.h"

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if VYN_HAVE_XCB
#include <QtCore/private/qcoreapplication_p.h>
#include <QtCore/private/qthread_p.h>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qshortcutmap_p.h>
#include <QtWidgets/private/qapplication_p.h>
#include <QtGui/private/qxkbcommon_p.h>
#include <QtWidgets/private/qabstractbutton_p.h>
#include <QtWidgets/private/qwidget_p.h>
#include <qpa/qwindowsysteminterface.h>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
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
        WatchKeyboardsOwnPresses(screen->root);
        xcb_flush(conn_);
        // Keys held between windows are looked at again as the program goes on.
        handOn_ = new QTimer(qApp);
        handOn_->setInterval(10);
        // Part of the keyboard's own way to the windows: it runs while a step waits on a folder,
        // when every other timer of the program waits, so that keys typed into the wait's window
        // reach it (and not the window after it).
        handOn_->setProperty(kInputPlumbing, true);
        QObject::connect(handOn_, &QTimer::timeout, qApp, [this] { HandOnWhenPlaced(); });
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !message) return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        const int kind = ev->response_type & 0x7F;
        if (kind == XCB_GE_GENERIC && xinput_ && reinterpret_cast<const std::uint8_t*>(ev)[1] == xinput_) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(ev);
            std::uint16_t type = 0;
            std::memcpy(&type, bytes + 8, sizeof type);
            if (type != kRawKeyPress) return false;
            std::uint32_t time = 0, code = 0;
            std::memcpy(&time, bytes + 12, sizeof time);
            std::memcpy(&code, bytes + 16, sizeof code);
            if (code < pressedAt_.size()) {
                pressedAt_[code] = time;
                heldWhenPressed_[code] = serverHolds_[code];
            }
            return true;
        }
        if (kind == XCB_CLIENT_MESSAGE) {
            const auto* cm = reinterpret_cast<const xcb_client_message_event_t*>(ev);
            if (cm->window != marker_) return false;
            seen_ = cm->data.data32[0];
            if (seen_ == marked_) resending_ = false;
            if (seen_ >= overtakenBy_ && !overtaken_.empty()) {
                // The keys sent ahead of them are all read: the keys they overtook follow, after
                // any keys those left waiting between windows.
                FollowOvertaking();
            }
            return true;
        }
        if (kind == XCB_FOCUS_IN || kind == XCB_FOCUS_OUT) {
            NoteKeyboard(reinterpret_cast<const xcb_focus_in_event_t*>(ev), kind == XCB_FOCUS_IN);
            return false;
        }
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        std::array<char, 32> key{};
        std::memcpy(key.data(), ev, key.size());
        const bool sent = (ev->response_type & 0x80) != 0;
        if (const xcb_timestamp_t at = sent ? 0 : PressSwallowed(reinterpret_cast<const xcb_key_press_event_t*>(ev))) {
            // The press goes ahead of its release, both once more through the window system.
            std::array<char, 32> press = key;
            auto* pressed = reinterpret_cast<xcb_key_press_event_t*>(press.data());
            pressed->response_type = XCB_KEY_PRESS;
            pressed->time = at;
            Resend({press, key});
            return true;
        }
        if (RepeatOutOfPlace(reinterpret_cast<const xcb_key_press_event_t*>(ev), sent)) return true;
        // A key another program sends names its window: it goes there or nowhere (below).
        if (sent && reinterpret_cast<const xcb_key_press_event_t*>(ev)->pad0 == 0) {
            ToItsWindow(reinterpret_cast<const xcb_key_press_event_t*>(ev));
            return true;
        }
        // Keys sent once more ahead of keys already on their way back (the key being read when
        // a dialog opened, sent again with the keys read in its loop; a key sent on to the
        // window that has the keyboard now) came before them: the keys of the earlier sending
        // that arrive meanwhile, and every key after them, wait until those have been read.
        // A key sent by the program itself carries its sending, the next whose end is unread.
        const bool own = sent && reinterpret_cast<const xcb_key_press_event_t*>(ev)->pad0 == Tag(seen_ + 1);
        const bool overtaking = own && seen_ + 1 >= overtakenBy_;
        // A key typed meanwhile was typed after every key on its way back: it waits too while
        // keys of a sending before the one that went ahead are still to come.
        const bool earlierToCome = seen_ + 1 < overtakenBy_;
        if (seen_ < overtakenBy_ && !overtaking && (own || !overtaken_.empty() || (!sent && earlierToCome))) {
            Overtaken(key);
            return true;
        }
        // Keys held between windows keep the keys after them behind them.
        if (!held_.empty()) {
            Hold(key);
            return true;
        }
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
            if (keys.empty()) {
                // Typed after every key on its way back: it follows them.
                Resend({key});
            } else if (!sent && resending_) {
                // The keys that waited go ahead of the keys on their way back; this one, typed
                // after all of them, follows those.
                Resend(keys, true);
                Overtaken(key);
            } else {
                keys.push_back(key);
                Resend(keys, true);
            }
            return true;
        }
        // What the keys before this one left is delivered before it is read.
        Reading reading{key, false};
        reading_.push_back(&reading);
        const std::size_t heldBefore = held_.size();
        QWindowSystemInterface::sendWindowSystemEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
        reading_.pop_back();
        if (reading.moved) return true;
        // The keys before it may have ended a dialog: its loop is ending, the window under it has
        // not got the keyboard back, or a button of it is being pressed by its key. Read now, the
        // key would go to the window that is going, or to none, and be lost or act there (the No
        // of a question taken by the question still standing). It waits, with the keys after it,
        // until a window of the program has the keyboard again.
        if (Between(reinterpret_cast<const xcb_key_press_event_t*>(ev)->event)) {
            // Keys after it held while the keys before it were delivered stay after it.
            Hold(key, heldBefore);
            return true;
        }
        // The keys before it may have closed the window it was typed into (a menu that a key
        // closed, whose window goes with it): it goes where the keyboard is now, as it would have
        // had the program kept up, rather than nowhere.
        auto* typed = static_cast<xcb_key_press_event_t*>(message);
        if (!Known(typed->event))
            if (QWindow* now = KeyboardWindow()) {
                typed->event = static_cast<xcb_window_t>(now->winId());
                PressedInto(typed, typed->event);
            }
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
                PressedInto(typed, static_cast<xcb_window_t>(opened->winId()));
                std::memcpy(key.data(), message, key.size());
                Resend({key}, sent);
                return true;
            }
            handedOn_.erase(again);
        }
        return false;
    }

private:
    // A window manager gives the keyboard back within a few tens of milliseconds, a button
    // pressed by its key is clicked a tenth of a second later, and a command that a click starts
    // may take a while before its dialog ends: past these the keys go where the keyboard is then.
    static constexpr qint64 kHoldMs = 1000;
    static constexpr qint64 kHoldWhileClickingMs = 5000;
    // Keys sent ahead come back within a round trip to the window system; should their end
    // never be read, the keys they overtook go on after this, rather than never.
    static constexpr qint64 kOvertakenMs = 3000;

    // A key held down repeats: the window system sends a release and a press at one moment, every
    // few hundredths of a second, to whichever window has the keyboard then. The repeats belong to
    // the window the key was pressed into; in another window they would act where the user never
    // pressed the key: an Escape held on a progress window aborts the measurement, and its
    // repeats would close the dialog under it, then every menu, and end the next measurement.
    // So a repeat reaches only the window its key went down in, while the key is held there.
    // A key may be let go other than through the window system: automation and remote-input tools
    // press a key through the window system while its window has the keyboard, and send the
    // release to the window once the press has closed it. The window system then holds the key
    // down for good; for the program it is up, whichever way its release came, and its repeats
    // act nowhere, releases included, until it is pressed again. The program's own sendings of
    // keys it has read already change nothing here: they carry their sending's tag.
    bool RepeatOutOfPlace(const xcb_key_press_event_t* key, bool sent)
    {
        const bool press = (key->response_type & 0x7F) == XCB_KEY_PRESS;
        if (!sent) serverHolds_[key->detail] = press;
        if (press && !sent) corePressAt_[key->detail] = key->time;
        Held& held = down_[key->detail];
        if (sent) {
            if (key->pad0 == 0) held = {press ? key->event : xcb_window_t{XCB_NONE}, !press};
            return false;
        }
        if (!press) {
            lastRelease_ = {key->time, key->detail, held};
            held.window = XCB_NONE;
            return held.letGo;
        }
        const bool repeat = lastRelease_.code == key->detail && lastRelease_.time == key->time;
        const Held before = lastRelease_.held;
        lastRelease_ = {};
        // A key pressed again while the window system still holds it down (another program left
        // it so) comes as a release and a press at one moment, as a repeat does; the keyboard
        // itself reported this press, which it never does for a repeat: the user pressed the key,
        // and it acts where it was pressed, once.
        if (!repeat || pressedAt_[key->detail] == key->time) {
            held = {key->event, false};
            return false;
        }
        held = before;
        return before.letGo || before.window != key->event;
    }

    // The window system passes no press on for a key it still holds down (another program left
    // it so, its release sent elsewhere or lost), and only the release comes, later. Whether this
    // release is of such a press, which then acts first: the moment of that press, or 0.
    // A window system that repeats the key reports the user's press from the keyboard all the
    // same (a press it does pass on comes at the keyboard's moment). One that does not repeat the
    // key (repeats turned off, for all keys or for this one, or a modifier) drops the press
    // without a word: the release alone tells of it, when another program had let the key go
    // for the program already. The window system holds no key down twice, so that release is of a
    // press the user made since.
    xcb_timestamp_t PressSwallowed(const xcb_key_press_event_t* key)
    {
        if ((key->response_type & 0x7F) != XCB_KEY_RELEASE) return 0;
        const xcb_keycode_t code = key->detail;
        const xcb_timestamp_t reported = pressedAt_[code];
        xcb_timestamp_t pressed = 0;
        if (reported != 0 && heldWhenPressed_[code] && reported != corePressAt_[code] && reported < key->time)
            pressed = reported;
        else if (serverHolds_[code] && down_[code].letGo && !Repeats(code))
            pressed = key->time;
        if (!pressed) return 0;
        // Taken once: the press acts now, and the key is up in the window system too.
        corePressAt_[code] = pressed;
        serverHolds_[code] = false;
        down_[code] = {key->event, false};
        return pressed;
    }

    // Whether the window system repeats the key while it is held down, as it stands now.
    bool Repeats(xcb_keycode_t code) const
    {
        xcb_get_keyboard_control_reply_t* control =
            xcb_get_keyboard_control_reply(conn_, xcb_get_keyboard_control(conn_), nullptr);
        xcb_get_modifier_mapping_reply_t* modifiers =
            xcb_get_modifier_mapping_reply(conn_, xcb_get_modifier_mapping(conn_), nullptr);
        bool repeats = control && control->global_auto_repeat && (control->auto_repeats[code / 8] & (1u << (code % 8)));
        if (modifiers) {
            const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(modifiers);
            const int count = xcb_get_modifier_mapping_keycodes_length(modifiers);
            if (std::find(keys, keys + count, code) != keys + count) repeats = false;
        }
        std::free(control);
        std::free(modifiers);
        return repeats;
    }

    // A key that another program sends to a window of the program as an event (automation and
    // remote-input tools deliver keys so, to the window they name, whichever has the keyboard)
    // acts in that window, as a key typed there would: the toolkit would hand it to the window
    // that has the keyboard instead, and an Escape sent to a progress window would close the
    // dialog under it, or one sent to the window under a question would answer the question. A
    // window that is not there to take keys (hidden, gone, a modal window over it) refuses the key
    // as it refuses a typed one, and no other window gets it. A window that is not the active one
    // gets the key with its own shortcuts, never with the active window's, which are the ones the
    // toolkit looks up: an Escape sent to the main window would close the help window beside it.
    void ToItsWindow(const xcb_key_press_event_t* key)
    {
        QWindow* window = Find(key->event);
        if (!window || !Usable(key->event)) return;
        // A window being destroyed has nothing left to take the key.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window && QWidgetPrivate::get(top)->data.in_destructor) return;
        const xcb_keysym_t sym = KeysymOf(key->detail, key->state);
        Qt::KeyboardModifiers modifiers;
        if (key->state & XCB_MOD_MASK_SHIFT) modifiers |= Qt::ShiftModifier;
        if (key->state & XCB_MOD_MASK_CONTROL) modifiers |= Qt::ControlModifier;
        if (key->state & XCB_MOD_MASK_1) modifiers |= Qt::AltModifier;
        if (key->state & XCB_MOD_MASK_4) modifiers |= Qt::MetaModifier;
        if (QXkbCommon::isKeypad(sym)) modifiers |= Qt::KeypadModifier;
        QString text = QXkbCommon::lookupStringNoKeysymTransformations(sym);
        // Control with a character types its control code, as the keyboard's own lookup gives it.
        if ((modifiers & Qt::ControlModifier) && text.size() == 1 && text[0].unicode() >= 0x40 && text[0].unicode() < 0x7F)
            text = QString(QChar(text[0].unicode() & 0x1F));
        // Without the keyboard's state at hand: Control's preference for a Latin symbol, which
        // needs that state, is left out.
        const int qtKey = QXkbCommon::keysymToQtKey(sym, modifiers & ~Qt::ControlModifier);
        const QEvent::Type type = (key->response_type & 0x7F) == XCB_KEY_PRESS ? QEvent::KeyPress : QEvent::KeyRelease;
        const QWidget* active = QApplication::activeWindow();
        if (active && active->windowHandle() == window) {
            QWindowSystemInterface::handleExtendedKeyEvent(window, key->time, type, qtKey, modifiers, key->detail, sym,
                                                           key->state, text);
            return;
        }
        // Handed to the window itself, as the window system's keys are.
        const QPointer<QWindow> to(window);
        const xcb_keycode_t code = key->detail;
        const std::uint16_t state = key->state;
        const xcb_timestamp_t time = key->time;
        QTimer::singleShot(0, qApp, [to, type, qtKey, modifiers, code, sym, state, text, time] {
            if (!to || !to->isVisible() || QGuiApplicationPrivate::instance()->isWindowBlocked(to)) return;
            if (type == QEvent::KeyPress && ShortcutOfWindow(to, qtKey, modifiers, code, sym, state, text, time)) return;
            QKeyEvent e(type, qtKey, modifiers, code, sym, state, text);
            e.setTimestamp(time);
            QCoreApplicationPrivate::setEventSpontaneous(&e, true);
            qApp->notify(to, &e);
        });
    }

    // Whether the key is a shortcut of the window (a button's Alt+letter, the help window's
    // Escape), which it then triggers, as it would in the window with the keyboard. The toolkit
    // looks shortcuts up for the active window only: for the lookup alone, the window counts as
    // the active one, and what it found is triggered afterwards, with the active window as it is.
    // The focused control that claims the key for itself (an edit's Ctrl+A) keeps it.
    static bool ShortcutOfWindow(QWindow* window, int qtKey, Qt::KeyboardModifiers modifiers, xcb_keycode_t code,
                                 xcb_keysym_t sym, std::uint16_t state, const QString& text, xcb_timestamp_t time)
    {
        QWidget* top = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window) top = w;
        if (!top || QApplication::activePopupWidget()) return false;
        QKeyEvent claim(QEvent::ShortcutOverride, qtKey, modifiers, code, sym, state, text);
        claim.setTimestamp(time);
        claim.ignore();
        QObject* focus = window->focusObject();
        if (focus) QCoreApplication::sendEvent(focus, &claim);
        if (claim.isAccepted()) return false;

        // The lookup triggers what it finds at once: that is caught, and triggered once the
        // active window is itself again.
        struct Catch : QObject {
            QPointer<QObject> receiver;
            int id = 0;
            QKeySequence keys;
            bool ambiguous = false;
            bool eventFilter(QObject* watched, QEvent* e) override
            {
                if (e->type() != QEvent::Shortcut) return false;
                const auto* se = static_cast<QShortcutEvent*>(e);
                receiver = watched;
                id = se->shortcutId();
                keys = se->key();
                ambiguous = se->isAmbiguous();
                return true;
            }
        } caught;
        QWidget* const active = QApplicationPrivate::active_window;
        qApp->installEventFilter(&caught);
        QApplicationPrivate::active_window = top;
        QKeyEvent lookup(QEvent::KeyPress, qtKey, modifiers, code, sym, state, text);
        lookup.setTimestamp(time);
        const bool found = QGuiApplicationPrivate::instance()->shortcutMap.tryShortcut(&lookup);
        QApplicationPrivate::active_window = active;
        qApp->removeEventFilter(&caught);
        if (!found) return false;
        if (caught.receiver) {
            QShortcutEvent se(caught.keys, caught.id, caught.ambiguous);
            QCoreApplication::sendEvent(caught.receiver, &se);
        }
        return true;
    }

    // The key's symbol in the keyboard's map as the X server holds it now, at the key's shift
    // level: a tool may map a spare key to the symbol it sends, for that key alone.
    xcb_keysym_t KeysymOf(xcb_keycode_t code, std::uint16_t state) const
    {
        xcb_get_keyboard_mapping_reply_t* map =
            xcb_get_keyboard_mapping_reply(conn_, xcb_get_keyboard_mapping(conn_, code, 1), nullptr);
        if (!map) return XCB_NO_SYMBOL;
        const int count = std::min<int>(map->keysyms_per_keycode, xcb_get_keyboard_mapping_keysyms_length(map));
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        xcb_keysym_t plain = count > 0 ? syms[0] : XCB_NO_SYMBOL;
        xcb_keysym_t shifted = count > 1 && syms[1] != XCB_NO_SYMBOL ? syms[1] : plain;
        std::free(map);
        if (shifted == plain && plain != XCB_NO_SYMBOL) {
            // A letter named once stands for both its cases.
            QXkbCommon::xkbcommon_XConvertCase(plain, &plain, &shifted);
        }
        bool shift = (state & XCB_MOD_MASK_SHIFT) != 0;
        const bool letter = plain != shifted && QXkbCommon::qxkbcommon_xkb_keysym_to_upper(plain) == shifted;
        if ((state & XCB_MOD_MASK_LOCK) && letter) shift = !shift;
        // Num Lock (the second modifier, as every keyboard map sets it) turns the keypad to digits.
        if ((state & XCB_MOD_MASK_2) && QXkbCommon::isKeypad(shifted)) shift = !(state & XCB_MOD_MASK_SHIFT);
        return shift ? shifted : plain;
    }

    // A press read into another window than the window system named: its repeats go there too.
    void PressedInto(const xcb_key_press_event_t* key, xcb_window_t window)
    {
        if ((key->response_type & 0x7F) == XCB_KEY_PRESS && !(key->response_type & 0x80)) down_[key->detail].window = window;
    }

    // The keys of the program's own sendings were typed before any key the window system
    // passes on after they were read, however the two arrive: a key typed meanwhile can come in
    // before the keys sent back ahead of it. So the keys sent back keep their order ahead of the
    // keys typed meanwhile, which keep theirs behind them.
    void Overtaken(const std::array<char, 32>& key)
    {
        if (overtaken_.empty()) overtakenSince_.start();
        const bool typed = !(reinterpret_cast<const xcb_generic_event_t*>(key.data())->response_type & 0x80);
        if (typed) {
            overtaken_.push_back(key);
        } else {
            overtaken_.insert(overtaken_.begin() + static_cast<std::ptrdiff_t>(overtakenSentBack_), key);
            ++overtakenSentBack_;
        }
        if (!handOn_->isActive()) handOn_->start();
    }

    // The keys that waited behind keys sent ahead of them follow, after any keys held between
    // windows meanwhile.
    void FollowOvertaking()
    {
        std::vector<std::array<char, 32>> keys = std::move(overtaken_);
        overtaken_.clear();
        overtakenSentBack_ = 0;
        if (!held_.empty())
            for (const std::array<char, 32>& k : keys) Hold(k);
        else Resend(keys);
    }

    void Hold(const std::array<char, 32>& key, std::size_t at = SIZE_MAX)
    {
        if (held_.empty()) heldSince_.start();
        held_.insert(held_.begin() + static_cast<std::ptrdiff_t>(std::min(at, held_.size())), key);
        if (!handOn_->isActive()) handOn_->start();
    }

    // The keys held go on once a window of the program has the keyboard, or at the bound to
    // wherever it is then; never dropped.
    void HandOnWhenPlaced()
    {
        if (!overtaken_.empty() && overtakenSince_.elapsed() >= kOvertakenMs) {
            overtakenBy_ = seen_;
            FollowOvertaking();
        }
        if (held_.empty()) {
            if (overtaken_.empty()) handOn_->stop();
            return;
        }
        const qint64 held = heldSince_.elapsed();
        const bool clicking = Clicking();
        const bool placed = !LoopEnding() && !clicking && Keyboard();
        if (!placed && held < (clicking ? kHoldWhileClickingMs : kHoldMs)) return;
        if (overtaken_.empty()) handOn_->stop();
        std::vector<std::array<char, 32>> keys = std::move(held_);
        held_.clear();
        QWindow* now = Keyboard();
        if (!now) now = Placed();
        if (!now) now = KeyboardWindow();
        if (now) {
            // A key whose window has gone, is hidden or blocked goes to the window that has the
            // keyboard.
            for (std::array<char, 32>& bytes : keys) {
                auto* key = reinterpret_cast<xcb_key_press_event_t*>(bytes.data());
                if (!Usable(key->event)) key->event = static_cast<xcb_window_t>(now->winId());
            }
            handedOnTo_ = static_cast<xcb_window_t>(now->winId());
            // At the bound the window system may not have moved the keyboard: the toolkit is told
            // first, as for a key whose window a dialog blocks.
            if (!Keyboard() && now->isVisible()) GiveKeyboard(handedOnTo_);
        }
        Resend(keys, true);
    }

    // Between windows: a dialog's loop is ending, a button is being clicked by its key, or no
    // window of the program that takes keys has the keyboard and the key names none that does.
    bool Between(xcb_window_t addressed) const
    {
        if (QApplication::activePopupWidget()) return false;
        return LoopEnding() || Clicking() || Homeless(addressed);
    }

    // The innermost event loop has been told to exit (a dialog's ended) and has not returned yet.
    static bool LoopEnding()
    {
        // The application's own thread data, read off the application object: the thread's
        // accessor casts to a class whose type information Qt does not export, which a build
        // that checks casts cannot link.
        const QThreadData* data = qApp ? QObjectPrivate::get(qApp)->threadData.loadRelaxed() : nullptr;
        return data && !data->eventLoops.isEmpty() && !data->eventLoops.top()->isRunning();
    }

    // A button pressed by its letter, its mnemonic or the space bar is shown down for a moment
    // before it is clicked; the dialog stands until then.
    static bool Clicking()
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) continue;
            for (QAbstractButton* button : top->findChildren<QAbstractButton*>()) {
                auto* d = static_cast<QAbstractButtonPrivate*>(QObjectPrivate::get(button));
                if (d->animateTimer.isActive()) return true;
            }
        }
        return false;
    }

    // The shown window of the program that has the keyboard, or the modal window that is to.
    static QWindow* Placed()
    {
        QWindow* focus = QGuiApplication::focusWindow();
        if (focus && focus->isVisible()) return focus;
        QWindow* modal = QGuiApplication::modalWindow();
        return modal && modal->handle() && modal->isVisible() ? modal : nullptr;
    }

    bool Homeless(xcb_window_t addressed) const { return !Keyboard() && !Usable(addressed); }

    // The window of the program that the window system has given the keyboard, while it is shown
    // and no modal window blocks it. The toolkit counts a window active before the window system
    // has moved the keyboard to it (the window under a dialog that closed), and sends a key
    // there to the window that really has it.
    QWindow* Keyboard() const
    {
        QWindow* w = Find(keyboard_);
        return w && Usable(keyboard_) ? w : nullptr;
    }

    void NoteKeyboard(const xcb_focus_in_event_t* ev, bool in)
    {
        // What the program sends itself, a grab's (a menu's) and the pointer's passing leave it.
        if ((ev->response_type & 0x80) || ev->mode == XCB_NOTIFY_MODE_GRAB || ev->mode == XCB_NOTIFY_MODE_UNGRAB) return;
        if (ev->detail == XCB_NOTIFY_DETAIL_POINTER || ev->detail == XCB_NOTIFY_DETAIL_POINTER_ROOT ||
            ev->detail == XCB_NOTIFY_DETAIL_NONE)
            return;
        if (in) keyboard_ = ev->event;
        else if (ev->event == keyboard_ && ev->detail != XCB_NOTIFY_DETAIL_INFERIOR) keyboard_ = 0;
    }

    static QWindow* Find(xcb_window_t window)
    {
        if (!window) return nullptr;
        for (QWindow* w : QGuiApplication::allWindows())
            if (w->handle() && static_cast<xcb_window_t>(w->winId()) == window) return w;
        return nullptr;
    }

    // A window of the program that is shown and that no modal window blocks.
    static bool Usable(xcb_window_t window)
    {
        QWindow* w = Find(window);
        return w && w->isVisible() && !QGuiApplicationPrivate::instance()->isWindowBlocked(w);
    }

    struct Reading {
        std::array<char, 32> key;
        bool moved;
    };

    // The keys go to the program once more through the window system, in their order, each to
    // its own window while it is still there, else to the one that has the keyboard; a message
    // of the program's own after them marks their end.
    // Keys sent ahead of keys still on their way back overtake them: those wait (above).
    void Resend(const std::vector<std::array<char, 32>>& keys, bool overtaking = false)
    {
        const std::uint32_t sending = marked_ + 1;
        if (overtaking && resending_) overtakenBy_ = sending;
        for (std::array<char, 32> bytes : keys) {
            auto* key = reinterpret_cast<xcb_key_press_event_t*>(bytes.data());
            // Which sending a key came back from: the window system passes the unused byte on.
            key->pad0 = Tag(sending);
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
        end.data.data32[0] = marked_ = sending;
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

    // The keyboard's own presses (the extended input's raw events, which the window system makes
    // for each key a device or a tool presses and never for a repeat it makes up) are asked for
    // on the whole screen. They come before the key's own event.
    void WatchKeyboardsOwnPresses(xcb_window_t root)
    {
        static constexpr char kName[] = "XInputExtension";
        xcb_query_extension_reply_t* ext =
            xcb_query_extension_reply(conn_, xcb_query_extension(conn_, sizeof kName - 1, kName), nullptr);
        if (ext && ext->present) xinput_ = ext->major_opcode;
        std::free(ext);
        if (!xinput_) return;
        struct {
            std::uint8_t major, minor;
            std::uint16_t length;
            std::uint32_t window;
            std::uint16_t masks, pad;
            std::uint16_t device, maskLength;
            std::uint32_t mask;
        } select{xinput_, kSelectEvents, 5, root, 1, 0, kAllMasterDevices, 1, 1u << kRawKeyPress};
        static_assert(sizeof select == 20);
        iovec parts[3] = {};
        parts[2].iov_base = &select;
        parts[2].iov_len = sizeof select;
        xcb_protocol_request_t request{1, nullptr, xinput_, 1};
        xcb_send_request(conn_, 0, parts + 2, &request);
    }

    static std::uint8_t Tag(std::uint32_t sending) { return static_cast<std::uint8_t>(sending % 255 + 1); }

    static constexpr std::uint8_t kSelectEvents = 46;
    static constexpr std::uint16_t kAllMasterDevices = 1, kRawKeyPress = 13;

    xcb_connection_t* conn_;
    std::uint8_t xinput_ = 0;  // the extended input's request code; 0 without it
    std::array<xcb_timestamp_t, 256> pressedAt_{};  // by key code: when the keyboard last reported it pressed
    std::array<xcb_timestamp_t, 256> corePressAt_{};  // by key code: the window system's last press of it
    std::array<bool, 256> serverHolds_{};      // by key code: the window system's last word on it was a press
    std::array<bool, 256> heldWhenPressed_{};  // by key code: it was held so when the keyboard last reported it pressed
    xcb_window_t marker_ = 0;
    std::uint32_t marked_ = 0;       // the last sending's number, which its closing message carries
    std::uint32_t seen_ = 0;         // the last sending whose closing message has been read
    std::uint32_t overtakenBy_ = 0;  // the sending that went ahead of keys on their way back
    bool resending_ = false;
    struct Typed {
        xcb_timestamp_t time;
        xcb_keycode_t code;
        bool press;
        bool operator==(const Typed&) const = default;
    };
    struct Held {
        xcb_window_t window = XCB_NONE;  // where the key went down, while it is held
        bool letGo = false;              // released by a key sent from outside
    };
    std::array<Held, 256> down_{};  // by key code
    struct Release {
        xcb_timestamp_t time = 0;
        xcb_keycode_t code = 0;
        Held held;  // the key as it was before
    };
    Release lastRelease_;  // the window system's last release of a key, which its repeat pairs with
    std::vector<Typed> handedOn_;  // keys sent on to a window opened over the one they were typed into
    std::vector<Reading*> reading_;  // the keys being read, each waiting on the deliveries before it
    std::vector<std::array<char, 32>> held_;  // keys read between windows, in their order
    std::vector<std::array<char, 32>> overtaken_;  // keys that came back behind keys sent ahead of them
    std::size_t overtakenSentBack_ = 0;  // how many of them, at their head, are the program's own sendings
    QElapsedTimer heldSince_;
    QElapsedTimer overtakenSince_;
    QTimer* handOn_ = nullptr;
    xcb_window_t keyboard_ = 0;    // the program's window that the window system gave the keyboard
    xcb_window_t handedOnTo_ = 0;  // where the keys held last went, for a look in a debugger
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
