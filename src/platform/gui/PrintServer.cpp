#include "platform/gui/PrintServer.h"

#include <cups/cups.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/core/AtomicFile.h"
#include "platform/core/Environment.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/MsgBox.h"
#include "platform/gui/Printer.h"
#include "platform/gui/PrinterDialogs.h"
#include "platform/gui/PrintSettingsText.h"

namespace vyn {

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait on the server looks whether it is to end (the bound passed, the user gave up).
constexpr double kPollSeconds = 0.2;

// How long the user's thread waits for an answer before it runs events meanwhile.
constexpr int kQuietAnswerMs = 150;

// One question to the server, run on its thread. The user's thread may give up on it; the
// server's thread then ends it at its next look.
struct Task {
    std::function<void(struct ServerLine&, Task&)> run;
    std::atomic<bool> done{false};
    std::atomic<bool> cancel{false};
    // A job's hand-over: the user gave the job up (it still ends its hand-over, to stop at the
    // server what went out), and whether its document went out whole.
    std::atomic<bool> giveUp{false};
    std::atomic<bool> sent{false};
    // A question of the program's own in the background gives way to any the user waits for.
    bool yields = false;
    Clock::time_point deadline;
    // A job's password, handed over once.
    std::string password;
    int passwordAsks = 0;
};

// The connection of the server's thread, kept between questions while the server answers, and
// what the thread found out where the server is.
struct ServerLine {
    http_t* http = nullptr;
    std::string to;
    Task* task = nullptr;
    const std::atomic<int>* queued = nullptr;  // questions waiting behind the one under way
    std::string user;
    std::vector<std::string> notes;            // the user's files passed over at the last look
    TUserPrintOptions* options = nullptr;
    long long clockOffset = 0;                 // the server's clock less ours, seconds
    int jobFloor = -1;                         // no job the server held at the last look is above it; -1: not known
    std::string floorUuid;                     // the UUID of the job numbered jobFloor; empty: not known
    void Drop()
    {
        if (http) httpClose(http);
        http = nullptr;
        to.clear();
    }
};

int KeepWaiting(http_t*, void* data)
{
    auto* line = static_cast<ServerLine*>(data);
    const Task* t = line->task;
    if (!t || t->cancel || Clock::now() >= t->deadline) return 0;
    // A job given up before its document went out whole: the server gets no job of a part.
    if (t->giveUp && !t->sent) return 0;
    if (t->yields && line->queued && *line->queued > 0) return 0;
    return 1;
}

const char* PasswordAsked(const char*, http_t*, const char*, const char*, void* data)
{
    auto* line = static_cast<ServerLine*>(data);
    Task* t = line->task;
    // A password goes once: asked again, the server has refused it.
    if (!t || ++t->passwordAsks > 1 || t->password.empty()) return nullptr;
    return t->password.c_str();
}

// The paper a name given to the server stands for ("iso_a4_210x297mm", "A4", "Letter").
const pwg_media_t* MediaNamed(const std::string& name)
{
    if (name.empty()) return nullptr;
    if (const pwg_media_t* m = pwgMediaForPWG(name.c_str())) return m;
    if (const pwg_media_t* m = pwgMediaForLegacy(name.c_str())) return m;
    return pwgMediaForPPD(name.c_str());
}

struct MediaCol {
    int width = 0, height = 0, left = 0, bottom = 0, right = 0, top = 0;
};

MediaCol ReadMediaCol(ipp_t* col)
{
    MediaCol m;
    if (!col) return m;
    if (ipp_attribute_t* size = ippFindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION)) {
        ipp_t* s = ippGetCollection(size, 0);
        if (ipp_attribute_t* x = ippFindAttribute(s, "x-dimension", IPP_TAG_INTEGER)) m.width = ippGetInteger(x, 0);
        if (ipp_attribute_t* y = ippFindAttribute(s, "y-dimension", IPP_TAG_INTEGER)) m.height = ippGetInteger(y, 0);
    }
    auto margin = [col](const char* name) {
        ipp_attribute_t* a = ippFindAttribute(col, name, IPP_TAG_INTEGER);
        return a ? ippGetInteger(a, 0) : 0;
    };
    m.left = margin("media-left-margin");
    m.bottom = margin("media-bottom-margin");
    m.right = margin("media-right-margin");
    m.top = margin("media-top-margin");
    return m;
}

bool SameSize(int a, int b) { return std::abs(a - b) <= 100; }  // within a millimetre

// A file of the user's the server's thread reads (the client configuration, the printer
// options): through the platform's one reader of files others can place, which opens nothing
// but a plain file and never waits on one, on a thread of its own, so that a folder that stalls
// (a home folder on a network server that hangs) holds that thread alone, and only the first
// time: while it stands there the file is passed over at once.
struct FileRead {
    bool done = false;
    bool ok = false;
    bool exists = false;
    int error = 0;
    std::string content;
};

std::mutex gReadsM;
std::condition_variable gReadsCv;
std::map<std::string, std::shared_ptr<FileRead>> gReadsOut;  // reads still standing in a file

// The content of the file, or empty with a sentence for the user when it was passed over.
std::string ReadUserFile(const std::string& path, std::vector<std::string>& notes)
{
    std::shared_ptr<FileRead> read;
    {
        std::lock_guard lock(gReadsM);
        if (gReadsOut.count(path)) {
            notes.push_back(FormatWithArg(GetResString(23864), path.c_str()));
            return {};
        }
        read = std::make_shared<FileRead>();
        gReadsOut[path] = read;
    }
    std::thread([read, path] {
        std::string content;
        bool exists = false;
        const bool ok = ReadWholeFile(path, content, &exists);
        const int error = errno;
        std::lock_guard lock(gReadsM);
        read->ok = ok;
        read->exists = exists;
        read->error = ok ? 0 : error;
        read->content = std::move(content);
        read->done = true;
        gReadsOut.erase(path);
        gReadsCv.notify_all();
    }).detach();
    std::unique_lock lock(gReadsM);
    if (!gReadsCv.wait_for(lock, std::chrono::milliseconds(TPrintServer::kFileWaitMs), [&] { return read->done; })) {
        notes.push_back(FormatWithArg(GetResString(23864), path.c_str()));
        return {};
    }
    if (!read->ok) {
        if (read->exists) notes.push_back(FillPrintText(GetResStringStd(23863), {path, ReadFaultText(read->error)}));
        return {};
    }
    return read->content;
}

// The environment libcups would read, taken at once under the lock that every change of it takes.
struct Environment {
    std::string server, user, encryption, home, root, printer, lpdest, ippPort;
};

