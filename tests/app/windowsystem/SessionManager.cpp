// A session manager for the tests: it listens on ICE like a desktop's session manager, takes
// any client of the same host, and is driven line by line on its standard input. What its clients
// do is written, one line each, to its standard output.
//
// Commands:
//   save <global|local|both> <shutdown 0|1> <none|errors|any> <fast 0|1>   every client saves
//   die                 every client is told to die
//   cancel              the shutdown is cancelled
//   complete            the save is complete
//   interact            the oldest waiting interaction request is granted
//   props               every client's properties are written out
//   ping                every client is pinged: its answer comes after all sent before
// Lines written:
//   listening <SESSION_MANAGER value>
//   register <client id> <previous id or ->
//   interact-request <client id>
//   interact-done <client id> <cancel 0|1>
//   save-done <client id> <success 0|1>
//   prop <client id> <name> <value>...
//   closed <client id>
//   pong <client id>
// An interaction request is granted at once unless the manager was started with "--hold".
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One per session-management connection: NewClient creates it, every callback gets it back as its
// manager data, and Forget deletes it. props keeps, for each property name, the values most
// recently set.
struct Client {
    SmsConn sms = nullptr;
    IceConn ice = nullptr;
    std::string id;
    std::map<std::string, std::vector<std::string>> props;
};

// Clients in the order they connected. Every broadcast command walks this list, and main polls
// each client's ICE connection.
std::vector<Client*> gClients;
// Main polls these connections too, so the messages that set up session management on them get
// processed; NewClient then moves each one into a Client.
std::vector<IceConn> gPending;  // accepted, not yet a session-management client
// Oldest first: Grant takes the front. Forget removes a closing client's entries, so a grant never
// reaches a deleted Client.
std::deque<Client*> gWaiting;   // interaction requests not yet granted
// Set by "--hold": requests then wait for an "interact" command.
bool gHold = false;

// Flushed at once so the reader sees each line as it happens rather than when a buffer fills.
void Say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Host-based authentication that accepts any host; used both for session management and for each
// listening socket.
Bool AnyHost(char*) { return True; }

// A non-empty previous id is kept, so a restored client rejoins under it; a null or empty one gets
// a generated id. Example: previous id "restored1" gives "register restored1 restored1"; none
// gives "register <new id> -".
Status RegisterClient(SmsConn sms, SmPointer data, char* previousId)
{
    auto* c = static_cast<Client*>(data);
    char* id = previousId && *previousId ? ::strdup(previousId) : SmsGenerateClientID(sms);
    c->id = id;
    Say("register " + c->id + " " + (previousId && *previousId ? previousId : "-"));
    SmsRegisterClientReply(sms, id);
    if (previousId) std::free(previousId);
    // As a desktop's manager does with a new client: a first save, local, without interaction.
    SmsSaveYourself(sms, SmSaveLocal, False, SmInteractStyleNone, False);
    return 1;
}

// Grants only the oldest request and does nothing on an empty queue, so a stray "interact" is
// harmless.
void Grant()
{
    if (gWaiting.empty()) return;
    Client* c = gWaiting.front();
    gWaiting.pop_front();
    SmsInteract(c->sms);
}

// The request is written before any grant, so "interact-request" comes before whatever the grant
// makes the client do.
void InteractRequest(SmsConn, SmPointer data, int)
{
    auto* c = static_cast<Client*>(data);
    Say("interact-request " + c->id);
    gWaiting.push_back(c);
    if (!gHold) Grant();
}

void InteractDone(SmsConn, SmPointer data, Bool cancel)
{
    // cancel true is written as 1, false as 0.
    Say("interact-done " + static_cast<Client*>(data)->id + " " + (cancel ? "1" : "0"));
}

// A client's own request to save starts nothing here. A phase-2 request is granted at once, since
// this manager waits on no other client.
void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void SaveYourselfPhase2Request(SmsConn sms, SmPointer) { SmsSaveYourselfPhase2(sms); }

void SaveYourselfDone(SmsConn, SmPointer data, Bool success)
{
    Say("save-done " + static_cast<Client*>(data)->id + " " + (success ? "1" : "0"));
}

// Entries go from gWaiting and gClients before the delete, so no later command or grant touches
// the freed Client. The close is made without negotiating a shutdown with the peer.
void Forget(Client* c)
{
    for (auto it = gWaiting.begin(); it != gWaiting.end();)
        it = *it == c ? gWaiting.erase(it) : it + 1;
    for (auto it = gClients.begin(); it != gClients.end(); ++it)
        if (*it == c) {
            gClients.erase(it);
            break;
        }
    Say("closed " + c->id);
    SmsCleanUp(c->sms);
    IceSetShutdownNegotiation(c->ice, False);
    IceCloseConnection(c->ice);
    delete c;
}

