#include "platform/gui/Application.h"
#include "platform/gui/FileWait.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Environment.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/core/MessageBus.h"
#include "platform/core/ProcessStart.h"
#include "platform/core/ResFiles.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/DisplayBus.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/InputMethodWatch.h"
#include "platform/gui/KeyboardReturn.h"
#include "platform/gui/KeysInOrder.h"
#include "platform/gui/OutsideRequest.h"
#include "platform/gui/PrintServer.h"
#include "platform/gui/Printer.h"
#include "platform/gui/Session.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowSystemClose.h"

namespace vyn {

namespace {
TApplication* gApp = nullptr;
// How long each of the desktop's buses is given to answer as the program starts.
constexpr int kBusAnswerMs = 1000;
}

// Runs the application's idle processing when the event loop is about to wait.
class TIdleWatcher : public QObject {
public:
    explicit TIdleWatcher(TApplication* app) : app_(app)
    {
        if (auto* d = QAbstractEventDispatcher::instance())
            connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                // The step the user asked for is over: the next one reads the settings anew.
                SettingsStepOver();
                app_->RunIdle();
            });
        if (auto* g = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            connect(g, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) AskPrinterSettings();
            });
        // What the print server offers is asked at once, in the background: the program starts
        // without waiting for it.
        if (qApp) TPrintServer::Shared().AskInBackground();
    }

private:
    // The user may have changed the system's printer settings while working elsewhere: on each
    // activation the print server's settings are compared with those seen before, and only a
    // real change is told to the program (a return alone changes nothing the user chose). A
    // server that cannot be reached tells nothing of its settings: they are compared again when
    // it answers, with those it gave before it went away, or, when it has not answered since the
    // program started, taken as news.
    // The server is asked in the background: the user's thread never waits on it, and the
    // answer is compared when it comes.
    void AskPrinterSettings()
    {
        QPointer<TIdleWatcher> self(this);
        TPrintServer::Shared().AskInBackground([self](const TServerAnswer&) {
            if (self) self->NotePrinterSettings();
        });
    }
    void NotePrinterSettings()
    {
        TPrinterSettings now = TPrinter::SystemSettings();
        if (!now.reachable) {
            activated_ = true;
            return;
        }
        const bool changed = seen_ ? *seen_ != now : activated_;
        seen_ = std::move(now);
        activated_ = true;
        if (changed) app_->EvWinIniChange("windows");
    }

    TApplication* app_;
    std::optional<TPrinterSettings> seen_;  // the last settings the server gave; none before its first answer
    bool activated_ = false;                // the program was active before
};

void TApplication::KeepBusLibraryChecksFromEnding()
{
    // The session bus library ends the process on a call it finds wrong. The toolkit makes one
    // when a line to the bus is lost under it (the input method's daemon ending or restarting,
    // or its line cut because it hangs): its own thread then waits on a call that was never
    // sent, and the bus library aborts, with every changed plate lost. Told not to, it says so
    // and returns, and the toolkit's call ends with "disconnected", which it handles.
    SetEnvironment("DBUS_FATAL_WARNINGS", "0");
}

TApplication::TApplication(int& argc, char** argv)
{
    // Under the ibus input method the toolkit asks the daemon about each key and, by default,
    // goes on without waiting: a key whose answer fails (the daemon restarting, hung, or gone)
    // is dropped, and a key answered at once overtakes those still waiting, so that keys typed
    // quickly after a focus move come in another order. Waiting for each answer keeps every
    // key, in the order typed; the watch bounds the wait, and a daemon that does not answer is
    // left out until it answers again.
    SetEnvironment("IBUS_ENABLE_SYNC_MODE", "1");
    KeepBusLibraryChecksFromEnding();
    if (!QApplication::instance()) {
        // The toolkit waits without end for the desktop's buses as it makes the first menu bar
        // and shows the first window: one that does not answer within a second and is not at
        // work (stopped, or asleep with the question unread) is left out, and the program goes
        // on without a global menu, accessibility or a portal's input method. One at work on a
        // busy machine is only slow, and is waited for a few seconds more.
        // Said, so that a user (and a failed test) can tell why the menu or accessibility is
        // missing: the toolkit connects to each bus once, as it starts, and a bus left out then
        // stays out until the program starts again.
        const bool sessionNamed = !SessionBusAddress().empty();
        for (const std::string& left : KeepSilentBusesAway(kBusAnswerMs, AccessibilityBusOnDisplay(argc, argv))) {
            if (left == "DBUS_SESSION_BUS_ADDRESS" && !sessionNamed) continue;  // there was none to leave out
            std::fprintf(stderr,
                         "As the program started, the %s bus did not answer (stopped, or doing nothing); the program "
                         "runs without it (%s) until it is started again.\n",
                         left == "DBUS_SESSION_BUS_ADDRESS" ? "session" : "accessibility",
                         left == "DBUS_SESSION_BUS_ADDRESS" ? "the desktop's menu, accessibility" : "accessibility");
        }
        InputMethodWatch::Prepare();
        session_detail::BeforeToolkit(argc, argv);
        ownApp_ = std::make_unique<QApplication>(argc, argv);
        session_detail::AfterToolkit();
        InputMethodWatch::Start();
        KeysInOrder::Install();
    }
    gApp = this;
    LoadShippedFonts();
    SetProgramIcon();
    TKeyboardReturn::Install();
    idle_ = std::make_unique<TIdleWatcher>(this);
    InstallWindowSystemWatch();
    Clipboard::InstallEditPaste();
    InstallFileWaitShow();
}