Environment ReadEnvironment()
{
    std::lock_guard env(EnvironmentLock());
    auto get = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::string(v) : std::string();
    };
    return {get("CUPS_SERVER"), get("CUPS_USER"), get("CUPS_ENCRYPTION"), get("HOME"),
            get("CUPS_SERVERROOT"), get("PRINTER"), get("LPDEST"), get("IPP_PORT")};
}

// Where the server is, who the user is, and the user's printer options, found the way libcups
// finds them, the files read by the program itself: libcups opens them with a plain open, which a
// FIFO or a stalled folder holds for ever. libcups is then told all three, so it reads no file.
bool gCupsTold = false;
std::mutex gPlaceM;
std::string gUser, gServer;

void FindPlace(ServerLine& line, TUserPrintOptions& options)
{
    const Environment env = ReadEnvironment();
    std::vector<std::string> notes;
    const std::string root = env.root.empty() ? "/etc/cups" : env.root;
    TClientSettings client;
    ReadClientSettings(ReadUserFile(root + "/client.conf", notes), client);
    if (!env.home.empty()) ReadClientSettings(ReadUserFile(env.home + "/.cups/client.conf", notes), client);
    std::string server = client.server, user = client.user, encryption = client.encryption;
    if (!env.server.empty()) server = env.server;
    if (!env.user.empty()) user = env.user;
    if (!env.encryption.empty()) encryption = env.encryption;
    if (server.empty()) server = ::access("/run/cups/cups.sock", F_OK) == 0 ? "/run/cups/cups.sock" : "localhost";
    if (user.empty()) {
        char buf[4096];
        passwd pw{}, *found = nullptr;
        if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found) user = found->pw_name;
    }
    if (user.empty()) user = "anonymous";
    http_encryption_t how = HTTP_ENCRYPTION_IF_REQUESTED;
    if (!strcasecmp(encryption.c_str(), "never")) how = HTTP_ENCRYPTION_NEVER;
    else if (!strcasecmp(encryption.c_str(), "required")) how = HTTP_ENCRYPTION_REQUIRED;
    else if (!strcasecmp(encryption.c_str(), "always")) how = HTTP_ENCRYPTION_ALWAYS;

    options = TUserPrintOptions{};
    ReadPrinterOptions(ReadUserFile(root + "/lpoptions", notes), options);
    if (!env.home.empty()) ReadPrinterOptions(ReadUserFile(env.home + "/.cups/lpoptions", notes), options);
    for (const std::string& v : {env.printer, env.lpdest})
        if (!v.empty() && v != "lp") options.defaultName = v;
    {
        // libcups takes the port from the environment when the name gives none.
        std::lock_guard lock(EnvironmentLock());
        cupsSetServer(server.c_str());
        cupsSetUser(user.c_str());
        cupsSetEncryption(how);
        gCupsTold = true;
    }
    line.user = user;
    line.notes = std::move(notes);
    std::lock_guard lock(gPlaceM);
    gUser = user;
    gServer = server;
}

// A name the system resolves without asking anyone (a socket's path, a numeric address), so
// that connecting to it reads nothing another thread may be changing.
bool ResolvedAtHand(const std::string& host)
{
    if (host.empty() || host[0] == '/') return true;
    unsigned char addr[16];
    return ::inet_pton(AF_INET, host.c_str(), addr) == 1 || ::inet_pton(AF_INET6, host.c_str(), addr) == 1;
}

// The server named now (CUPS_SERVER, the client configuration), connected within the bound; the
// connection of the last question is kept while it is to the same server and stands open.
bool Connect(ServerLine& line, Task& task)
{
    static thread_local TUserPrintOptions options;
    FindPlace(line, options);
    line.options = &options;
    const std::string host = cupsServer();
    const int port = ippPort();
    const std::string to = host + ":" + std::to_string(port);
    if (line.http && line.to == to && httpGetFd(line.http) >= 0) return true;
    line.Drop();
    int cancel = 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(task.deadline - Clock::now()).count();
    if (left <= 0) return false;
    {
        // A name to look up reads the environment in the resolver: that alone takes the lock.
        std::unique_lock env(EnvironmentLock(), std::defer_lock);
        if (!ResolvedAtHand(host)) env.lock();
        line.http = httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1, static_cast<int>(left), &cancel);
    }
    if (!line.http) return false;
    line.to = to;
    httpSetTimeout(line.http, kPollSeconds, KeepWaiting, &line);
    return true;
}

// The server's clock, from the date of its last answer.
void NoteServerClock(ServerLine& line)
{
    const char* date = line.http ? httpGetField(line.http, HTTP_FIELD_DATE) : nullptr;
    if (!date || !*date) return;
    const time_t at = httpGetDateTime(date);
    if (at > 0) line.clockOffset = static_cast<long long>(at) - static_cast<long long>(std::time(nullptr));
}

