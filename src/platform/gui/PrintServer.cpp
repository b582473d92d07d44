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
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "platform/core/Environment.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/ModalLoop.h"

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
    Clock::time_point deadline;
    // A job's password, handed over once.
    std::string password;
    int passwordAsks = 0;
};

// The connection of the server's thread, kept between questions.
struct ServerLine {
    http_t* http = nullptr;
    std::string to;
    Task* task = nullptr;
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
    return t && !t->cancel && Clock::now() < t->deadline ? 1 : 0;
}

const char* PasswordAsked(const char*, http_t*, const char*, const char*, void* data)
{
    auto* line = static_cast<ServerLine*>(data);
    Task* t = line->task;
    // A password goes once: asked again, the server has refused it.
    if (!t || ++t->passwordAsks > 1 || t->password.empty()) return nullptr;
    return t->password.c_str();
}

// The server named now (CUPS_SERVER, the client configuration), connected within the bound.
bool Connect(ServerLine& line, Task& task)
{
    cupsSetServer(nullptr);  // read again: the server named may have changed since
    const std::string host = cupsServer();
    const int port = ippPort();
    const std::string to = host + ":" + std::to_string(port);
    if (line.http && line.to == to && httpGetFd(line.http) >= 0) return true;
    line.Drop();
    int cancel = 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(task.deadline - Clock::now()).count();
    if (left <= 0) return false;
    line.http = httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1, static_cast<int>(left), &cancel);
    if (!line.http) return false;
    line.to = to;
    httpSetTimeout(line.http, kPollSeconds, KeepWaiting, &line);
    return true;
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

// The user's own printer settings (lpoptions): the printer chosen as default and the options
// kept for each printer, the user's file over the system's.
struct UserOptions {
    std::string defaultName;
    std::vector<std::pair<std::string, std::string>> media;  // printer, paper
};

void ReadOptionsFile(const std::string& path, UserOptions& u)
{
    std::ifstream f(path);
    for (std::string line; std::getline(f, line);) {
        std::istringstream words(line);
        std::string kind, dest;
        words >> kind >> dest;
        const bool isDefault = strcasecmp(kind.c_str(), "Default") == 0;
        if ((!isDefault && strcasecmp(kind.c_str(), "Dest") != 0) || dest.empty() || dest.find('/') != std::string::npos)
            continue;
        if (isDefault) u.defaultName = dest;
        std::string rest;
        std::getline(words, rest);
        cups_option_t* options = nullptr;
        const int n = cupsParseOptions(rest.c_str(), 0, &options);
        const char* media = cupsGetOption("media", n, options);
        if (!media) media = cupsGetOption("PageSize", n, options);
        if (media) u.media.emplace_back(dest, media);
        cupsFreeOptions(n, options);
    }
}

