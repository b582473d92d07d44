#include "platform/gui/Clipboard.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMimeData>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <vector>

#if VYN_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include "platform/core/StringTable.h"
#include "platform/gui/MsgBox.h"

namespace vyn::Clipboard {

namespace {

// How long a read waits for the holder to tell what it offers, counted from the change.
constexpr int kAnswerWaitMs = 1000;
// A read that gave nothing after this long met a holder that did not answer: the toolkit's own
// wait for the data ends after five seconds and then gives nothing.
constexpr int kNoAnswerMs = 2000;
// "The program that holds the clipboard does not answer. Nothing was pasted."
constexpr int kStrNoAnswer = 21170;

const QString kText = QStringLiteral("text/plain");

QClipboard* Board()
{
    return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr;
}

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
            const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
            window_ = xcb_generate_id(conn_);
            xcb_create_window(conn_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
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
            xcb_convert_selection(conn_, window_, clipboard_, targets_, property_, XCB_CURRENT_TIME);
            xcb_flush(conn_);
            return;
        }
#endif
        const QMimeData* data = board->mimeData();
        formats_ = data ? data->formats() : QStringList();
        known_ = true;
    }

#if VYN_HAVE_XCB
    xcb_atom_t Atom(const char* name) const
    {
        const auto cookie = xcb_intern_atom(conn_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(conn_, cookie, nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return atom;
    }

    // The holder's answer: a list of atoms in the property, or none when it refused. Only the
    // X server is asked from here on, which always answers.
    void TakeTargets(bool given)
    {
        QStringList found;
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
                // The text types of X name what the toolkit reads as plain text.
                const bool text = type == "UTF8_STRING" || type == "STRING" || type == "TEXT" || type == "COMPOUND_TEXT" ||
                                  type.startsWith(kText);
                const QString mime = text ? kText : type;
                if (!found.contains(mime)) found << mime;
            }
            std::free(reply);
        }
        formats_ = found;
        known_ = true;
        if (waiting_) waiting_->quit();
    }

    xcb_connection_t* conn_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_atom_t clipboard_ = XCB_NONE, targets_ = XCB_NONE, property_ = XCB_NONE;
#endif

    bool known_ = false;
    QStringList formats_;
    QElapsedTimer asked_;
    QPointer<QEventLoop> waiting_;
};

// The one way the program reads the clipboard: the first of the types that the clipboard
// offers is read; which one is answered, -1 for none. Nothing offered under the types reads
// as nothing; a holder that does not answer is told to the user, and reads as nothing too.
int Read(const QStringList& mimes, QByteArray& out)
{
    out.clear();
    QClipboard* board = Board();
    if (!board) return -1;
    Watch& watch = Watch::Get();
    if (watch.AnswersNow()) {
        int which = 0;
        while (which < mimes.size() && !watch.Offers(mimes[which])) ++which;
        if (which == mimes.size()) return -1;
        QElapsedTimer took;
        took.start();
        const QMimeData* data = board->mimeData();
        if (!data) return -1;
        out = mimes[which] == kText ? data->text().toUtf8() : data->data(mimes[which]);
        if (!out.isEmpty() || took.elapsed() < kNoAnswerMs) return which;
    }
    MessageBox(nullptr, GetResStringStd(kStrNoAnswer), "", MB_OK | MB_ICONEXCLAMATION);
    return -1;
}

// The toolkit's edit fields paste by reading the clipboard themselves, a read that waits for
// the holder with every window dead and says nothing; their paste key goes through the one
// read of this file instead, and the text goes in as the field's own paste puts it.
class EditPaste : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) return false;
        auto* line = qobject_cast<QLineEdit*>(target);
        auto* rich = qobject_cast<QTextEdit*>(target);
        auto* plain = qobject_cast<QPlainTextEdit*>(target);
        if (!(line && !line->isReadOnly()) && !(rich && !rich->isReadOnly()) && !(plain && !plain->isReadOnly())) return false;
        QPointer<QObject> alive(target);
        QByteArray raw;
        if (Read({kText}, raw) < 0 || !alive) return true;
        const QString text = QString::fromUtf8(raw);
        if (line) line->insert(text);
        else if (rich) rich->insertPlainText(text);
        else plain->insertPlainText(text);
        return true;
    }
};

}  // namespace

void InstallEditPaste()
{
    static QPointer<EditPaste> filter;
    if (filter || !QCoreApplication::instance()) return;
    filter = new EditPaste(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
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

}  // namespace vyn::Clipboard