// The printers of the server with their paper, in one request.
TServerAnswer AskPrinters(ServerLine& line, Task& task)
{
    TServerAnswer answer;
    if (!Connect(line, task)) return answer;
    static const char* const wanted[] = {"printer-name",      "printer-type",       "media-default",
                                         "media-col-default", "media-col-database", "printer-resolution-default"};
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t* response = cupsDoRequest(line.http, request, "/");
    const ipp_status_t status = cupsLastError();
    answer.notes = line.notes;
    if (!response) {
        // A server without printers answers "not found"; one that did not answer says nothing.
        if (status == IPP_STATUS_ERROR_NOT_FOUND) answer.reachable = true;
        else line.Drop();
        return answer;
    }
    answer.reachable = true;
    NoteServerClock(line);
    const TUserPrintOptions user = line.options ? *line.options : TUserPrintOptions{};
    std::string serverDefault;
    ipp_attribute_t* attr = ippFirstAttribute(response);
    while (attr) {
        while (attr && ippGetGroupTag(attr) != IPP_TAG_PRINTER) attr = ippNextAttribute(response);
        if (!attr) break;
        TServerPrinter p;
        std::string mediaDefault;
        MediaCol col;
        std::vector<MediaCol> database;
        bool isDefault = false;
        for (; attr && ippGetGroupTag(attr) == IPP_TAG_PRINTER; attr = ippNextAttribute(response)) {
            const char* name = ippGetName(attr);
            if (!name) continue;
            if (!std::strcmp(name, "printer-name")) p.name = ippGetString(attr, 0, nullptr);
            else if (!std::strcmp(name, "printer-type")) isDefault = (ippGetInteger(attr, 0) & CUPS_PRINTER_DEFAULT) != 0;
            else if (!std::strcmp(name, "media-default")) mediaDefault = ippGetString(attr, 0, nullptr);
            else if (!std::strcmp(name, "media-col-default")) col = ReadMediaCol(ippGetCollection(attr, 0));
            else if (!std::strcmp(name, "media-col-database"))
                for (int i = 0; i < ippGetCount(attr); ++i) database.push_back(ReadMediaCol(ippGetCollection(attr, i)));
            else if (!std::strcmp(name, "printer-resolution-default")) {
                int yres = 0;
                ipp_res_t units{};
                const int xres = ippGetResolution(attr, 0, &yres, &units);
                p.dpi = units == IPP_RES_PER_CM ? (xres * 254 + 50) / 100 : xres;
            }
        }
        if (p.name.empty()) continue;
        if (isDefault) serverDefault = p.name;
        // The paper: the one the user's options name, else the server's default for the printer;
        // its border is that the printer states for that size.
        std::string media = mediaDefault;
        for (const auto& [dest, m] : user.media)
            if (strcasecmp(dest.c_str(), p.name.c_str()) == 0) media = m;
        const pwg_media_t* size = MediaNamed(media);
        p.media = size && size->pwg ? size->pwg : media;
        if (size) {
            p.width = size->width;
            p.height = size->length;
        } else {
            p.width = col.width;
            p.height = col.height;
        }
        MediaCol border = col;
        bool found = SameSize(col.width, p.width) && SameSize(col.height, p.height);
        for (const MediaCol& m : database) {
            if (found) break;
            if (!SameSize(m.width, p.width) || !SameSize(m.height, p.height)) continue;
            border = m;
            found = m.left || m.right || m.top || m.bottom;
        }
        if (!found && !(SameSize(border.width, p.width) && SameSize(border.height, p.height))) border = MediaCol{};
        p.left = border.left;
        p.bottom = border.bottom;
        p.right = border.right;
        p.top = border.top;
        answer.printers.push_back(std::move(p));
    }
    ippDelete(response);
    std::sort(answer.printers.begin(), answer.printers.end(),
              [](const TServerPrinter& a, const TServerPrinter& b) { return strcasecmp(a.name.c_str(), b.name.c_str()) < 0; });
    answer.defaultName = answer.Find(user.defaultName) ? user.defaultName : serverDefault;
    return answer;
}

// The highest number of the jobs the server holds now, of every printer and user, and that job's
// UUID: a job handed over after it has a higher number, and the same job found there later shows
// that the server's history still reaches back past the hand-over (no restart wiped it, no
// numbers began again). Kept from the last look when the server does not answer.
void LearnJobFloor(ServerLine& line)
{
    static const char* const wanted[] = {"job-id"};
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, line.user.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, wanted);
    ipp_t* response = cupsDoRequest(line.http, request, "/");
    if (!response) {
        // A server without jobs answers "not found".
        if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) {
            line.jobFloor = 0;
            line.floorUuid.clear();
        } else {
            line.Drop();
        }
        return;
    }
    int top = 0;
    for (ipp_attribute_t* a = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER); a;
         a = ippFindNextAttribute(response, "job-id", IPP_TAG_INTEGER))
        top = std::max(top, ippGetInteger(a, 0));
    ippDelete(response);
    if (top == 0) {
        line.jobFloor = 0;
        line.floorUuid.clear();
        return;
    }
    if (top == line.jobFloor && !line.floorUuid.empty()) return;
    static const char* const uuid[] = {"job-uuid"};
    request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", top);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, line.user.c_str());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, uuid);
    response = cupsDoRequest(line.http, request, "/");
    if (!response) {
        if (cupsLastError() > IPP_STATUS_ERROR_BAD_REQUEST && cupsLastError() < IPP_STATUS_ERROR_INTERNAL) return;
        line.Drop();
        return;
    }
    // The number and the UUID go together: a pair the server did not tell whole leaves the last.
    if (ipp_attribute_t* a = ippFindAttribute(response, "job-uuid", IPP_TAG_URI); a && ippGetString(a, 0, nullptr)) {
        line.jobFloor = top;
        line.floorUuid = ippGetString(a, 0, nullptr);
    }
    ippDelete(response);
}

// The window shown while the user waits for the server: its Cancel gives up the wait.
class TServerWaitDlg : public TDialog {
public:
    static constexpr int kResId = 19998;
    TServerWaitDlg(TWindow* parent, bool& cancelled) : TDialog(parent, kResId), cancelled_(cancelled) {}

protected:
    void SetupWindow() override
    {
        TDialog::SetupWindow();
        std::string text = GetDlgItemText(101);
        const std::size_t at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, TPrintServer::ServerName());
        SetDlgItemText(101, text);
    }
    void CmCancel() override { cancelled_ = true; }

private:
    bool& cancelled_;
};

}  // namespace

const TServerPrinter* TServerAnswer::Find(const std::string& name) const
{
    for (const TServerPrinter& p : printers)
        if (p.name == name) return &p;
    return nullptr;
}

std::vector<std::string> TServerAnswer::Names() const
{
    std::vector<std::string> names;
    for (const TServerPrinter& p : printers) names.push_back(p.name);
    return names;
}

namespace {

// What a cancel at the server came to.
enum class JobFate { NotAnswered, Stopped, NotPrinted };

// What became of a job looked up on the server, as the server tells it.
enum class JobSeen {
    NotAnswered,       // the server did not answer: looked up again
    Unsure,            // more than one job could be the program's, and nothing tells which
    NotFound,          // the server's history covers the hand-over and holds no such job
    HistoryLost,       // not found, and the server's history does not reach back to the hand-over
    Waiting,           // pending at the server
    Held,              // held at the server until released there
    Paused,            // pending on a printer that is paused
    Printing,          // being printed
    StoppedAtPrinter,  // stopped at the printer (a fault of its device), with the server's reason
    Printed,           // done
    Cancelled,         // cancelled at the server, by someone else
    Aborted,           // aborted by the server
    StoppedByUs,       // the user gave it up: cancelled at the server now, or ended unprinted
};

struct JobReport {
    JobSeen seen = JobSeen::NotAnswered;
    std::string reason;  // the server's words for a held, paused or stopped job; may be empty
    bool operator==(const JobReport&) const = default;
};

bool Ended(JobSeen s)
{
    return s == JobSeen::NotFound || s == JobSeen::HistoryLost || s == JobSeen::Unsure || s == JobSeen::Printed ||
           s == JobSeen::Cancelled || s == JobSeen::Aborted || s == JobSeen::StoppedByUs;
}

// A name for a job's document that no other hand-over has, of this program or another.
std::string UniqueDocumentName()
{
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    char name[80];
    std::snprintf(name, sizeof name, "vyn-%08x%08x-%d-%u.pdf", random(), random(), static_cast<int>(::getpid()), ++counter);
    return name;
}

std::string PrinterUri(const std::string& printer)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     printer.c_str());
    return uri;
}