UserOptions ReadUserOptions()
{
    UserOptions u;
    const char* root = std::getenv("CUPS_SERVERROOT");
    ReadOptionsFile(std::string(root ? root : "/etc/cups") + "/lpoptions", u);
    if (const char* home = std::getenv("HOME")) ReadOptionsFile(std::string(home) + "/.cups/lpoptions", u);
    for (const char* env : {"PRINTER", "LPDEST"}) {
        const char* v = std::getenv(env);
        if (v && *v && std::strcmp(v, "lp") != 0) u.defaultName = v;
    }
    return u;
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
    if (!response) {
        // A server without printers answers "not found"; one that did not answer says nothing.
        if (status == IPP_STATUS_ERROR_NOT_FOUND) answer.reachable = true;
        else line.Drop();
        return answer;
    }
    answer.reachable = true;
    const UserOptions user = ReadUserOptions();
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
        if (at != std::string::npos) text.replace(at, 2, cupsServer());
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

struct TPrintServer::Worker {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::shared_ptr<Task>> queue;
    std::shared_ptr<Task> running;
    bool stop = false;
    std::thread thread;

    mutable std::mutex answerM;
    TServerAnswer known;
    std::atomic<std::uint64_t> answers{0};

    // The user's thread only: the background question under way and who waits for it.
    bool asking = false;
    bool askAgain = false;
    std::vector<std::function<void(const TServerAnswer&)>> waiting;      // for the question under way
    std::vector<std::function<void(const TServerAnswer&)>> waitingNext;  // for the one after it

    Worker() { thread = std::thread([this] { Run(); }); }
    ~Worker()
    {
        {
            std::lock_guard lock(m);
            stop = true;
            for (auto& t : queue) t->cancel = true;
            if (running) running->cancel = true;
        }
        cv.notify_all();
        thread.join();
    }

    void Run()
    {
        ServerLine line;
        {
            // libcups reads the environment as it starts on this thread and at each question.
            std::lock_guard env(EnvironmentLock());
            cupsSetPasswordCB2(PasswordAsked, &line);
        }
        for (;;) {
            std::shared_ptr<Task> task;
            {
                std::unique_lock lock(m);
                cv.wait(lock, [this] { return stop || !queue.empty(); });
                if (stop) break;
                task = queue.front();
                queue.pop_front();
                running = task;
            }
            if (!task->cancel) {
                std::lock_guard env(EnvironmentLock());
                line.task = task.get();
                task->run(line, *task);
                line.task = nullptr;
            }
            {
                std::lock_guard lock(m);
                running.reset();
            }
            task->done = true;
        }
        line.Drop();
    }

    std::shared_ptr<Task> Post(std::function<void(ServerLine&, Task&)> run, int boundMs)
    {
        auto task = std::make_shared<Task>();
        task->run = std::move(run);
        task->deadline = Clock::now() + std::chrono::milliseconds(boundMs);
        {
            std::lock_guard lock(m);
            queue.push_back(task);
        }
        cv.notify_one();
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

std::string TPrintServer::UserName() { return cupsUser(); }

namespace {

enum class WaitEnd { Done, Cancelled, PastBound };

// Runs events on the user's thread until the task is done, the user gives up, or the bound (when
// given) has passed; the wait shows in a window of its own once it lasts, unless the caller
// shows one (ownWindow false).
WaitEnd WaitFor(TWindow* parent, Task& task, const std::function<bool()>& cancelled, bool ownWindow, int boundMs)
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
        if (task.done || userCancelled || (cancelled && cancelled()) || (boundMs > 0 && waited > boundMs)) {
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
    std::shared_ptr<Task> task =
        worker_->Post([answer](ServerLine& line, Task& t) { *answer = AskPrinters(line, t); }, kAnswerWaitMs);
    const WaitEnd end = WaitFor(parent, *task, {}, true, kAnswerWaitMs + 1000);
    if (end == WaitEnd::Cancelled) return false;
    // No answer within the bound is a server that cannot be reached.
    worker_->Keep(end == WaitEnd::Done ? *answer : TServerAnswer{});
    return true;
}

TJobHandOver TPrintServer::SendJob(TWindow* parent, const std::string& printer, const std::string& title,
                                   const std::string& pdf, int copies, const std::string& media, const std::string& password,
                                   const std::function<bool()>& cancelled)
{
    auto result = std::make_shared<TJobHandOver>(TJobHandOver::Unreachable);
    auto bytes = std::make_shared<std::string>(pdf);
    std::shared_ptr<Task> task = worker_->Post(
        [=](ServerLine& line, Task& t) {
            t.password = password;
            if (!Connect(line, t)) return;
            char uri[HTTP_MAX_URI];
            httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                             printer.c_str());
            const std::string resource = "/printers/" + printer;
            ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
            cups_option_t* options = nullptr;
            int n = 0;
            if (!media.empty()) n = cupsAddOption("media", media.c_str(), n, &options);
            if (copies > 1) n = cupsAddOption("copies", std::to_string(copies).c_str(), n, &options);
            cupsEncodeOptions2(request, n, options, IPP_TAG_JOB);
            cupsFreeOptions(n, options);
            // The document goes from a file of the job's own, which CUPS reads piece by piece;
            // every wait on the line keeps the bound.
            char path[] = "/tmp/vyn-job-XXXXXX";
            const int fd = ::mkstemp(path);
            bool kept = fd >= 0;
            for (std::size_t at = 0; kept && at < bytes->size();) {
                const ssize_t n = ::write(fd, bytes->data() + at, bytes->size() - at);
                kept = n > 0;
                at += kept ? static_cast<std::size_t>(n) : 0;
            }
            if (fd >= 0) ::close(fd);
            ipp_t* response = nullptr;
            if (kept) {
                // A larger document may take longer to go over the line.
                t.deadline = Clock::now() + std::chrono::milliseconds(kAnswerWaitMs + static_cast<int>(bytes->size() / 4096));
                response = cupsDoFileRequest(line.http, request, resource.c_str(), path);
            } else {
                ippDelete(request);
            }
            if (fd >= 0) ::unlink(path);
            const ipp_status_t ipp = response ? ippGetStatusCode(response) : cupsLastError();
            const http_status_t http = httpGetStatus(line.http);
            ippDelete(response);
            if (response && ipp <= IPP_STATUS_OK_EVENTS_COMPLETE) *result = TJobHandOver::Taken;
            else if (t.passwordAsks > 0 || http == HTTP_STATUS_UNAUTHORIZED || ipp == IPP_STATUS_ERROR_NOT_AUTHORIZED)
                // The printer asked for a password: none was there to give, or the one given was not taken.
                *result = password.empty() ? TJobHandOver::PasswordNeeded : TJobHandOver::PasswordRefused;
            else if (response || (ipp >= IPP_STATUS_ERROR_BAD_REQUEST && ipp < IPP_STATUS_ERROR_INTERNAL))
                *result = TJobHandOver::Refused;
            // Whatever the end, the line may stand in the middle of a request: the next one starts anew.
            line.Drop();
        },
        kAnswerWaitMs);
    switch (WaitFor(parent, *task, cancelled, !cancelled, 0)) {
    case WaitEnd::Done: return *result;
    case WaitEnd::Cancelled: return TJobHandOver::Cancelled;
    default: return TJobHandOver::Unreachable;
    }
}

}  // namespace vyn