// The client ended the connection itself: its reasons are freed, and it is forgotten like any
// closed connection.
void CloseConnection(SmsConn, SmPointer data, int count, char** reasons)
{
    SmFreeReasons(count, reasons);
    Forget(static_cast<Client*>(data));
}

// Each value is copied with its length, since values need not end in a null byte. A property set
// again replaces all its old values; for example, a RestartCommand with three values becomes three
// strings.
void SetProperties(SmsConn, SmPointer data, int count, SmProp** props)
{
    auto* c = static_cast<Client*>(data);
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> values;
        for (int v = 0; v < props[i]->num_vals; ++v)
            values.emplace_back(static_cast<const char*>(props[i]->vals[v].value), props[i]->vals[v].length);
        c->props[props[i]->name] = values;
        SmFreeProperty(props[i]);
    }
    std::free(props);
}

// Erasing a name that was never set does nothing.
void DeleteProperties(SmsConn, SmPointer data, int count, char** names)
{
    for (int i = 0; i < count; ++i) {
        static_cast<Client*>(data)->props.erase(names[i]);
        std::free(names[i]);
    }
    std::free(names);
}

// Always answers with no properties, whatever the client set.
void GetProperties(SmsConn sms, SmPointer) { SmsReturnProperties(sms, 0, nullptr); }

// Every callback is bound to the same new Client, and the mask declares each one set. The
// connection leaves gPending here, so main now finds it through gClients.
Status NewClient(SmsConn sms, SmPointer, unsigned long* mask, SmsCallbacks* cb, char**)
{
    auto* c = new Client;
    c->sms = sms;
    c->ice = SmsGetIceConnection(sms);
    gClients.push_back(c);
    for (auto it = gPending.begin(); it != gPending.end(); ++it)
        if (*it == c->ice) {
            gPending.erase(it);
            break;
        }
    // Any callback not set below stays null.
    std::memset(cb, 0, sizeof *cb);
    cb->register_client.callback = RegisterClient;
    cb->register_client.manager_data = c;
    cb->interact_request.callback = InteractRequest;
    cb->interact_request.manager_data = c;
    cb->interact_done.callback = InteractDone;
    cb->interact_done.manager_data = c;
    cb->save_yourself_request.callback = SaveYourselfRequest;
    cb->save_yourself_request.manager_data = c;
    cb->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
    cb->save_yourself_phase2_request.manager_data = c;
    cb->save_yourself_done.callback = SaveYourselfDone;
    cb->save_yourself_done.manager_data = c;
    cb->close_connection.callback = CloseConnection;
    cb->close_connection.manager_data = c;
    cb->set_properties.callback = SetProperties;
    cb->set_properties.manager_data = c;
    cb->delete_properties.callback = DeleteProperties;
    cb->delete_properties.manager_data = c;
    cb->get_properties.callback = GetProperties;
    cb->get_properties.manager_data = c;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    return 1;
}

// Replaces ICE's default handler, which exits the process, so a client dying cannot end the
// manager; main handles the broken connection through IceProcessMessages' status.
void IoError(IceConn) {}

void Pong(IceConn, IcePointer data) { Say("pong " + static_cast<Client*>(data)->id); }

// Unknown words fall back to the quietest case: style none, type local. Example: "save both 1 any
// 0" gives SmSaveBoth, shutdown, SmInteractStyleAny, not fast.
int StyleOf(const std::string& s) { return s == "any" ? SmInteractStyleAny : s == "errors" ? SmInteractStyleErrors : SmInteractStyleNone; }
int TypeOf(const std::string& s) { return s == "global" ? SmSaveGlobal : s == "both" ? SmSaveBoth : SmSaveLocal; }