// Asks the server to cancel the job: Stopped, NotPrinted when it had ended already (printed or
// not), NotAnswered when no answer came within the bound.
JobFate CancelJob(ServerLine& line, Task& t, const std::string& printer, int jobId)
{
    t.deadline = Clock::now() + std::chrono::milliseconds(TPrintServer::kAnswerWaitMs);
    if (!Connect(line, t)) return JobFate::NotAnswered;
    ipp_t* request = ippNewRequest(IPP_OP_CANCEL_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(printer).c_str());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, line.user.c_str());
    ipp_t* response = cupsDoRequest(line.http, request, ("/printers/" + printer).c_str());
    if (!response) {
        line.Drop();
        return JobFate::NotAnswered;
    }
    const ipp_status_t status = ippGetStatusCode(response);
    ippDelete(response);
    return status <= IPP_STATUS_OK_EVENTS_COMPLETE ? JobFate::Stopped : JobFate::NotPrinted;
}

// A job the user gave up once its document went out: what the server took is cancelled there,
// and the hand-over tells what became of it (a job whose answer did not come may still print).
void StopGivenUp(ServerLine& line, Task& t, TJobHandOver& result, TJobLookUp& job)
{
    job.cancel = true;
    if (result == TJobHandOver::NotKnown) {
        result = TJobHandOver::MayStillPrint;
    } else if (result == TJobHandOver::Taken && job.jobId > 0) {
        switch (CancelJob(line, t, job.printer, job.jobId)) {
        case JobFate::Stopped: result = TJobHandOver::Stopped; break;
        case JobFate::NotPrinted: result = TJobHandOver::AlreadyPrinted; break;
        default: result = TJobHandOver::MayStillPrint; break;
        }
    }
}

std::string StringOf(ipp_attribute_t* a)
{
    const char* v = a ? ippGetString(a, 0, nullptr) : nullptr;
    return v ? v : "";
}

// A job as the server tells it in its list.
struct ServerJob {
    int id = 0;
    long long created = 0;
    std::string uuid, name, user, document, printerUri, printerMessage, holdUntil;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
};

std::vector<ServerJob> ReadJobs(ipp_t* response)
{
    std::vector<ServerJob> jobs;
    ipp_attribute_t* attr = ippFirstAttribute(response);
    while (attr) {
        while (attr && ippGetGroupTag(attr) != IPP_TAG_JOB) attr = ippNextAttribute(response);
        if (!attr) break;
        ServerJob j;
        for (; attr && ippGetGroupTag(attr) == IPP_TAG_JOB; attr = ippNextAttribute(response)) {
            const char* n = ippGetName(attr);
            if (!n) continue;
            if (!std::strcmp(n, "job-id")) j.id = ippGetInteger(attr, 0);
            else if (!std::strcmp(n, "job-uuid")) j.uuid = StringOf(attr);
            else if (!std::strcmp(n, "job-name")) j.name = StringOf(attr);
            else if (!std::strcmp(n, "job-state")) j.state = static_cast<ipp_jstate_t>(ippGetInteger(attr, 0));
            else if (!std::strcmp(n, "time-at-creation") && ippGetValueTag(attr) == IPP_TAG_INTEGER) j.created = ippGetInteger(attr, 0);
            else if (!std::strcmp(n, "job-originating-user-name")) j.user = StringOf(attr);
            else if (!std::strcmp(n, "document-name-supplied")) j.document = StringOf(attr);
            else if (!std::strcmp(n, "job-printer-uri")) j.printerUri = StringOf(attr);
            else if (!std::strcmp(n, "job-printer-state-message")) j.printerMessage = StringOf(attr);
            else if (!std::strcmp(n, "job-hold-until")) j.holdUntil = StringOf(attr);
        }
        if (j.id > 0) jobs.push_back(std::move(j));
    }
    return jobs;
}

// Which of the server's jobs is the program's: the one handed over with its document name; where
// the server tells no document name, the one with its number, or the user's one job of its title
// made since the hand-over above every job the server held before, and either only while the
// server's history reaches back past the hand-over (after a restart that wiped it, numbers begin
// again and another job may carry the number or the title). Unsure when several could be it.
struct Identified {
    const ServerJob* job = nullptr;
    bool unsure = false;
    bool historyCovers = false;
};

Identified Identify(const std::vector<ServerJob>& jobs, const TJobLookUp& job)
{
    Identified found;
    // The job the server held last before the hand-over, still there as it was.
    if (job.floor > 0 && !job.floorUuid.empty())
        for (const ServerJob& j : jobs)
            if (j.id == job.floor && j.uuid == job.floorUuid) found.historyCovers = true;
    std::vector<const ServerJob*> candidates;
    for (const ServerJob& j : jobs) {
        if (!j.document.empty()) {
            if (!job.document.empty() && j.document == job.document) {
                found.job = &j;
                return found;
            }
            continue;
        }
        if (!found.historyCovers) continue;
        if (job.jobId > 0) {
            if (j.id == job.jobId) candidates.push_back(&j);
            continue;
        }
        const bool mine = j.user.empty() || j.user == job.user;
        const bool titled = j.name.empty() || j.name == job.title;
        const bool since = j.created == 0 || j.created >= job.since;
        if (mine && titled && since && j.id > job.floor) candidates.push_back(&j);
    }
    if (candidates.size() == 1) found.job = candidates.front();
    else found.unsure = candidates.size() > 1;
    return found;
}

// The printer's state, for a job waiting on it: its reason when it is paused, empty otherwise.
std::optional<std::string> PausedBecause(ServerLine& line, const std::string& printer)
{
    static const char* const wanted[] = {"printer-state", "printer-state-message", "printer-state-reasons"};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(printer).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, line.user.c_str());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(std::size(wanted)),
                  nullptr, wanted);
    ipp_t* response = cupsDoRequest(line.http, request, "/");
    if (!response) {
        line.Drop();
        return std::nullopt;
    }
    std::optional<std::string> paused;
    ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
    if (state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED) {
        std::string why = StringOf(ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT));
        if (why.empty()) why = StringOf(ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD));
        paused = why.empty() ? std::string("stopped") : why;
    }
    ippDelete(response);
    return paused ? paused : std::optional<std::string>(std::string());
}

