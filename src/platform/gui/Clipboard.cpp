#include "platform/gui/Clipboard.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTextDocument>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCompleter>
#include <QSpinBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMimeData>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#if VYN_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include "platform/core/StringTable.h"
#include "platform/core/Utf8Text.h"
#include "platform/gui/KeyboardReturn.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/MsgBox.h"

namespace vyn::Clipboard {

namespace {

// How long a read waits for the holder to tell what it offers, counted from the change; and how
// long it waits for each later answer of the holder: the data, or each piece of data that comes
// in pieces. A holder that takes longer does not answer.
constexpr int kAnswerWaitMs = 1000;
// Where the window system gives the data only through the toolkit's own read, which waits for
// the holder with its own time: a read that gave nothing after this long met a holder that did
// not answer.
constexpr int kNoAnswerMs = 2000;
// "The program that holds the clipboard does not answer. Nothing was pasted."
constexpr int kStrNoAnswer = 21170;

const QString kText = QStringLiteral("text/plain");

QClipboard* Board()
{
    return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr;
}

#if VYN_HAVE_XCB
xcb_atom_t InternAtom(xcb_connection_t* conn, const char* name)
{
    const auto cookie = xcb_intern_atom(conn, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(conn, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// The type a holder names as the toolkit names it: the text types of X are plain text.
QString MimeOfTarget(const QString& type)
{
    const bool text = type == "UTF8_STRING" || type == "STRING" || type == "TEXT" || type == "COMPOUND_TEXT" ||
                      type.startsWith(kText);
    return text ? kText : type;
}
#endif

// Follows the clipboard's changes of hands and learns what each holder offers. Another
// program is asked for its list of types (TARGETS) without waiting for it: the answer comes
// as an event, whenever the holder gives it; one that never answers leaves the list unknown.
// On a window system whose clipboard tells its types with the change, or when the clipboard
// is the program's own, the list is read at once.
class Watch : public QObject, public QAbstractNativeEventFilter {
public:
    static Watch& Get()
    {
        static QPointer<Watch> watch;
        if (!watch) watch = new Watch;  // a child of the application, gone with it
        return *watch;
    }

    bool Known() const { return known_; }
    bool Offers(const QString& mime) const { return known_ && formats_.contains(mime); }
    // The types under the names the holder gave them, as the window system's requests name them.
    const QStringList& Targets() const { return named_; }
#if VYN_HAVE_XCB
    xcb_atom_t Clipboard() const { return clipboard_; }
#endif

#if VYN_HAVE_XCB
    // The connection to the X server when another program holds the clipboard and is asked for
    // the data by this program itself; null when the toolkit has the data at hand.
    xcb_connection_t* ForeignHolder() const
    {
        QClipboard* board = Board();
        return conn_ && board && !board->ownsClipboard() ? conn_ : nullptr;
    }
#endif

    // Whether the holder has told what it offers, waiting for it up to a moment after the
    // change. Meanwhile the windows are painted and timers run; the user's input waits.
    bool Answered()
    {
        const qint64 left = kAnswerWaitMs - asked_.elapsed();
        if (!known_ && left > 0) {
            QEventLoop loop;
            QPointer<QEventLoop> guard(&loop);
            waiting_ = guard;
            QTimer::singleShot(static_cast<int>(left), &loop, &QEventLoop::quit);
            const TInnerWait inner;
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            waiting_ = nullptr;
        }
        return known_;
    }

    // Whether the holder answers now: asked again what it offers, it has a moment to tell. A
    // holder that answered once may hang since, and the toolkit's own read would then wait
    // its seconds twice over with every window dead.
    bool AnswersNow()
    {
#if VYN_HAVE_XCB
        if (QClipboard* board = Board(); conn_ && board && !board->ownsClipboard()) Learn();
#endif
        return Answered();
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
#if VYN_HAVE_XCB
        if (!conn_ || type != "xcb_generic_event_t" || !message) return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        if ((ev->response_type & 0x7F) != XCB_SELECTION_NOTIFY) return false;
        const auto* sn = reinterpret_cast<const xcb_selection_notify_event_t*>(ev);
        if (sn->requestor != window_) return false;
        TakeTargets(sn->property != XCB_NONE);
        return true;
#else
        (void)type;
        (void)message;
        return false;
#endif
    }

private:
    Watch() : QObject(QCoreApplication::instance())
    {
        asked_.start();
#if VYN_HAVE_XCB
        if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
            conn_ = x11->connection();
        if (conn_) {
            clipboard_ = Atom("CLIPBOARD");
            targets_ = Atom("TARGETS");
            property_ = Atom("VYN_CLIPBOARD_TARGETS");
            QCoreApplication::instance()->installNativeEventFilter(this);
        }
#endif
        if (QClipboard* board = Board())
            QObject::connect(board, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
                if (mode == QClipboard::Clipboard) Learn();
            });
        Learn();
    }

    ~Watch() override
    {
#if VYN_HAVE_XCB
        if (conn_ && window_) {
            xcb_destroy_window(conn_, window_);
            xcb_flush(conn_);
        }
#endif
    }

    void Learn()
    {
        asked_.restart();
        QClipboard* board = Board();
        if (!board) return;
#if VYN_HAVE_XCB
        if (conn_ && !board->ownsClipboard()) {
            known_ = false;
            formats_.clear();
            named_.clear();
            AskingWindowFor(HolderNow());
            xcb_convert_selection(conn_, window_, clipboard_, targets_, property_, XCB_CURRENT_TIME);
            xcb_flush(conn_);
            return;
        }
#endif
        const QMimeData* data = board->mimeData();
        formats_ = data ? data->formats() : QStringList();
        named_ = formats_;
        known_ = true;
    }

#if VYN_HAVE_XCB
    xcb_atom_t Atom(const char* name) const { return InternAtom(conn_, name); }

    // The window that holds the clipboard now, as the X server tells it (which always answers).
    xcb_window_t HolderNow() const
    {
        xcb_get_selection_owner_reply_t* reply =
            xcb_get_selection_owner_reply(conn_, xcb_get_selection_owner(conn_, clipboard_), nullptr);
        const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
        std::free(reply);
        return owner;
    }

    // The questions to one holder are asked from a window of their own. A holder that hung and
    // goes on answers the questions it was asked, or refuses them as it has lost the clipboard
    // meanwhile, late: to a window that asked an earlier holder and is gone since, so that its
    // answer is never taken for the new holder's. A holder asked twice may answer the earlier
    // question last; what it offers is the same.
    void AskingWindowFor(xcb_window_t holder)
    {
        if (window_ && holder == askedHolder_) return;
        if (window_) xcb_destroy_window(conn_, window_);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
        window_ = xcb_generate_id(conn_);
        xcb_create_window(conn_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        askedHolder_ = holder;
    }

    // The holder's answer: a list of atoms in the property, or none when it refused. Only the
    // X server is asked from here on, which always answers.
    void TakeTargets(bool given)
    {
        QStringList found, targets;
        if (given) {
            const auto cookie = xcb_get_property(conn_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
            xcb_get_property_reply_t* reply = xcb_get_property_reply(conn_, cookie, nullptr);
            // Asked twice before the first answer came, the holder answers twice into the one
            // property, which the first answer's reading took away: the second tells nothing.
            if (!reply || reply->format != 32) {
                std::free(reply);
                return;
            }
            const int n = xcb_get_property_value_length(reply) / 4;
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            std::vector<xcb_get_atom_name_cookie_t> names;
            for (int i = 0; i < n; ++i) names.push_back(xcb_get_atom_name(conn_, atoms[i]));
            for (const auto& c : names) {
                xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(conn_, c, nullptr);
                if (!name) continue;
                const QString type = QString::fromLatin1(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
                std::free(name);
                targets << type;
                const QString mime = MimeOfTarget(type);
                if (!found.contains(mime)) found << mime;
            }
            std::free(reply);
        }
        formats_ = found;
        named_ = targets;
        known_ = true;
        if (waiting_) waiting_->quit();
    }

    xcb_connection_t* conn_ = nullptr;
    // The window the questions are asked from, and the holder it asks.
    xcb_window_t window_ = 0, askedHolder_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE, targets_ = XCB_NONE, property_ = XCB_NONE;
#endif

    bool known_ = false;
    QStringList formats_, named_;
    QElapsedTimer asked_;
    QPointer<QEventLoop> waiting_;
};

#if VYN_HAVE_XCB
// One read of the clipboard's bytes under one type from the program that holds it. The holder
// owes one answer after another: the data, or, for much data, word that it comes in pieces
// (INCR) and then each piece. No answer is waited for longer than a moment; meanwhile the
// windows are painted and timers run, and the user's input waits for the read's end. Each read
// has a window of its own, so that a late answer to an earlier read, which went to a window
// gone since, is never taken for this one's.
class SelectionRead : public QAbstractNativeEventFilter {
public:
    SelectionRead(xcb_connection_t* conn, xcb_atom_t selection, const QString& target)
        : conn_(conn), selection_(selection)
    {
        property_ = InternAtom(conn_, "VYN_CLIPBOARD_DATA");
        incr_ = InternAtom(conn_, "INCR");
        target_ = InternAtom(conn_, target.toLatin1().constData());
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
        window_ = xcb_generate_id(conn_);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(conn_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~SelectionRead() override
    {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        xcb_destroy_window(conn_, window_);
        xcb_flush(conn_);
    }

    // The bytes and the type the holder gave them. A holder that refuses answers: nothing.
    // False when it did not answer, or stopped answering before the last piece.
    bool Take(QByteArray& out, QString& type)
    {
        out.clear();
        xcb_convert_selection(conn_, window_, selection_, target_, property_, XCB_CURRENT_TIME);
        xcb_flush(conn_);
        if (!Await([this] { return notified_; })) return false;
        if (!given_) return true;
        xcb_atom_t got = XCB_NONE;
        // Reading the property deletes it, which tells a holder that sends pieces to send the
        // next one.
        newValues_ = 0;
        if (!TakeProperty(out, got)) return false;
        if (got != incr_) {
            type = AtomName(got);
            return true;
        }
        out.clear();
        for (;;) {
            if (!Await([this] { return newValues_ > 0; })) return false;
            newValues_ = 0;
            QByteArray piece;
            if (!TakeProperty(piece, got)) return false;
            if (piece.isEmpty()) break;  // an empty piece ends the transfer
            out += piece;
        }
        type = AtomName(got);
        return true;
    }

    bool nativeEventFilter(const QByteArray& kind, void* message, qintptr*) override
    {
        if (kind != "xcb_generic_event_t" || !message) return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        switch (ev->response_type & 0x7F) {
        case XCB_SELECTION_NOTIFY: {
            const auto* sn = reinterpret_cast<const xcb_selection_notify_event_t*>(ev);
            if (sn->requestor != window_) return false;
            notified_ = true;
            given_ = sn->property != XCB_NONE;
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* pn = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
            if (pn->window != window_) return false;
            if (pn->atom == property_ && pn->state == XCB_PROPERTY_NEW_VALUE) ++newValues_;
            break;
        }
        default: return false;
        }
        if (waiting_) waiting_->quit();
        return true;
    }

private:
    // Whether the condition comes to hold within the moment a holder has for each answer.
    bool Await(const std::function<bool()>& holds)
    {
        QElapsedTimer waited;
        waited.start();
        while (!holds()) {
            const qint64 left = kAnswerWaitMs - waited.elapsed();
            if (left <= 0) return false;
            QEventLoop loop;
            waiting_ = &loop;
            QTimer::singleShot(static_cast<int>(left), &loop, &QEventLoop::quit);
            const TInnerWait inner;
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            waiting_ = nullptr;
        }
        return true;
    }

    // The property's whole value, deleted from the window as it is read. Only the X server is
    // asked here, which always answers.
    bool TakeProperty(QByteArray& out, xcb_atom_t& type)
    {
        const auto cookie = xcb_get_property(conn_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1FFFFFFF);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(conn_, cookie, nullptr);
        if (!reply) return false;
        type = reply->type;
        out = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        std::free(reply);
        return true;
    }

    QString AtomName(xcb_atom_t atom) const
    {
        if (atom == XCB_NONE) return {};
        xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(conn_, xcb_get_atom_name(conn_, atom), nullptr);
        if (!name) return {};
        const QString text = QString::fromLatin1(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
        std::free(name);
        return text;
    }

    xcb_connection_t* conn_;
    xcb_window_t window_ = 0;
    xcb_atom_t selection_, property_ = XCB_NONE, incr_ = XCB_NONE, target_ = XCB_NONE;
    bool notified_ = false, given_ = false;
    int newValues_ = 0;
    QPointer<QEventLoop> waiting_;
};

// Text from another program: the X text types, the best first. Whatever the holder calls it,
// bytes that are no UTF-8 are read as the Western code page, and a byte-order mark in front is
// no part of the text.
QByteArray ReadForeignText(xcb_connection_t* conn, xcb_atom_t selection, const QStringList& offered, bool& answered)
{
    for (const char* name : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT"}) {
        if (!offered.contains(QLatin1String(name))) continue;
        QByteArray raw;
        QString type;
        answered = SelectionRead(conn, selection, QLatin1String(name)).Take(raw, type);
        if (!answered) return {};
        const std::string text = Utf8FromLegacyBytes(WithoutByteOrderMark(std::string_view(raw.constData(), static_cast<std::size_t>(raw.size()))));
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    }
    answered = true;
    return {};
}

// The keys typed while a read waited, when the read ends in a message: the message box would
// take them from the window they were typed into and drop them. They are taken off the queue
// before the box shows and given back to their windows after it, so that they act as typed,
// after the read. A click meanwhile went to a window that could not take it and is dropped as
// the box would drop it.
// A key reaches the program in two steps: the window system's event, which the toolkit turns
// into a key of its own and queues, and that key's delivery. The read's waits let neither kind
// of key act, but a key the toolkit had turned already before the read began (the program was
// busy, or stopped, while the user typed on) waits in the toolkit's queue: it is taken as it is
// delivered, ahead of the window system's keys taken beside it, which came later.
class KeysTypedMeanwhile : public QObject, public QAbstractNativeEventFilter {
public:
    explicit KeysTypedMeanwhile(xcb_connection_t* conn) : conn_(conn)
    {
        const char name[] = "XInputExtension";
        xcb_query_extension_reply_t* xi =
            xcb_query_extension_reply(conn_, xcb_query_extension(conn_, sizeof name - 1, name), nullptr);
        if (xi && xi->present) xinput_ = xi->major_opcode;
        std::free(xi);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        TakeQueued();
    }

    // The keys go back to the windows they were typed into, in their order, once the window
    // that had the keyboard before the message has it again from the window system: the toolkit
    // gives a key to the window that has the keyboard when the key comes, so a key that comes
    // while another window has it would act there. The window manager may hand the keyboard to a
    // window of its own choosing as the message goes (a main window rather than a tool window
    // beside it), also just after it gave it to the window asked for, and on a busy machine late:
    // the window is asked for again whenever the keyboard goes elsewhere. Whether the window has
    // it is judged only once everything the window system sent until then is in: the program's
    // own view may not yet know of a move the window manager has made. The wait ends when the
    // window manager has made no move for a few seconds since its last one, or after a few
    // rounds: however slow the machine, it is the window manager's silence that ends it, not
    // the time since the message went. A window manager that never falls silent (it keeps
    // moving the keyboard between other windows, and never hands it to this one) holds the keys
    // no longer than a bound: they then go on as any key does, to the window that has the
    // keyboard (to the one they were typed into while none of the program's has it), and the
    // user's clicks act again. Keys typed during this wait are taken too and go after the
    // others, with the modifiers they were typed with.
    void GiveBack(QWidget* typedInto)
    {
        const TInnerWait inner;
        const QPointer<QWidget> window(typedInto);
        int asked = 0;
        QElapsedTimer waited;
        waited.start();
        // The silence waited for, never past the bound.
        const auto silenceLeft = [&] {
            return static_cast<int>(std::clamp<qint64>(kMostWaitMs - waited.elapsed(), 0, kKeyboardBackMs));
        };
        for (int round = 0;; ++round) {
            // A key typed once the window had the keyboard back may already wait in the queue,
            // ahead of the keys given back: taken too, it goes after them.
            TakeQueued();
            if (!window || !window->isVisible() || Kept(window) || round == kRounds || silenceLeft() == 0) break;
            // The window manager may have moved the keyboard to another window of the program
            // before the wait began, after it took the program's first asking, as the message
            // went: no later move would come to answer, so the window is asked for now.
            if (QWindow* now = QGuiApplication::focusWindow(); now && now->isVisible() && asked < kMostAsks)
                AskFor(window, asked++);
            QEventLoop loop;
            QTimer silence;
            silence.setSingleShot(true);
            QObject::connect(&silence, &QTimer::timeout, &loop, [&] { loop.exit(1); });
            QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &loop, [&](QWindow* now) {
                if (Kept(window)) return loop.quit();
                silence.start(silenceLeft());
                if (now && window && window->isVisible() && asked < kMostAsks) AskFor(window, asked++);
            });
            silence.start(silenceLeft());
            Taking taking(*this);
            if (loop.exec() != 0) {
                TakeQueued();
                break;
            }
        }
        // A key typed into a popup that has closed meanwhile (the list of a file name's
        // completions, which the message closes) goes to the window the keys are given back to:
        // sent to the closed popup, the toolkit would drop it.
        const xcb_window_t back = window && window->windowHandle() ? window->windowHandle()->winId() : XCB_NONE;
        for (auto& [mask, bytes] : keys_) {
            auto* key = reinterpret_cast<xcb_key_press_event_t*>(bytes.data());
            if (back != XCB_NONE && !Shown(key->event)) key->event = back;
            xcb_send_event(conn_, 0, key->event, mask, bytes.data());
        }
        xcb_flush(conn_);
        keys_.clear();
        KeepKeyboard(window);
    }

    // The window system's keys and pointer, before the toolkit turns them into its own.
    bool nativeEventFilter(const QByteArray& kind, void* message, qintptr*) override
    {
        if (kind != "xcb_generic_event_t" || !message) return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        const int type = ev->response_type & 0x7F;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            std::array<char, 32> bytes{};
            std::memcpy(bytes.data(), ev, bytes.size());
            keys_.emplace_back(type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE, bytes);
            return true;
        }
        // The pointer's presses, moves and crossings, of the core protocol and of XInput 2.
        if (type >= XCB_BUTTON_PRESS && type <= XCB_LEAVE_NOTIFY) return true;
        if (type == XCB_GE_GENERIC && xinput_) {
            const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(ev);
            constexpr std::uint16_t kButtonPress = 4, kLeave = 8, kTouchBegin = 18, kTouchEnd = 20;
            if (ge->extension == xinput_ && ((ge->event_type >= kButtonPress && ge->event_type <= kLeave) ||
                                              (ge->event_type >= kTouchBegin && ge->event_type <= kTouchEnd)))
                return true;
        }
        return false;
    }

    // The toolkit's own keys and pointer, as they are delivered to a window: the key is taken as
    // the window system's key it came from, to go back the same way. Its shortcut check is
    // answered as taken, so that no shortcut acts on it meanwhile.
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (!target->isWindowType()) return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride: event->accept(); return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (key->nativeScanCode() == 0) return false;  // made by the program itself: it acts
            xcb_key_press_event_t x{};
            const bool press = event->type() == QEvent::KeyPress;
            x.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
            x.detail = static_cast<xcb_keycode_t>(key->nativeScanCode());
            x.time = static_cast<xcb_timestamp_t>(key->timestamp());
            x.root = root_;
            x.event = static_cast<xcb_window_t>(static_cast<QWindow*>(target)->winId());
            x.state = static_cast<std::uint16_t>(key->nativeModifiers());
            x.same_screen = 1;
            std::array<char, 32> bytes{};
            std::memcpy(bytes.data(), &x, sizeof x);
            keys_.emplace(keys_.begin() + static_cast<std::ptrdiff_t>(translatedAt_++),
                          press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE, bytes);
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd: return true;
        default: return false;
        }
    }

private:
    // How long the keys wait for their window to have the keyboard back after the window
    // manager's last move, and how long after it the window manager is watched for moving it
    // elsewhere on its own; how often the window is asked for, and how often the keyboard may
    // seem back before the wait gives up on a window manager that keeps moving it; the longest
    // the keys are held, whatever the window manager does.
    static constexpr int kKeyboardBackMs = 3000, kKeepWatchMs = 2000, kMostAsks = 6, kRounds = 4, kMostWaitMs = 10000;

    // While it lives, the keys are taken at both steps. A key the toolkit delivers meanwhile was
    // turned before any key the window system gives now: it goes before those.
    class Taking {
    public:
        explicit Taking(KeysTypedMeanwhile& keys) : keys_(keys)
        {
            keys_.translatedAt_ = keys_.keys_.size();
            QCoreApplication::instance()->installNativeEventFilter(&keys_);
            QCoreApplication::instance()->installEventFilter(&keys_);
        }
        ~Taking()
        {
            QCoreApplication::instance()->removeEventFilter(&keys_);
            QCoreApplication::instance()->removeNativeEventFilter(&keys_);
        }
        Taking(const Taking&) = delete;
        Taking& operator=(const Taking&) = delete;

    private:
        KeysTypedMeanwhile& keys_;
    };

    // Every key the window system sent until now, taken: a round trip to the server shows that
    // they are all in the program's hands; the first pass takes them and delivers the toolkit's
    // queue, the second what the first left queued.
    void TakeQueued()
    {
        std::free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
        Taking taking(*this);
        for (int pass = 0; pass < 2; ++pass) QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    // Whether the window system's window is a window of the program on the screen.
    static bool Shown(xcb_window_t id)
    {
        for (QWindow* w : QGuiApplication::allWindows())
            if (w->handle() && w->winId() == id) return w->isVisible();
        return false;
    }

    static bool Kept(const QPointer<QWidget>& window)
    {
        QWindow* w = QGuiApplication::focusWindow();
        return w && w->isVisible() && (!window || w == window->windowHandle());
    }

    // The window asked for: the first times as the program hands the keyboard back to a window,
    // later only from the window system. Handing it back again and again would focus the
    // window's control anew each time, which ends an edit open in it.
    static void AskFor(QWidget* window, int asked)
    {
        if (asked < 3) TKeyboardReturn::GiveTo(window);
        else if (QWindow* handle = window->windowHandle()) handle->requestActivate();
    }

    // The window manager may move the keyboard to another window of the program after it came
    // back, on a busy machine seconds after the message went: the window is asked for from the
    // window system again, a few times, until the window manager has made no move for a while.
    // What the user or the program does next ends the watch: a window the program shows, or a
    // click.
    class KeepWatch : public QObject {
    public:
        // Owned by the application, so that a program ended while it watches takes it down too.
        explicit KeepWatch(const QPointer<QWidget>& window) : QObject(qApp), window_(window)
        {
            qApp->installEventFilter(this);
            silence_.setSingleShot(true);
            QObject::connect(&silence_, &QTimer::timeout, this, [this] { End(); });
            silence_.start(kKeepWatchMs);
            QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
                if (ended_) return;
                if (!window_ || !window_->isVisible()) return End();
                // Counted from the window manager's last move: a late one may be followed by
                // another as late.
                silence_.start(kKeepWatchMs);
                // A popup (a menu, the list of a field's completions) the user opened: asking
                // for the window would close it.
                if (!now || Kept(window_) || !now->isVisible() || now->type() == Qt::Popup) return;
                if (asked_++ >= 3) return End();
                if (QWindow* handle = window_->windowHandle()) handle->requestActivate();
            });
        }
        ~KeepWatch() override
        {
            if (qApp) qApp->removeEventFilter(this);
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* e) override
        {
            if (e->type() == QEvent::MouseButtonPress) End();
            if (e->type() == QEvent::Show && !e->spontaneous())
                if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow()) End();
            return false;
        }

    private:
        // Ended at once: the window shown may take the keyboard before the watch is gone.
        void End()
        {
            silence_.stop();
            ended_ = true;
            deleteLater();
        }

        QPointer<QWidget> window_;
        QTimer silence_;
        int asked_ = 0;
        bool ended_ = false;
    };

    static void KeepKeyboard(const QPointer<QWidget>& window)
    {
        if (!window || !window->isVisible() || !Kept(window)) return;
        new KeepWatch(window);
    }

    xcb_connection_t* conn_;
    xcb_window_t root_ = XCB_NONE;
    std::uint8_t xinput_ = 0;
    std::vector<std::pair<std::uint32_t, std::array<char, 32>>> keys_;
    // Where a key the toolkit delivers goes among those taken.
    std::size_t translatedAt_ = 0;
};
#endif

// The holder did not answer: the user is told, and the keys typed meanwhile act after the
// message, where they were typed. The window the paste was asked in only lends the keyboard to
// the message: an edit open there stays open, what is typed in its field stays unsent.
void TellNoAnswer()
{
    const QPointer<QWidget> was = QApplication::activeWindow();
    const auto tell = [] { MessageBox(nullptr, GetResStringStd(kStrNoAnswer), "", MB_OK | MB_ICONEXCLAMATION); };
#if VYN_HAVE_XCB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t* conn = x11 ? x11->connection() : nullptr) {
        KeysTypedMeanwhile keys(conn);
        TKeyboardReturn::Lend(was, tell);
        keys.GiveBack(was);
        return;
    }
#endif
    TKeyboardReturn::Lend(was, tell);
}

#if VYN_HAVE_XCB
// The types another program offers under the selection, asked for as any data is: its answer
// waited for a moment at most. False when it did not answer.
bool ForeignTargets(xcb_connection_t* conn, xcb_atom_t selection, QStringList& targets)
{
    targets.clear();
    QByteArray raw;
    QString type;
    if (!SelectionRead(conn, selection, QStringLiteral("TARGETS")).Take(raw, type)) return false;
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(raw.constData());
    const bool atoms32 = type == QLatin1String("ATOM") || type == QLatin1String("TARGETS");
    const qsizetype n = atoms32 ? raw.size() / static_cast<qsizetype>(sizeof(xcb_atom_t)) : 0;
    std::vector<xcb_get_atom_name_cookie_t> names;
    for (qsizetype i = 0; i < n; ++i) names.push_back(xcb_get_atom_name(conn, atoms[i]));
    for (const auto& c : names) {
        xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(conn, c, nullptr);
        if (!name) continue;
        targets << QString::fromLatin1(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
        std::free(name);
    }
    return true;
}

// The first of the types in order that another program offers under the selection, read from
// it by this program itself: which one, -1 for none or when the holder did not answer.
int ReadForeign(xcb_connection_t* conn, xcb_atom_t selection, const QStringList& targets, const QStringList& mimes,
                QByteArray& out, bool& answered)
{
    answered = true;
    QStringList offered;
    for (const QString& t : targets) offered << MimeOfTarget(t);
    int which = 0;
    while (which < mimes.size() && !offered.contains(mimes[which])) ++which;
    if (which == mimes.size()) return -1;
    if (mimes[which] == kText) {
        out = ReadForeignText(conn, selection, targets, answered);
    } else {
        QString type;
        answered = SelectionRead(conn, selection, mimes[which]).Take(out, type);
    }
    if (!answered) out.clear();
    return answered ? which : -1;
}
#endif

// The one way the program reads the clipboard, or the X selection (what was last selected,
// which the middle button pastes): the first of the types that it offers is read; which one is
// answered, -1 for none. Nothing offered under the types reads as nothing; a holder that does
// not answer is told to the user, and reads as nothing too. Another program is asked for the
// data by this program itself, each answer waited for a moment at most; the toolkit's own
// read would wait seconds for each with every window dead.
int Read(const QStringList& mimes, QByteArray& out, QClipboard::Mode mode = QClipboard::Clipboard)
{
    out.clear();
    QClipboard* board = Board();
    if (!board) return -1;
    // A paste asked for while a read waits (a timer's work) finds nothing: the one read is busy.
    static bool reading = false;
    if (reading) return -1;
    reading = true;
    struct Done {
        ~Done() { reading = false; }
    } done;
    if (mode == QClipboard::Selection) {
        if (!board->supportsSelection()) return -1;
#if VYN_HAVE_XCB
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (xcb_connection_t* conn = x11 ? x11->connection() : nullptr; conn && !board->ownsSelection()) {
            QStringList targets;
            bool answered = ForeignTargets(conn, XCB_ATOM_PRIMARY, targets);
            const int which = answered ? ReadForeign(conn, XCB_ATOM_PRIMARY, targets, mimes, out, answered) : -1;
            if (!answered) TellNoAnswer();
            return which;
        }
#endif
        // The program's own selection is at hand.
        const QMimeData* data = board->mimeData(QClipboard::Selection);
        for (int which = 0; data && which < mimes.size(); ++which) {
            if (!data->hasFormat(mimes[which]) && !(mimes[which] == kText && data->hasText())) continue;
            out = mimes[which] == kText ? data->text().toUtf8() : data->data(mimes[which]);
            return which;
        }
        return -1;
    }
    Watch& watch = Watch::Get();
    if (watch.AnswersNow()) {
        int which = 0;
        while (which < mimes.size() && !watch.Offers(mimes[which])) ++which;
        if (which == mimes.size()) return -1;
#if VYN_HAVE_XCB
        if (xcb_connection_t* conn = watch.ForeignHolder()) {
            bool answered = false;
            const int got = ReadForeign(conn, watch.Clipboard(), watch.Targets(), mimes, out, answered);
            if (answered) return got;
            TellNoAnswer();
            return -1;
        }
#endif
        QElapsedTimer took;
        took.start();
        const QMimeData* data = board->mimeData();
        if (!data) return -1;
        out = mimes[which] == kText ? data->text().toUtf8() : data->data(mimes[which]);
        if (!out.isEmpty() || took.elapsed() < kNoAnswerMs) return which;
    }
    TellNoAnswer();
    return -1;
}

// Text from the clipboard or the selection into an edit field, as the field's own paste puts
// it. Nothing when the holder gave nothing or did not answer, or the field has gone meanwhile.
void PasteInto(QWidget* field, QClipboard::Mode mode)
{
    QPointer<QWidget> alive(field);
    QByteArray raw;
    if (Read({kText}, raw, mode) < 0 || !alive) return;
    const QString text = QString::fromUtf8(raw);
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        if (mode == QClipboard::Selection) line->deselect();
        line->insert(text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
        rich->insertPlainText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        plain->insertPlainText(text);
    }
}

// The edit field a widget stands for: a line edit or a text area itself, the inside of a text
// area (where the mouse acts), and the line edit inside a spin box or an editable combo box,
// which take the keyboard and the menu's request for it and hand both on to their field past
// the application's filters. Null for every other widget. The one answer to "is this an edit
// field" for the paste key, the field's menu and the middle button alike: a kind of field left
// out would keep the toolkit's own paste, which waits for the clipboard's holder with every
// window dead and says nothing.
QWidget* FieldOf(QObject* w)
{
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
        return static_cast<QWidget*>(w);
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->isEditable() ? combo->lineEdit() : nullptr;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) return spin->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    auto* viewport = qobject_cast<QWidget*>(w);
    auto* area = viewport ? qobject_cast<QAbstractScrollArea*>(viewport->parent()) : nullptr;
    if (area && area->viewport() == viewport && (qobject_cast<QTextEdit*>(area) || qobject_cast<QPlainTextEdit*>(area)))
        return area;
    return nullptr;
}

// Whether the field takes what is typed (and pasted).
bool Editable(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field)) return !line->isReadOnly();
    if (auto* rich = qobject_cast<QTextEdit*>(field)) return !rich->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) return !plain->isReadOnly();
    return false;
}