TApplication::TApplication()
{
    gApp = this;
    SetProgramIcon();
    TKeyboardReturn::Install();
    idle_ = std::make_unique<TIdleWatcher>(this);
    InstallWindowSystemWatch();
    Clipboard::InstallEditPaste();
    InstallFileWaitShow();
}

TApplication::~TApplication()
{
    // The toolkit goes with its application object, and asks the desktop's buses on its way out
    // as the windows did before it: the watch keeps the user's thread until it has gone.
    InputMethodWatch::Ending();
    idle_.reset();
    ownApp_.reset();
    InputMethodWatch::Stop();
    if (gApp == this) gApp = nullptr;
}

TApplication* TApplication::Current() { return gApp; }

namespace {

// The signal handler only writes a byte; the main thread reads it in its message loop, where
// the program may ask the user and close its documents.
int gTermPipe[2] = {-1, -1};
std::function<void()> gTermAction;
std::unique_ptr<QSocketNotifier> gTermNotifier;

void TermHandler(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gTermPipe[1], &byte, 1);
    errno = saved;
}

// What each end request signal meant before the program took it, given back when it lets go.
struct TakenSignal {
    bool taken = false;
    struct sigaction before {};
};
TakenSignal gTaken[NSIG];

}  // namespace

void TApplication::OnTerminationRequest(std::function<void()> action)
{
    gTermAction = std::move(action);
    if (!gTermAction) {
        for (const int sig : EndRequestSignals()) {
            if (!gTaken[sig].taken) continue;
            ::sigaction(sig, &gTaken[sig].before, nullptr);
            gTaken[sig].taken = false;
        }
        gTermNotifier.reset();
        return;
    }
    if (gTermPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gTermPipe) != 0) return;
    if (!gTermNotifier) {
        gTermNotifier = std::make_unique<QSocketNotifier>(gTermPipe[0], QSocketNotifier::Read);
        QObject::connect(gTermNotifier.get(), &QSocketNotifier::activated, [] {
            char buf[16];
            while (::read(gTermPipe[0], buf, sizeof buf) > 0) {
            }
            // A signal overtakes the keys typed just before it: they act first, where they were
            // typed, and the end's question comes after them.
            AfterInputSoFar([] {
                if (gTermAction) gTermAction();
            });
        });
    }
    struct sigaction sa {};
    sa.sa_handler = TermHandler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int sig : EndRequestSignals()) {
        if (gTaken[sig].taken) continue;
        struct sigaction before {};
        ::sigaction(sig, nullptr, &before);
        // A terminal's signal its starter ignores stays ignored: started by nohup, or as a
        // background job of a shell, the program is not to end with the terminal or its Ctrl+C.
        // SIGTERM is the session's and kill's own request to end and is always taken.
        if (before.sa_handler == SIG_IGN && sig != SIGTERM) continue;
        gTaken[sig] = {true, before};
        ::sigaction(sig, &sa, nullptr);
    }
}

void TApplication::SetProgramIcon()
{
    // Every window and MDI child without an icon of its own shows the program's.
    const res::ResFileEntry* f = FindResFile("bitmaps/icon1.xpm");
    QPixmap pm;
    if (f && pm.loadFromData(f->data, static_cast<uint>(f->size), "XPM")) QApplication::setWindowIcon(QIcon(pm));
}

int TApplication::Run()
{
    InitMainWindow();
    ShowMainWindow();
    const int code = QApplication::exec();
    // The windows are destroyed from now on, and a menu bar exported to the desktop's global
    // menu is taken back from it over the session bus, on the user's thread.
    InputMethodWatch::Ending();
    return code;
}

void TApplication::ShowMainWindow()
{
    if (!mainWindow_) return;
    if (!mainWindow_->IsWindow()) mainWindow_->Create();
    mainWindow_->ShowWindow(mainShow_);
}

void TApplication::Quit(int code) { QApplication::exit(code); }

void TApplication::PumpWaitingMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::FlushInputMessages()
{
    QCoreApplication::removePostedEvents(nullptr, QEvent::KeyPress);
    QCoreApplication::removePostedEvents(nullptr, QEvent::KeyRelease);
    QCoreApplication::removePostedEvents(nullptr, QEvent::MouseButtonPress);
    QCoreApplication::removePostedEvents(nullptr, QEvent::MouseButtonRelease);
    QCoreApplication::removePostedEvents(nullptr, QEvent::MouseButtonDblClick);
    QCoreApplication::removePostedEvents(nullptr, QEvent::MouseMove);
    // Input the window system already delivered to Qt but not yet to the widgets.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TApplication::RunIdle()
{
    if (inIdle_) return;
    inIdle_ = true;
    bool more = IdleAction(idleCount_++);
    inIdle_ = false;
    if (more) QTimer::singleShot(0, idle_.get(), [] {});
    else idleCount_ = 0;
}

bool TApplication::IdleAction(long idleCount)
{
    bool more = false;
    for (auto& client : idleClients_) more = client(idleCount) || more;
    return more;
}

bool TApplication::EvCommand(unsigned id)
{
    if (auto* h = table_.FindCommand(id)) {
        (*h)();
        return true;
    }
    return false;
}

void TApplication::EvCommandEnable(TCommandEnabler& ce)
{
    if (auto* h = table_.FindEnabler(ce.GetId())) (*h)(ce);
}

}  // namespace vyn