// Looks the job up among all the server's jobs and tells its state as the server gives it; one
// the user gave up is cancelled when it has not ended (only the job identified as the program's).
JobReport LookUpJob(ServerLine& line, Task& t, const TJobLookUp& job)
{
    if (!Connect(line, t)) return {};
    static const char* const wanted[] = {"job-id",           "job-uuid",          "job-name",
                                         "job-state",        "time-at-creation",  "job-originating-user-name",
                                         "document-name-supplied", "job-printer-uri", "job-printer-state-message",
                                         "job-hold-until"};
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, job.user.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(std::size(wanted)),
                  nullptr, wanted);
    ipp_t* response = cupsDoRequest(line.http, request, "/");
    std::vector<ServerJob> jobs;
    if (!response) {
        // A server without jobs answers "not found".
        if (cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
            line.Drop();
            return {};
        }
    } else {
        jobs = ReadJobs(response);
        ippDelete(response);
    }
    const Identified found = Identify(jobs, job);
    if (!found.job) {
        if (found.unsure) return {JobSeen::Unsure, {}};
        return {found.historyCovers ? JobSeen::NotFound : JobSeen::HistoryLost, {}};
    }
    const ServerJob& mine = *found.job;
    if (mine.state == IPP_JSTATE_COMPLETED) return {JobSeen::Printed, {}};
    if (mine.state == IPP_JSTATE_CANCELED) return {job.cancel ? JobSeen::StoppedByUs : JobSeen::Cancelled, {}};
    if (mine.state == IPP_JSTATE_ABORTED) return {job.cancel ? JobSeen::StoppedByUs : JobSeen::Aborted, {}};
    if (job.cancel) {
        const JobFate cancelled = CancelJob(line, t, job.printer, mine.id);
        // Ended between the look and the cancel: looked at again next time.
        if (cancelled == JobFate::Stopped) return {JobSeen::StoppedByUs, {}};
        return {};
    }
    switch (mine.state) {
    case IPP_JSTATE_HELD: return {JobSeen::Held, mine.holdUntil};
    case IPP_JSTATE_PROCESSING: return {JobSeen::Printing, {}};
    case IPP_JSTATE_STOPPED: return {JobSeen::StoppedAtPrinter, mine.printerMessage};
    default: break;
    }
    const std::optional<std::string> paused = PausedBecause(line, job.printer);
    if (!paused) return {};
    if (!paused->empty()) return {JobSeen::Paused, *paused};
    return {JobSeen::Waiting, {}};
}

}  // namespace

struct TPrintServer::Worker {
    // What the server's thread shares with the user's: owned by both, so that a thread the end
    // no longer waits for (it stands in a file on a folder that stalls) has it still.
    struct Shared {
        std::mutex m;
        std::condition_variable cv;
        std::deque<std::shared_ptr<Task>> queue;
        std::shared_ptr<Task> running;
        std::atomic<int> queued{0};
        bool stop = false;
        bool ended = false;
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::thread thread;

    mutable std::mutex answerM;
    TServerAnswer known;
    std::atomic<std::uint64_t> answers{0};

    // The user's thread only: the background question under way and who waits for it.
    bool asking = false;
    bool askAgain = false;
    std::vector<std::function<void(const TServerAnswer&)>> waiting;      // for the question under way
    std::vector<std::function<void(const TServerAnswer&)>> waitingNext;  // for the one after it

    // Jobs whose outcome is to be told, the look-up under way, and the last hand-over's job.
    struct LookUp {
        TJobLookUp job;
        int notFound = 0;
        int unsure = 0;
        std::optional<JobReport> told;  // the state told last of a job standing unfinished
        Clock::time_point still{};      // since when it stands so
    };
    std::deque<LookUp> lookUps;
    // What the end writes to the terminal of the jobs not told, made while the string table is
    // there: the end of the process may come after it.
    std::string endNote;
    void NoteEnd()
    {
        endNote.clear();
        for (const LookUp& l : lookUps)
            endNote += "\n" + FillPrintText(GetResStringStd(23884), {l.job.title, l.job.printer, l.job.user});
        if (!endNote.empty()) endNote = FillPrintText(GetResStringStd(23883), {endNote});
    }
    QPointer<QTimer> lookUpTimer;
    bool lookingUp = false;
    TJobLookUp lastJob;

    Worker()
    {
        thread = std::thread([s = shared] { Run(*s); });
    }
    ~Worker()
    {
        if (!endNote.empty()) std::fprintf(stderr, "%s\n", endNote.c_str());
        if (lookUpTimer) delete lookUpTimer.data();
        std::unique_lock lock(shared->m);
        shared->stop = true;
        for (auto& t : shared->queue) t->cancel = true;
        if (shared->running) shared->running->cancel = true;
        shared->cv.notify_all();
        // The thread ends within a look of its line once told; a thread that does not is held in
        // something it cannot be called back from, and is not waited for.
        const bool ended = shared->cv.wait_for(lock, std::chrono::milliseconds(kEndWaitMs), [this] { return shared->ended; });
        lock.unlock();
        if (ended) thread.join();
        else thread.detach();
    }

    static void Run(Shared& s)
    {
        ServerLine line;
        line.queued = &s.queued;
        {
            std::lock_guard env(EnvironmentLock());
            cupsSetPasswordCB2(PasswordAsked, &line);
        }
        for (;;) {
            std::shared_ptr<Task> task;
            {
                std::unique_lock lock(s.m);
                s.cv.wait(lock, [&s] { return s.stop || !s.queue.empty(); });
                if (s.stop) break;
                task = s.queue.front();
                s.queue.pop_front();
                --s.queued;
                s.running = task;
            }
            // No lock is held across a question: libcups reads the environment only where the
            // thread takes the environment's lock itself (Connect), and the user's thread may
            // change it while the server takes its time.
            if (!task->cancel) {
                line.task = task.get();
                task->run(line, *task);
                line.task = nullptr;
            }
            {
                std::lock_guard lock(s.m);
                s.running.reset();
            }
            task->done = true;
        }
        line.Drop();
        std::lock_guard lock(s.m);
        s.ended = true;
        s.cv.notify_all();
    }

    std::shared_ptr<Task> Post(std::function<void(ServerLine&, Task&)> run, int boundMs, bool yields = false)
    {
        auto task = std::make_shared<Task>();
        task->run = std::move(run);
        task->deadline = Clock::now() + std::chrono::milliseconds(boundMs);
        task->yields = yields;
        {
            std::lock_guard lock(shared->m);
            shared->queue.push_back(task);
            ++shared->queued;
        }
        shared->cv.notify_all();
        return task;
    }