// The field that a widget stands for when the user can type into it; null otherwise.
QWidget* EditableField(QObject* w)
{
    QWidget* field = FieldOf(w);
    return field && Editable(field) ? field : nullptr;
}

// The edit field whose list of completions the key came to: while the list shows it takes the
// field's keys and hands them to the field past the application's filters, so that the field's
// own paste would read the clipboard, waiting with every window dead and saying nothing.
QWidget* CompletingFor(QObject* target)
{
    auto* line = qobject_cast<QLineEdit*>(EditableField(QApplication::focusWidget()));
    QCompleter* completer = line ? line->completer() : nullptr;
    QAbstractItemView* list = completer ? completer->popup() : nullptr;
    if (!list || !list->isVisible()) return nullptr;
    for (QObject* o = target; o; o = o->parent())
        if (o == list) return line;
    return nullptr;
}

// The edit field's own menu, as the toolkit's standard one reads and acts, except that Paste is
// enabled from what the clipboard is known to offer and reads through the one read of this
// file: the toolkit's menu asks the holder for the text before it shows, and pastes by
// reading it again, each time waiting with every window dead.
// A spin box's menu is its field's, with Select All under its own text and its steps below.
void ShowFieldMenu(QWidget* field, const QPoint& at, QAbstractSpinBox* spin = nullptr)
{
    auto* line = qobject_cast<QLineEdit*>(field);
    auto* rich = qobject_cast<QTextEdit*>(field);
    auto* plain = qobject_cast<QPlainTextEdit*>(field);
    if (!line && !rich && !plain) return;
    // A read-only field's menu reads nothing from the clipboard: the toolkit's own.
    if (!Editable(field)) {
        QMenu* menu = line ? line->createStandardContextMenu() : rich ? rich->createStandardContextMenu()
                                                                      : plain->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
        return;
    }
    const auto label = [spin](const char* text, QKeySequence::StandardKey key) {
        QString s = QCoreApplication::translate(spin && key == QKeySequence::SelectAll ? "QAbstractSpinBox" : "QLineEdit",
                                                spin && key == QKeySequence::SelectAll ? "&Select All" : text);
        if (key != QKeySequence::UnknownKey) s += QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
        return s;
    };
    QTextDocument* doc = rich ? rich->document() : plain ? plain->document() : nullptr;
    const bool selected = line ? line->hasSelectedText() : (rich ? rich->textCursor() : plain->textCursor()).hasSelection();
    const bool shownAsTyped = !line || line->echoMode() == QLineEdit::Normal;
    const bool empty = line ? line->text().isEmpty() : doc->isEmpty();
    const bool allSelected = line ? line->selectedText() == line->text() : false;

    auto* menu = new QMenu(field);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<QWidget> alive(field);
    const auto add = [&](const char* text, QKeySequence::StandardKey key, bool enabled, std::function<void()> act) {
        QAction* a = menu->addAction(label(text, key));
        a->setEnabled(enabled);
        QObject::connect(a, &QAction::triggered, field, [alive, act = std::move(act)] {
            if (alive) act();
        });
    };
    add("&Undo", QKeySequence::Undo, line ? line->isUndoAvailable() : doc->isUndoAvailable(), [=] {
        if (line) line->undo();
        else if (rich) rich->undo();
        else plain->undo();
    });
    add("&Redo", QKeySequence::Redo, line ? line->isRedoAvailable() : doc->isRedoAvailable(), [=] {
        if (line) line->redo();
        else if (rich) rich->redo();
        else plain->redo();
    });
    menu->addSeparator();
    add("Cu&t", QKeySequence::Cut, selected && shownAsTyped, [=] {
        if (line) line->cut();
        else if (rich) rich->cut();
        else plain->cut();
    });
    add("&Copy", QKeySequence::Copy, selected && shownAsTyped, [=] {
        if (line) line->copy();
        else if (rich) rich->copy();
        else plain->copy();
    });
    // The read waits with the windows painted: it starts once the menu has done its closing.
    add("&Paste", QKeySequence::Paste, OffersText(), [field] {
        QTimer::singleShot(0, field, [field] { PasteInto(field, QClipboard::Clipboard); });
    });
    add("Delete", QKeySequence::UnknownKey, selected && !empty, [=] {
        if (line) line->del();
        else if (rich) rich->textCursor().removeSelectedText();
        else plain->textCursor().removeSelectedText();
    });
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, !empty && !allSelected, [=] {
        if (line) line->selectAll();
        else if (rich) rich->selectAll();
        else plain->selectAll();
    });
    if (spin) {
        // A number at its end steps no further that way, unless it wraps round.
        bool up = true, down = true;
        if (auto* whole = qobject_cast<QSpinBox*>(spin)) {
            up = whole->value() < whole->maximum();
            down = whole->value() > whole->minimum();
        } else if (auto* real = qobject_cast<QDoubleSpinBox*>(spin)) {
            up = real->value() < real->maximum();
            down = real->value() > real->minimum();
        }
        const QPointer<QAbstractSpinBox> box(spin);
        menu->addSeparator();
        QAction* stepUp = menu->addAction(QCoreApplication::translate("QAbstractSpinBox", "&Step up"));
        stepUp->setEnabled(up || spin->wrapping());
        QObject::connect(stepUp, &QAction::triggered, spin, [box] {
            if (box) box->stepBy(1);
        });
        QAction* stepDown = menu->addAction(QCoreApplication::translate("QAbstractSpinBox", "Step &down"));
        stepDown->setEnabled(down || spin->wrapping());
        QObject::connect(stepDown, &QAction::triggered, spin, [box] {
            if (box) box->stepBy(-1);
        });
        menu->addSeparator();
    }
    menu->popup(at);
}

