#include "platform/gui/Session.h"
#include "platform/core/Environment.h"

#include <QObject>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <pwd.h>
#include <unistd.h>

#ifdef VYN_HAVE_SM
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#endif

#include "platform/core/ToolkitOptions.h"
#include "platform/gui/OutsideRequest.h"

namespace vyn {

namespace {

std::string gPreviousId;                   // the session the program was restarted in
std::optional<std::string> gManagerVar;     // SESSION_MANAGER, kept from the toolkit

}  // namespace

namespace session_detail {

void BeforeToolkit(int argc, char** argv)
{
    gPreviousId = SessionArgument(argc, argv);
    // The toolkit's own session client would end the program's windows on a logout without the
    // program's questions and, once the manager is gone, the program itself: the program takes
    // part in the session through its own client.
    if (const char* v = std::getenv("SESSION_MANAGER")) {
        gManagerVar = v;
        SetEnvironment("SESSION_MANAGER", nullptr);
    }
}

void AfterToolkit()
{
    if (gManagerVar) SetEnvironment("SESSION_MANAGER", *gManagerVar);
}

}  // namespace session_detail

#ifdef VYN_HAVE_SM

namespace {

struct TSession {
    SmcConn conn = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
    TSessionParty party;
    std::string id;
    bool waitingToAsk = false;  // an interaction was asked for and not yet granted
    bool asking = false;        // the user is being asked
    bool shutdown = false;      // the save under way ends the session
};
TSession gSession;

// On this connection no IO error ends the program: the handler returns, and the message loop
// closes the connection when the processing of its messages reports the error.
void IgnoreIoError(IceConn) {}
void TellIceError(IceConn, Bool, int, unsigned long, int, int, IcePointer) {}
void TellSmError(SmcConn, Bool, int, unsigned long, int, int, SmPointer) {}

void SetProperty(const char* name, const char* type, const std::vector<std::string>& values)
{
    std::vector<SmPropValue> vals;
    for (const std::string& v : values)
        vals.push_back({static_cast<int>(v.size()), const_cast<char*>(v.c_str())});
    SmProp prop{const_cast<char*>(name), const_cast<char*>(type), static_cast<int>(vals.size()), vals.data()};
    SmProp* props[] = {&prop};
    SmcSetProperties(gSession.conn, 1, props);
}

std::string ProgramPath()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("vyn");
}

// What the manager runs to restart the program in this session: the program with the files it
// shows now.
void SetRestartProperties()
{
    const std::string program = ProgramPath();
    std::vector<std::string> restart{program, "-session", gSession.id};
    if (gSession.party.openFiles)
        for (std::string& f : gSession.party.openFiles()) restart.push_back(std::move(f));
    SetProperty(SmProgram, SmARRAY8, {program});
    SetProperty(SmRestartCommand, SmLISTofARRAY8, restart);
    SetProperty(SmCloneCommand, SmLISTofARRAY8, {program});
    const passwd* pw = ::getpwuid(::getuid());
    SetProperty(SmUserID, SmARRAY8, {pw ? pw->pw_name : std::to_string(::getuid())});
    SetProperty(SmProcessID, SmARRAY8, {std::to_string(::getpid())});
    SetProperty(SmRestartStyleHint, SmCARD8, {std::string(1, static_cast<char>(SmRestartIfRunning))});
}

void Later(std::function<void()> fn)
{
    // The program's answers run from the message loop, never inside the processing of the
    // manager's message: a question asked there would process the connection again. They come
    // after the keys the user typed before the manager's message, in the order it came.
    AfterInputSoFar(std::move(fn));
}

void Interact(SmcConn, SmPointer)
{
    gSession.waitingToAsk = false;
    gSession.asking = true;
    Later([] {
        if (gSession.party.ask) gSession.party.ask();
        else SessionAnswered(false);
    });
}

void SaveYourself(SmcConn conn, SmPointer, int, Bool shutdown, int style, Bool)
{
    SetRestartProperties();
    gSession.shutdown = shutdown;
    // Only the end of the session asks; a checkpoint writes nothing and asks nothing. Without
    // leave to ask, the program says it is done: the plates are never written without the
    // user's word, and the end itself (die) asks as any other request to end does.
    if (shutdown && style == SmInteractStyleAny && gSession.party.wantsToAsk && gSession.party.wantsToAsk() &&
        SmcInteractRequest(conn, SmDialogNormal, Interact, nullptr)) {
        gSession.waitingToAsk = true;
        return;
    }
    SmcSaveYourselfDone(conn, True);
}

void Die(SmcConn, SmPointer)
{
    Later([] {
        if (gSession.party.die) gSession.party.die();
    });
}

void SaveComplete(SmcConn, SmPointer) {}

void ShutdownCancelled(SmcConn conn, SmPointer)
{
    gSession.shutdown = false;
    if (gSession.waitingToAsk) {
        gSession.waitingToAsk = false;
        SmcSaveYourselfDone(conn, True);
    }
    Later([] {
        if (gSession.party.cancelled) gSession.party.cancelled();
    });
}

void Lost()
{
    // The manager went away (killed, or its X server gone): the program goes on outside the
    // session, with all it shows.
    SmcConn conn = gSession.conn;
    gSession.conn = nullptr;
    gSession.waitingToAsk = false;
    if (gSession.notifier) {
        gSession.notifier->setEnabled(false);
        gSession.notifier.release()->deleteLater();
    }
    IceSetShutdownNegotiation(SmcGetIceConnection(conn), False);
    SmcCloseConnection(conn, 0, nullptr);
    // No session ends now: what the user said for its end no longer holds.
    Later([] {
        if (gSession.party.cancelled) gSession.party.cancelled();
    });
}

}  // namespace