    void Keep(const TServerAnswer& a)
    {
        {
            std::lock_guard lock(answerM);
            // A server that did not answer has not changed its printers: what it said last stays,
            // only marked as not reachable now.
            if (a.reachable) known = a;
            else known.reachable = false;
        }
        ++answers;
    }
};

TPrintServer::TPrintServer() : worker_(std::make_unique<Worker>()) {}
TPrintServer::~TPrintServer() = default;

TPrintServer& TPrintServer::Shared()
{
    static TPrintServer server;
    return server;
}

TServerAnswer TPrintServer::Known() const
{
    std::lock_guard lock(worker_->answerM);
    return worker_->known;
}

std::uint64_t TPrintServer::Answers() const { return worker_->answers; }

bool TPrintServer::AskingInBackground() const { return worker_->asking; }

std::string TPrintServer::UserName()
{
    {
        std::lock_guard lock(gPlaceM);
        if (!gUser.empty()) return gUser;
    }
    char buf[4096];
    passwd pw{}, *found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found) return found->pw_name;
    return "anonymous";
}

std::string TPrintServer::ServerName()
{
    {
        std::lock_guard lock(gPlaceM);
        if (!gServer.empty()) return gServer;
    }
    std::lock_guard env(EnvironmentLock());
    const char* v = std::getenv("CUPS_SERVER");
    return v ? v : "";
}

namespace {

enum class WaitEnd { Done, Cancelled, PastBound };

// Runs events on the user's thread until the task is done, the user gives up, or the bound (when
// given) has passed; the wait shows in a window of its own once it lasts, unless the caller
// shows one (ownWindow false). A task that must end its step even when given up (a job whose
// document went out) is told so (giveUp) and waited for to the bound.
WaitEnd WaitFor(TWindow* parent, Task& task, const std::function<bool()>& cancelled, bool ownWindow, int boundMs,
                bool cancelEndsWait = true)
{
    const auto start = Clock::now();
    // A server at hand (or none at all, refused at once) answers within a moment the user does
    // not notice: that moment passes without running events, so nothing the user or the program
    // posted before the step is taken up in the middle of it.
    while (!task.done && Clock::now() - start < std::chrono::milliseconds(kQuietAnswerMs))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (task.done) return WaitEnd::Done;
    bool userCancelled = false;
    std::unique_ptr<TServerWaitDlg> window;
    std::optional<TWaitRun> run;
    if (ownWindow) run.emplace(nullptr, true);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(15);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        const bool givenUp = userCancelled || (cancelled && cancelled());
        if (givenUp && !cancelEndsWait) task.giveUp = true;
        if (task.done || (givenUp && cancelEndsWait) || (boundMs > 0 && waited > boundMs)) {
            loop.quit();
            return;
        }
        if (ownWindow && !window && waited >= TPrintServer::kQuietWaitMs) {
            window = std::make_unique<TServerWaitDlg>(parent, userCancelled);
            window->Create();
            run.reset();
            run.emplace(window.get());
        }
    });
    poll.start();
    if (qApp) loop.exec();
    else
        while (!task.done && !(boundMs > 0 && Clock::now() - start > std::chrono::milliseconds(boundMs)))
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
    poll.stop();
    run.reset();
    if (window) window->Destroy();
    if (task.done) return WaitEnd::Done;
    task.cancel = true;
    if (!cancelEndsWait) return WaitEnd::PastBound;
    return userCancelled || (cancelled && cancelled()) ? WaitEnd::Cancelled : WaitEnd::PastBound;
}

}  // namespace

void TPrintServer::AskInBackground(std::function<void(const TServerAnswer&)> done)
{
    Worker& w = *worker_;
    // A question asked while another is under way wants what the server says after it was asked.
    if (w.asking) {
        if (done) w.waitingNext.push_back(std::move(done));
        w.askAgain = true;
        return;
    }
    if (done) w.waiting.push_back(std::move(done));
    w.asking = true;
    w.askAgain = false;
    auto answer = std::make_shared<TServerAnswer>();
    std::shared_ptr<Task> task = w.Post([answer](ServerLine& line, Task& t) { *answer = AskPrinters(line, t); }, kAnswerWaitMs);
    // The answer is taken on the user's thread, at its next look after the server's thread is
    // done or the bound has passed.
    // Owned by the application, so that a program ending before the answer leaves nothing behind.
    auto* timer = new QTimer(qApp);
    const auto started = Clock::now();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, task, answer, started] {
        Worker& w = *worker_;
        const bool late = Clock::now() - started > std::chrono::milliseconds(kAnswerWaitMs + 1000);
        if (!task->done && !late) return;
        timer->stop();
        timer->deleteLater();
        if (!task->done) {
            task->cancel = true;
            *answer = TServerAnswer{};
        }
        w.Keep(*answer);
        const TServerAnswer now = Known();
        std::vector<std::function<void(const TServerAnswer&)>> told;
        told.swap(w.waiting);
        w.asking = false;
        if (w.askAgain) {
            w.waiting.swap(w.waitingNext);
            AskInBackground();
        }
        for (auto& f : told) f(now);
    });
    timer->start();
}

bool TPrintServer::Ask(TWindow* parent)
{
    auto answer = std::make_shared<TServerAnswer>();
    auto floorLater = std::make_shared<bool>(false);
    // A step on the way to a job also notes the server's last job: a job whose answer is lost is
    // found by it even where the server tells no more of a finished job than its number. A server
    // at hand is asked at once; one far away in the background, where it gives way to the job's
    // hand-over (the last number noted stays a floor).
    std::shared_ptr<Task> task = worker_->Post(
        [answer, floorLater](ServerLine& line, Task& t) {
            const auto asked = Clock::now();
            *answer = AskPrinters(line, t);
            if (!answer->reachable || !line.http) return;
            if (Clock::now() - asked < std::chrono::milliseconds(kAnswerWaitMs / 4)) LearnJobFloor(line);
            else *floorLater = true;
        },
        kAnswerWaitMs);
    const WaitEnd end = WaitFor(parent, *task, {}, true, kAnswerWaitMs + 1000);
    if (end == WaitEnd::Cancelled) return false;
    if (end == WaitEnd::Done && *floorLater)
        worker_->Post(
            [](ServerLine& line, Task& t) {
                if (Connect(line, t)) LearnJobFloor(line);
            },
            kAnswerWaitMs, true);
    // No answer within the bound is a server that cannot be reached.
    worker_->Keep(end == WaitEnd::Done ? *answer : TServerAnswer{});
    return true;
}