// The toolkit's edit fields paste by reading the clipboard themselves, a read that waits for
// the holder with every window dead and says nothing: their paste key, their menu's Paste and
// the middle button's paste of the selection go through the one read of this file instead, and
// the text goes in as the field's own paste puts it. A field whose window has a menu of its
// own keeps it: the field's menu is asked for only where no other answered the request.
class EditPaste : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* target, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish: {
            auto* field = qobject_cast<QWidget*>(target);
            if (!field || field->contextMenuPolicy() != Qt::DefaultContextMenu) return false;
            // A spin box and a combo box take the request for the menu of their field, which has
            // none of its own; a combo box may be made editable after it shows, so it is asked
            // which field it has when the menu is asked for.
            auto* spin = qobject_cast<QAbstractSpinBox*>(field);
            if (spin || qobject_cast<QComboBox*>(field)) {
                field->setContextMenuPolicy(Qt::CustomContextMenu);
                QObject::connect(field, &QWidget::customContextMenuRequested, field, [field, spin](const QPoint& at) {
                    if (QWidget* inner = FieldOf(field)) ShowFieldMenu(inner, field->mapToGlobal(at), spin);
                });
                return false;
            }
            if (FieldOf(field) != field) return false;
            field->setContextMenuPolicy(Qt::CustomContextMenu);
            // A text area's request names a point inside its viewport.
            QWidget* origin = field;
            if (auto* area = qobject_cast<QAbstractScrollArea*>(field)) origin = area->viewport();
            const QPointer<QWidget> from(origin);
            QObject::connect(field, &QWidget::customContextMenuRequested, field, [field, from](const QPoint& at) {
                ShowFieldMenu(field, (from ? from.data() : field)->mapToGlobal(at));
            });
            return false;
        }
        case QEvent::KeyPress: {
            if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) return false;
            QWidget* field = EditableField(target);
            if (!field) field = CompletingFor(target);
            if (!field) return false;
            PasteInto(field, QClipboard::Clipboard);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            // The middle button pastes what was last selected, where it was released.
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::MiddleButton || !Board() || !Board()->supportsSelection()) return false;
            // Released over the field itself, or inside a text area: not on a box's arrows.
            QWidget* field = EditableField(target);
            auto* area = field && field != target ? qobject_cast<QAbstractScrollArea*>(field) : nullptr;
            if (!field || (field != target && !area)) return false;
            const QPoint at = mouse->position().toPoint();
            if (auto* rich = qobject_cast<QTextEdit*>(area)) rich->setTextCursor(rich->cursorForPosition(at));
            else if (auto* plain = qobject_cast<QPlainTextEdit*>(area)) plain->setTextCursor(plain->cursorForPosition(at));
            PasteInto(field, QClipboard::Selection);
            return true;
        }
        default: return false;
        }
    }
};

}  // namespace