// Unknown commands do nothing. Missing numbers stay 0, so "save" alone is local, not shutdown,
// style none, not fast. After every command each connection is flushed, so the messages go out
// before poll waits again.
void Command(const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "save") {
        std::string type, style;
        int shutdown = 0, fast = 0;
        in >> type >> shutdown >> style >> fast;
        for (Client* c : gClients) SmsSaveYourself(c->sms, TypeOf(type), shutdown ? True : False, StyleOf(style), fast ? True : False);
    } else if (word == "die") {
        for (Client* c : gClients) SmsDie(c->sms);
    } else if (word == "cancel") {
        for (Client* c : gClients) SmsShutdownCancelled(c->sms);
    } else if (word == "complete") {
        for (Client* c : gClients) SmsSaveComplete(c->sms);
    } else if (word == "interact") {
        Grant();
    } else if (word == "ping") {
        // The pong is written only after the client has handled everything sent before the ping.
        for (Client* c : gClients) IcePing(c->ice, Pong, c);
    } else if (word == "props") {
        for (Client* c : gClients)
            for (const auto& [name, values] : c->props) {
                std::string l = "prop " + c->id + " " + name;
                for (const std::string& v : values) l += " " + v;
                Say(l);
            }
        // Written even with no clients, so a reader knows the listing is over.
        Say("props-end");
    }
    for (Client* c : gClients) IceFlush(c->ice);
}

}  // namespace

int main(int argc, char** argv)
{
    // "--hold" counts wherever it stands among the arguments.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--hold") == 0) gHold = true;
    char error[256] = "";
    IceSetIOErrorHandler(IoError);
    if (!SmsInitialize("vyn-tests", "1.0", NewClient, nullptr, AnyHost, sizeof error, error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj* listen = nullptr;
    // Failing to listen, or listening on nothing, ends the manager with status 1.
    if (!IceListenForConnections(&count, &listen, sizeof error, error) || count == 0) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    for (int i = 0; i < count; ++i) IceSetHostBasedAuthProc(listen[i], AnyHost);
    // The list of network ids is the value clients need in SESSION_MANAGER.
    char* ids = IceComposeNetworkIdList(count, listen);
    Say(std::string("listening ") + ids);
    std::free(ids);
    std::string input;
    for (;;) {
        // Rebuilt every round, since connections come and go. Layout: index 0 is stdin, 1..count
        // are the listeners, and the rest follow conns in order. With count 2, one pending and one
        // client, fds[3] is the pending connection and fds[4] the client.
        std::vector<pollfd> fds{{0, POLLIN, 0}};
        for (int i = 0; i < count; ++i) fds.push_back({IceGetListenConnectionNumber(listen[i]), POLLIN, 0});
        // A snapshot: a connection forgotten earlier in this round stays in it, so the check below
        // skips it.
        std::vector<IceConn> conns(gPending);
        for (Client* c : gClients) conns.push_back(c->ice);
        for (IceConn ice : conns) fds.push_back({IceConnectionNumber(ice), POLLIN, 0});
        // A failed poll, such as one interrupted by a signal, is simply retried.
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) {
            char buf[512];
            const ssize_t n = ::read(0, buf, sizeof buf);
            if (n <= 0) break;  // the test has gone: so does the manager
            input.append(buf, static_cast<size_t>(n));
            // Only whole lines run; a partial line waits in input for the rest.
            for (std::size_t nl; (nl = input.find('\n')) != std::string::npos;) {
                Command(input.substr(0, nl));
                input.erase(0, nl + 1);
            }
        }
        for (int i = 0; i < count; ++i)
            if (fds[1 + i].revents) {
                IceAcceptStatus status;
                // A failed accept is ignored; an accepted connection waits as pending.
                if (IceConn ice = IceAcceptConnection(listen[i], &status)) gPending.push_back(ice);
            }
        for (std::size_t k = 0; k < conns.size(); ++k) {
            if (!fds[1 + count + k].revents) continue;
            IceConn ice = conns[k];
            bool known = false;
            for (IceConn p : gPending) known = known || p == ice;
            Client* owner = nullptr;
            for (Client* c : gClients)
                if (c->ice == ice) owner = c;
            if (!known && !owner) continue;  // gone meanwhile
            // Processing may run NewClient or CloseConnection and change both lists, so the owner
            // is looked up again afterwards.
            const IceProcessMessagesStatus s = IceProcessMessages(ice, nullptr, nullptr);
            if (s == IceProcessMessagesIOError || s == IceProcessMessagesConnectionClosed) {
                owner = nullptr;
                for (Client* c : gClients)
                    if (c->ice == ice) owner = c;
                if (owner) {
                    Forget(owner);
                } else {
                    for (auto it = gPending.begin(); it != gPending.end(); ++it)
                        if (*it == ice) {
                            gPending.erase(it);
                            IceSetShutdownNegotiation(ice, False);
                            IceCloseConnection(ice);
                            break;
                        }
                }
            }
        }
    }
    // Reached only when standard input ends.
    return 0;
}