TJobHandOver TPrintServer::SendJob(TWindow* parent, const std::string& printer, const std::string& title,
                                   const std::string& pdf, int copies, const std::string& media, const std::string& password,
                                   const std::function<bool()>& cancelled)
{
    auto result = std::make_shared<TJobHandOver>(TJobHandOver::Unreachable);
    auto job = std::make_shared<TJobLookUp>();
    job->printer = printer;
    job->title = title;
    job->document = UniqueDocumentName();
    auto bytes = std::make_shared<std::string>(pdf);
    // A larger document may take longer to go over the line, and libcups waits up to a second
    // for the server's leave to send it before it sends it anyway.
    const int sendMs = kAnswerWaitMs + 1000 + static_cast<int>(bytes->size() / 4096);
    std::shared_ptr<Task> task = worker_->Post(
        [=](ServerLine& line, Task& t) {
            t.password = password;
            if (!Connect(line, t)) {
                if (t.giveUp) *result = TJobHandOver::Cancelled;
                return;
            }
            job->user = line.user;
            job->floor = line.jobFloor;
            job->floorUuid = line.floorUuid;
            // Made since now, by the server's clock (which counts whole seconds).
            job->since = static_cast<long long>(std::time(nullptr)) + line.clockOffset - 1;
            const std::string resource = "/printers/" + printer;
            ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(printer).c_str());
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, line.user.c_str());
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
            // The name the server keeps with the job's document: the one mark that tells this job
            // from any other of the same title, also after the server restarted.
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, job->document.c_str());
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
            cups_option_t* options = nullptr;
            int n = 0;
            if (!media.empty()) n = cupsAddOption("media", media.c_str(), n, &options);
            if (copies > 1) n = cupsAddOption("copies", std::to_string(copies).c_str(), n, &options);
            cupsEncodeOptions2(request, n, options, IPP_TAG_JOB);
            cupsFreeOptions(n, options);
            t.deadline = Clock::now() + std::chrono::milliseconds(sendMs);
            // The request as libcups sends one with a file, the document written from memory, so
            // that the program knows whether it went out whole: a server takes no job of a part,
            // and once the whole went out only the server can say what became of it.
            const std::size_t length = ippLength(request) + bytes->size();
            ipp_t* response = nullptr;
            http_status_t status = HTTP_STATUS_ERROR;
            for (int attempt = 0; attempt < 3 && !response; ++attempt) {
                status = cupsSendRequest(line.http, request, resource.c_str(), length);
                if (status == HTTP_STATUS_CONTINUE && ippGetState(request) == IPP_STATE_DATA) {
                    constexpr std::size_t kPiece = 32768;
                    for (std::size_t at = 0; at < bytes->size() && status == HTTP_STATUS_CONTINUE; at += kPiece)
                        status = cupsWriteRequestData(line.http, bytes->data() + at, std::min(kPiece, bytes->size() - at));
                    if (status == HTTP_STATUS_CONTINUE && httpFlushWrite(line.http) >= 0) t.sent = true;
                }
                if (status == HTTP_STATUS_CONTINUE || status == HTTP_STATUS_OK) {
                    response = cupsGetResponse(line.http, resource.c_str());
                    status = httpGetStatus(line.http);
                } else {
                    httpFlush(line.http);
                }
                if (status == HTTP_STATUS_ERROR ||
                    (status >= HTTP_STATUS_BAD_REQUEST && status != HTTP_STATUS_UNAUTHORIZED && status != HTTP_STATUS_UPGRADE_REQUIRED))
                    break;
                if (!response && t.sent) break;  // the whole went out: it is not sent again
            }
            ippDelete(request);
            const ipp_status_t ipp = response ? ippGetStatusCode(response) : cupsLastError();
            if (response && ipp <= IPP_STATUS_OK_EVENTS_COMPLETE) {
                *result = TJobHandOver::Taken;
                if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER)) job->jobId = ippGetInteger(id, 0);
            } else if (t.passwordAsks > 0 || status == HTTP_STATUS_UNAUTHORIZED || ipp == IPP_STATUS_ERROR_NOT_AUTHORIZED) {
                // The printer asked for a password: none was there to give, or the one given was not taken.
                *result = password.empty() ? TJobHandOver::PasswordNeeded : TJobHandOver::PasswordRefused;
            } else if (response || (status >= HTTP_STATUS_BAD_REQUEST && status < HTTP_STATUS_SERVER_ERROR)) {
                *result = TJobHandOver::Refused;
            } else if (t.sent) {
                *result = TJobHandOver::NotKnown;
            } else if (t.giveUp) {
                *result = TJobHandOver::Cancelled;
            }
            ippDelete(response);
            // A line that stands in the middle of a request starts anew; one the server answered
            // on is kept for the next question.
            if (!response) line.Drop();
            if (!t.giveUp || !t.sent) return;
            // Given up after the document went out: stopped at the server, when it answers.
            StopGivenUp(line, t, *result, *job);
        },
        kAnswerWaitMs);
    // The user's thread waits for the hand-over to its end: a Cancel meanwhile gives the job up,
    // which stops at the server what went out; bounded by the sending, the answer and a cancel.
    const int boundMs = sendMs + 2 * kAnswerWaitMs + 1000;
    const WaitEnd end = WaitFor(parent, *task, cancelled, !cancelled, boundMs, false);
    if (end == WaitEnd::Done && task->giveUp && task->sent && !job->cancel) {
        // The user's Cancel and the server's answer crossed: the server's thread had ended the
        // hand-over before the user's thread told it of the Cancel. The user gave the job up all
        // the same: what the server took is stopped there as though the Cancel had come first.
        std::shared_ptr<Task> stop = worker_->Post(
            [result, job](ServerLine& line, Task& t) { StopGivenUp(line, t, *result, *job); }, kAnswerWaitMs);
        if (WaitFor(parent, *stop, {}, false, kAnswerWaitMs + 1000) != WaitEnd::Done) {
            job->cancel = true;
            *result = TJobHandOver::MayStillPrint;
        }
    }
    TJobHandOver how = *result;
    if (end != WaitEnd::Done) {
        how = task->sent ? (task->giveUp ? TJobHandOver::MayStillPrint : TJobHandOver::NotKnown)
                         : (task->giveUp ? TJobHandOver::Cancelled : TJobHandOver::Unreachable);
        if (task->giveUp) job->cancel = true;
    }
    worker_->lastJob = *job;
    return how;
}

TJobLookUp TPrintServer::LastJob() const { return worker_->lastJob; }

std::size_t TPrintServer::LookUpsPending() const { return worker_->lookUps.size(); }