void InstallEditPaste()
{
    static QPointer<EditPaste> filter;
    if (filter || !QCoreApplication::instance()) return;
    filter = new EditPaste(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
    // The clipboard is followed from the start: a field's menu enables Paste from what is known
    // to be offered, and would not know of a holder that took the clipboard before it was asked.
    if (Board()) Watch::Get();
}

std::string FormatMimeType(const std::string& formatName) { return "application/x-vyn-" + formatName; }

bool SetText(const std::string& text)
{
    QClipboard* board = Board();
    if (!board) return false;
    board->setText(QString::fromStdString(text));
    return true;
}

bool GetText(std::string& text)
{
    text.clear();
    QByteArray raw;
    if (Read({kText}, raw) < 0) return false;
    text = raw.toStdString();
    return true;
}

bool OffersText() { return Offers(kText.toStdString()); }

bool SetData(const std::string& formatName, const std::vector<std::uint8_t>& bytes) { return SetData(formatName, bytes, {}); }

bool SetData(const std::string& formatName, const std::vector<std::uint8_t>& bytes,
             const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& alsoAs)
{
    QClipboard* board = Board();
    if (!board) return false;
    const auto array = [](const std::vector<std::uint8_t>& b) {
        return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
    };
    auto* data = new QMimeData;
    data->setData(QString::fromStdString(FormatMimeType(formatName)), array(bytes));
    for (const auto& [mime, more] : alsoAs) data->setData(QString::fromStdString(mime), array(more));
    board->setMimeData(data);  // the clipboard owns it
    return true;
}

bool HasFormat(const std::string& formatName) { return Offers(FormatMimeType(formatName)); }

bool GetData(const std::string& formatName, std::vector<std::uint8_t>& bytes)
{
    return GetMimeData(FormatMimeType(formatName), bytes);
}

bool Offers(const std::string& mimeType)
{
    if (!Board()) return false;
    return Watch::Get().Offers(QString::fromStdString(mimeType));
}

bool GetMimeData(const std::string& mimeType, std::vector<std::uint8_t>& bytes)
{
    return GetFirstOf({mimeType}, bytes) == 0;
}

int GetFirstOf(const std::vector<std::string>& mimeTypes, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    QStringList mimes;
    for (const std::string& m : mimeTypes) mimes << QString::fromStdString(m);
    QByteArray raw;
    const int which = Read(mimes, raw);
    if (which < 0) return -1;
    bytes.assign(reinterpret_cast<const std::uint8_t*>(raw.constData()),
                 reinterpret_cast<const std::uint8_t*>(raw.constData()) + raw.size());
    return which;
}

void Clear()
{
    if (QClipboard* board = Board()) board->clear();
}

void AwaitOffers()
{
    if (Board()) Watch::Get().Answered();
}

}  // namespace vyn::Clipboard