void JoinSession(TSessionParty party)
{
    if (gSession.conn || !std::getenv("SESSION_MANAGER")) return;
    IceSetIOErrorHandler(IgnoreIoError);
    IceSetErrorHandler(TellIceError);
    SmcSetErrorHandler(TellSmError);
    gSession.party = std::move(party);
    SmcCallbacks cb{};
    cb.save_yourself.callback = SaveYourself;
    cb.die.callback = Die;
    cb.save_complete.callback = SaveComplete;
    cb.shutdown_cancelled.callback = ShutdownCancelled;
    char* id = nullptr;
    char error[256] = "";
    const unsigned long mask = SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask | SmcShutdownCancelledProcMask;
    gSession.conn = SmcOpenConnection(nullptr, nullptr, SmProtoMajor, SmProtoMinor, mask, &cb,
                                      gPreviousId.empty() ? nullptr : const_cast<char*>(gPreviousId.c_str()), &id,
                                      sizeof error, error);
    if (!gSession.conn) {
        std::fprintf(stderr, "The program is not part of the desktop's session: %s\n", error);
        gSession.party = {};
        return;
    }
    gSession.id = id ? id : "";
    std::free(id);
    gSession.notifier = std::make_unique<QSocketNotifier>(IceConnectionNumber(SmcGetIceConnection(gSession.conn)),
                                                          QSocketNotifier::Read);
    QObject::connect(gSession.notifier.get(), &QSocketNotifier::activated, [] {
        if (!gSession.conn) return;
        const IceProcessMessagesStatus s = IceProcessMessages(SmcGetIceConnection(gSession.conn), nullptr, nullptr);
        if (s != IceProcessMessagesSuccess && gSession.conn) Lost();
    });
    SetRestartProperties();
}

void SessionAnswered(bool cancelled)
{
    if (!gSession.asking) return;
    gSession.asking = false;
    if (!gSession.conn) return;
    // A shutdown cancelled meanwhile asks for no answer, only for the end of the save.
    if (gSession.shutdown) SmcInteractDone(gSession.conn, cancelled ? True : False);
    SmcSaveYourselfDone(gSession.conn, True);
    IceFlush(SmcGetIceConnection(gSession.conn));
}

void LeaveSession()
{
    if (!gSession.conn) return;
    gSession.notifier.reset();
    // The farewell is a few bytes and no answer is awaited; a manager that stopped reading (its
    // socket full) must not hold the end on the write either: what does not fit is dropped.
    const int fd = IceConnectionNumber(SmcGetIceConnection(gSession.conn));
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    SmcCloseConnection(gSession.conn, 0, nullptr);
    gSession.conn = nullptr;
    gSession.party = {};
}

bool InSession() { return gSession.conn != nullptr; }

#else

void JoinSession(TSessionParty) {}
void SessionAnswered(bool) {}
void LeaveSession() {}
bool InSession() { return false; }

#endif

}  // namespace vyn