namespace {

int gLookUpEveryMs = TPrintServer::kLookUpEveryMs;
int gFollowStillMs = TPrintServer::kFollowStillMs;

// What the user is told of a job once the server has answered.
std::string ReportText(const JobReport& r, const TJobLookUp& job)
{
    const std::string& t = job.title;
    const std::string& p = job.printer;
    switch (r.seen) {
    case JobSeen::Printed: return FillPrintText(GetResStringStd(job.cancel ? 23867 : 23869), {t, p});
    case JobSeen::Printing: return FillPrintText(GetResStringStd(23870), {t, p});
    case JobSeen::NotFound: return FillPrintText(GetResStringStd(23871), {t, p});
    case JobSeen::StoppedByUs: return FillPrintText(GetResStringStd(23872), {t, p});
    case JobSeen::Waiting: return FillPrintText(GetResStringStd(23874), {t, p});
    case JobSeen::Held: return FillPrintText(GetResStringStd(23875), {t, p, r.reason.empty() ? "-" : r.reason});
    case JobSeen::Paused: return FillPrintText(GetResStringStd(23876), {t, p, r.reason});
    case JobSeen::StoppedAtPrinter:
        return FillPrintText(GetResStringStd(23877), {t, p, r.reason.empty() ? GetResStringStd(23886) : r.reason});
    case JobSeen::Cancelled: return FillPrintText(GetResStringStd(23878), {t, p});
    case JobSeen::Aborted: return FillPrintText(GetResStringStd(23879), {t, p});
    case JobSeen::HistoryLost: return FillPrintText(GetResStringStd(23880), {t, p, job.user});
    case JobSeen::Unsure: return FillPrintText(GetResStringStd(23881), {t, p, job.user});
    default: return {};
    }
}

// A job standing unfinished is told again only where the user may have to act (held, a printer
// paused or stopped); waiting and printing are told once, the first time the server answers.
bool WorthTelling(const JobReport& now, const std::optional<JobReport>& told)
{
    if (!told) return true;
    if (now == *told) return false;
    return now.seen == JobSeen::Held || now.seen == JobSeen::Paused || now.seen == JobSeen::StoppedAtPrinter;
}

}  // namespace

void TPrintServer::SetFollowTimes(int everyMs, int stillMs)
{
    gLookUpEveryMs = everyMs > 0 ? everyMs : kLookUpEveryMs;
    gFollowStillMs = stillMs > 0 ? stillMs : kFollowStillMs;
}

std::vector<std::string> TPrintServer::OutcomesNotKnown() const
{
    std::vector<std::string> lines;
    for (const Worker::LookUp& l : worker_->lookUps)
        lines.push_back(FillPrintText(GetResStringStd(23884), {l.job.title, l.job.printer, l.job.user}));
    return lines;
}

void TPrintServer::TellOutcomesNotKnownAtEnd(TWindow* parent, bool box)
{
    Worker& w = *worker_;
    const std::vector<std::string> lines = OutcomesNotKnown();
    // Followed no more: nothing is told after this.
    w.lookUps.clear();
    w.NoteEnd();
    if (w.lookUpTimer) delete w.lookUpTimer.data();
    w.lookingUp = false;
    if (lines.empty()) return;
    std::string list;
    for (const std::string& l : lines) list += "\n" + l;
    const std::string text = FillPrintText(GetResStringStd(23883), {list});
    if (box) MessageBox(parent, text, GetResString(23850), MB_OK | MB_ICONINFORMATION);
    else std::fprintf(stderr, "%s\n", text.c_str());
}

void TPrintServer::LookUpLater(const TJobLookUp& job)
{
    Worker& w = *worker_;
    Worker::LookUp added;
    added.job = job;
    w.lookUps.push_back(std::move(added));
    w.NoteEnd();
    if (w.lookUpTimer || !qApp) return;
    auto* timer = new QTimer(qApp);
    w.lookUpTimer = timer;
    timer->setInterval(gLookUpEveryMs);
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer] {
        Worker& w = *worker_;
        if (w.lookingUp) return;
        if (w.lookUps.empty()) {
            // Gone for the next look-up at once: one asked before the timer is deleted (that waits
            // for an event loop to end) starts a timer of its own.
            timer->stop();
            w.lookUpTimer.clear();
            timer->deleteLater();
            return;
        }
        w.lookingUp = true;
        const TJobLookUp job = w.lookUps.front().job;
        auto report = std::make_shared<JobReport>();
        // In the background, with a longer bound than a step the user waits for: a server that
        // answers late answers here, and a question the user asks meanwhile goes first.
        std::shared_ptr<Task> task = w.Post([report, job](ServerLine& line, Task& t) { *report = LookUpJob(line, t, job); },
                                            3 * kAnswerWaitMs, true);
        auto* poll = new QTimer(timer);
        poll->setInterval(50);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, task, report] {
            Worker& w = *worker_;
            // A job running shows its own windows: what became of an earlier one waits for its end.
            if (!task->done || TPrinter::JobRunning()) return;
            poll->stop();
            poll->deleteLater();
            w.lookingUp = false;
            if (w.lookUps.empty()) return;
            Worker::LookUp& l = w.lookUps.front();
            JobReport r = *report;
            if (r.seen == JobSeen::NotAnswered) return;
            // Jobs that cannot be told apart may come apart as the server tells more of them (one
            // ends, its document name told); past a few looks the outcome is not known.
            if (r.seen == JobSeen::Unsure && ++l.unsure < 5) return;
            // A server just continued may not have read yet a job that stood in its line: a job
            // not found is looked for once more before it is told.
            if ((r.seen == JobSeen::NotFound || r.seen == JobSeen::HistoryLost) && ++l.notFound < 2) return;
            const auto now = Clock::now();
            std::string text;
            bool done = Ended(r.seen);
            if (done) {
                text = ReportText(r, l.job);
            } else if (WorthTelling(r, l.told)) {
                text = ReportText(r, l.job);
                l.told = r;
                l.still = now;
            } else if (r == l.told) {
                // Standing unchanged past the bound: the user is told where to look.
                if (now - l.still > std::chrono::milliseconds(gFollowStillMs)) {
                    text = FillPrintText(GetResStringStd(23882), {l.job.title, l.job.printer, l.job.user});
                    done = true;
                }
            } else {
                l.told = r;  // a change not worth a message of its own starts the bound again
                l.still = now;
            }
            const TJobLookUp job = l.job;
            if (done) w.lookUps.pop_front();
            // Jobs followed take turns.
            else if (w.lookUps.size() > 1) {
                w.lookUps.push_back(std::move(w.lookUps.front()));
                w.lookUps.pop_front();
            }
            w.NoteEnd();
            if (!text.empty()) MessageBox(nullptr, text, GetResString(23850), MB_OK | MB_ICONINFORMATION);
        });
        poll->start();
    });
    timer->start();
}

}  // namespace vyn
