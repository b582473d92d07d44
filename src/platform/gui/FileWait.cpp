#include "platform/gui/FileWait.h"

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <optional>
#include <string>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/AtomicFile.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/KeysInOrder.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/MsgBox.h"

namespace vyn {

namespace {

// A folder at hand answers within a moment nobody notices; a disk under load may take a few
// hundred milliseconds. Until the wait window shows, no event runs at all: the step was begun by
// the program's own code, which must not be entered again in its middle (a timer, a message
// posted before the step, a click queued meanwhile would run there).
constexpr long long kQuietMs = 150;
// After this the wait is a real one: it shows in a window of its own, with Cancel.
constexpr long long kWindowMs = 1000;
constexpr int kMsgWrittenAfterAll = 21156, kMsgNotWrittenAfterAll = 21157;

class TFolderWaitDlg : public TDialog {
public:
    static constexpr int kResId = 19995;
    TFolderWaitDlg(TWindow* parent, std::string path, bool& cancelled)
        : TDialog(parent, kResId), path_(std::move(path)), cancelled_(cancelled)
    {
    }

    // The file waited for now: one step may wait for several in turn.
    void Name(const std::string& path)
    {
        if (path == path_) return;
        path_ = path;
        if (IsWindow()) Tell();
    }

protected:
    void SetupWindow() override
    {
        TDialog::SetupWindow();
        text_ = GetDlgItemText(101);
        caption_ = GetWindowText();
        Tell();
    }
    void CmCancel() override { cancelled_ = true; }

private:
    // The file named in the text and, by its own name, in the caption, which is what a list of
    // windows shows.
    void Tell()
    {
        // A wait on a folder itself is on the name "." in it: the folder is named.
        std::string name = path_;
        if (name.size() > 2 && name.compare(name.size() - 2, 2, "/.") == 0) name.resize(name.size() - 2);
        const std::size_t slash = name.find_last_of('/');
        const std::string leaf = slash == std::string::npos || slash + 1 == name.size() ? name : name.substr(slash + 1);
        const auto filled = [](std::string text, const std::string& with) {
            if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, with);
            return text;
        };
        SetDlgItemText(101, filled(text_, name));
        SetWindowText(filled(caption_, leaf));
    }
    std::string path_;
    std::string text_, caption_;
    bool& cancelled_;
};

// While the wait window is up, the window system's events are taken for drawing and for the wait
// window alone: the program's timers and every input aimed elsewhere wait until the step is over
// (a timer swallowed here fires again at its next interval, and input to the other windows is
// what a modal window refuses anyway).
class TWaitWindowOnly : public QObject {
public:
    explicit TWaitWindowOnly(QWidget* window) : window_(window) {}

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (Ours(receiver)) return false;
        switch (event->type()) {
        case QEvent::Timer:
            // The keyboard's own hand-on of keys to a window just shown: the wait window's keys.
            return !receiver->property(KeysInOrder::kInputPlumbing).toBool();
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
        case QEvent::Close:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

private:
    bool Ours(QObject* receiver) const
    {
        if (!window_) return false;
        if (receiver == window_->windowHandle()) return true;
        for (QObject* o = receiver; o; o = o->parent())
            if (o == window_) return true;
        return false;
    }
    QPointer<QWidget> window_;
};

// One step of the program's (a Save with its check of the name, a start's looks at its folders)
// may wait for its folders several times in a row, each wait under the moment after which the
// window shows. The user waits for the step: what they waited in all shows the wait, and a Cancel
// gives up the rest of the step. The step is over once the user's thread turns to its events
// again (a wait ended and no other began before the end posted then ran).
class TFileWaitShow : public FileWaitShow {
public:
    bool Waiting(const std::string& path, long long waitedMs) override
    {
        if (ending_) {
            // The next wait of the same step: the earlier ones count.
            ending_ = false;
            before_ += lastMs_;
        }
        lastMs_ = waitedMs;
        const long long inAll = before_ + waitedMs;
        if (inAll < kQuietMs || !qApp) return false;
        if (cancelled_) return true;
        // The wait cursor, and the windows drawn as they stand: no event runs for it.
        if (!run_) run_.emplace(nullptr, true);
        if (inAll < kWindowMs) return false;
        if (!window_) {
            window_ = std::make_unique<TFolderWaitDlg>(gApp ? gApp->GetMainWindow() : nullptr, path, cancelled_);
            window_->Create();
            run_.reset();
            run_.emplace(window_.get());
            only_ = std::make_unique<TWaitWindowOnly>(window_->Widget());
            qApp->installEventFilter(only_.get());
        }
        window_->Name(path);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return cancelled_;
    }
    void Done() override
    {
        // What the wait showed goes with it: whatever the step does next (a message, a dialog)
        // runs as it would without it.
        if (only_) qApp->removeEventFilter(only_.get());
        only_.reset();
        run_.reset();
        if (window_) window_->Destroy();
        window_.reset();
        if (ending_) return;
        ending_ = true;
        if (!qApp || QCoreApplication::closingDown()) return StepOver();
        QMetaObject::invokeMethod(qApp, [this] {
            if (ending_) StepOver();
        }, Qt::QueuedConnection);
    }

private:
    void StepOver()
    {
        cancelled_ = false;
        ending_ = false;
        before_ = lastMs_ = 0;
    }
    std::optional<TWaitRun> run_;
    std::unique_ptr<TFolderWaitDlg> window_;
    std::unique_ptr<TWaitWindowOnly> only_;
    bool cancelled_ = false;
    // A wait of the step ended and the step's end is not seen yet; what the step waited before
    // the present wait, and what the present (or the last) wait has waited.
    bool ending_ = false;
    long long before_ = 0, lastMs_ = 0;
};

std::function<std::string(const std::string&, const std::string&)>& LandedLateWatch()
{
    static std::function<std::string(const std::string&, const std::string&)> watch;
    return watch;
}

// The whole file as it stands, or nullopt when it cannot be read.
std::optional<std::string> WholeFileNow(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string content;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        content.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

// On the helper's thread, once the folder answered: what the file holds is read there, as the
// folder answers now; the user is told on the user's thread once no dialog is up, and whoever
// keeps a document in that file learns then what it holds.
void TellLanded(const std::string& path, bool landed)
{
    std::optional<std::string> content;
    std::string text;
    if (landed) {
        content = WholeFileNow(path);
        const std::string size = content ? std::to_string(content->size()) : std::string("?");
        text = FormatWithArgs(GetResString(kMsgWrittenAfterAll), {path.c_str(), size.c_str()});
    } else {
        text = FormatWithArg(GetResString(kMsgNotWrittenAfterAll), path.c_str());
    }
    if (!qApp) return;
    QMetaObject::invokeMethod(qApp, [text, path, content = std::move(content)] {
        WhenModalRunsEnd([text, path, content] {
            std::string said = text;
            if (content && LandedLateWatch())
                if (const std::string more = LandedLateWatch()(path, *content); !more.empty()) said += " " + more;
            // Under the program's own caption, as the message that said "not known yet" was.
            TWindow* main = gApp ? gApp->GetMainWindow() : nullptr;
            MessageBox(main, said, main ? main->GetWindowText() : std::string(), MB_OK | MB_ICONINFORMATION);
        });
    }, Qt::QueuedConnection);
}

}  // namespace

void SetLandedLateWatch(std::function<std::string(const std::string& path, const std::string& content)> watch)
{
    LandedLateWatch() = std::move(watch);
}

void InstallFileWaitShow()
{
    static TFileWaitShow show;
    SetFileWaitShow(&show);
    SetLandedLateHook(TellLanded);
}

}  // namespace vyn
