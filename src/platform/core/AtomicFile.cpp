#include "platform/core/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <set>
#include <vector>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/StringTable.h"

namespace vyn {

namespace {

constexpr std::size_t kBlock = 65536;
// Why a file could not be read or written when its folder does not answer.
constexpr int kMsgFolderDoesNotAnswer = 21153, kMsgFolderOfFileDoesNotAnswer = 21154, kMsgNotKnownYet = 21155,
              kMsgWaitStopped = 21158, kMsgNotReadNotReplaced = 21162;

// The files a read of was given up on in this run (their folder did not answer): what the program
// holds in place of their content is its own, not what they hold.
std::mutex gNotReadMutex;
std::set<std::string> gNotRead;
// Set while a rewrite reads the file it changes (ReadForRewrite): such a read puts nothing of the
// program's in place of the file's content.
thread_local int tReadsForRewrite = 0;

std::atomic<FileFaultHook> gHook{nullptr};

struct FaultPlan {
    bool active = false;
    FileStep step = FileStep::None;
    int nth = 0;
    int error = 0;
    int seen = 0;
    bool fired = false;
};
std::mutex gPlanMutex;
FaultPlan gPlan;

// Asked before every step: the errno a test wants that step to fail with, or 0.
int InjectedFault(FileStep step)
{
    {
        std::lock_guard<std::mutex> lock(gPlanMutex);
        if (gPlan.active && (gPlan.step == FileStep::None || gPlan.step == step) && ++gPlan.seen == gPlan.nth) {
            gPlan.fired = true;
            return gPlan.error;
        }
    }
    const FileFaultHook hook = gHook.load();
    return hook ? hook(step) : 0;
}

std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncDirectory(const std::string& path)
{
    // Makes the rename itself durable; a failure here leaves a whole file either way.
    const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// A name nobody else is writing under: the process, a counter and the clock.
std::string UniqueSuffix()
{
    static std::atomic<unsigned> counter{0};
    const auto now = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    unsigned long long x = (now << 20) ^ (static_cast<unsigned long long>(::getpid()) << 8) ^ counter.fetch_add(1);
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s;
    for (int i = 0; i < 8; ++i) {
        s += kChars[x % 36];
        x /= 36;
    }
    return s;
}

// The longest file name the folder takes; 255 bytes where the system cannot tell.
std::size_t NameMax(const std::string& dir)
{
    const long n = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    return n > 0 ? static_cast<std::size_t>(n) : 255;
}

}  // namespace

std::string TemporaryNameFor(const std::string& target)
{
    const std::size_t slash = target.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // A hidden name: a program that takes every new file of the folder (a laboratory system
    // polling the export folder) passes over it, as it passes over an editor's or rsync's
    // temporary files, and takes the file only once it stands whole under its own name.
    const std::string prefix = ".";
    const std::string suffix = ".tmp-" + UniqueSuffix();
    // A file whose name fills the folder's limit is still saved: the temporary name takes a
    // shorter part of it, cut before a whole character, and stays in the same folder so that
    // the rename stays one step.
    const std::size_t max = NameMax(dir.empty() ? std::string(".") : dir);
    const std::size_t added = prefix.size() + suffix.size();
    if (base.size() + added > max) {
        std::size_t keep = max > added ? max - added : 0;
        while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
        base.resize(keep);
    }
    return dir + prefix + base + suffix;
}

void SetFileFaultHook(FileFaultHook hook)
{
    gHook.store(hook);
}

FileFault::FileFault(FileStep step, int nth, int error)
{
    std::lock_guard<std::mutex> lock(gPlanMutex);
    gPlan = FaultPlan{true, step, nth, error, 0, false};
}

FileFault::~FileFault()
{
    std::lock_guard<std::mutex> lock(gPlanMutex);
    gPlan = FaultPlan{};
}

bool FileFault::Fired() const
{
    std::lock_guard<std::mutex> lock(gPlanMutex);
    return gPlan.fired;
}

namespace {
// A look or a change under way on a helper: what its waiter and the helper share.
struct Look {
    std::mutex m;
    std::condition_variable done;
    bool ended = false;
    int error = 0;
    std::atomic<bool> givenUp{false};
    // The last step the folder answered (steady clock, ms): a slow folder that answers each
    // request is waited for, one that leaves a request unanswered for the bound is given up on.
    std::atomic<long long> answeredMs{0};
    // The step that makes a change seen (the rename) has begun: a waiter giving up then cannot
    // tell whether it will land (under m).
    bool committing = false;
    std::string path;
};
// The look the helper running on this thread serves; none on any other thread.
thread_local Look* tLook = nullptr;

long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A request of the folder was answered: the helper's waiter goes on waiting.
void Answered()
{
    if (tLook) tLook->answeredMs = NowMs();
}

// Never destroyed: a helper still waiting on a folder as the process ends may wake during the
// static destructors (the folder answering at last) and unmark it.
std::mutex& gStalledMutex = *new std::mutex;
// Each with when its unanswered request was asked (steady ms), or -1 for a look at a name given up
// on for its own short bound. Looks at names take a folder with any of them as not answering; a
// read or a write only one whose request has waited for the request bound, so that a folder
// only slow to answer a look is still read and written, request by request.
std::vector<std::pair<std::string, long long>>& gStalledFolders = *new std::vector<std::pair<std::string, long long>>;
std::atomic<int> gRequestWaitMs{kWriteWaitMs};
// The program's end lowers the bound (0: not lowered).
std::atomic<int> gRequestCapMs{0};
// The start's cap holds only for folders that have not answered yet; those that did, under
// gStalledMutex.
std::atomic<bool> gCapUntilAnswered{false};
std::set<std::string>& gAnsweredFolders = *new std::set<std::string>;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// A folder that does not answer takes every folder below it along. look: for a look at a name.
bool Stalled(const std::string& folder, bool look)
{
    const long long now = NowMs();
    std::lock_guard<std::mutex> guard(gStalledMutex);
    for (const auto& [stalled, since] : gStalledFolders)
        if ((look || (since >= 0 && now - since >= RequestWaitMs())) &&
            (folder == stalled || (folder.size() > stalled.size() && folder.compare(0, stalled.size(), stalled) == 0 &&
                                   (stalled.back() == '/' || folder[stalled.size()] == '/'))))
            return true;
    return false;
}

// Notes a request of the folder asked at since and not answered, until Unmark: once it has waited
// for the request bound, every call on the folder, or below it, is given up on at once.
void MarkStalled(const std::string& folder, long long since)
{
    std::lock_guard<std::mutex> guard(gStalledMutex);
    gStalledFolders.emplace_back(folder, since);
}

// A request in folder was answered while the start's cap holds: the folder, and every one above
// it that the request was looked up through, answers.
void NoteAnswered(const std::string& folder)
{
    if (!gCapUntilAnswered) return;
    std::lock_guard<std::mutex> guard(gStalledMutex);
    gAnsweredFolders.insert(folder);
}

// Whether below lies under above, on the same file system: no mount point of points between them.
bool BelowOnTheSameMount(const std::string& above, const std::string& below, const std::set<std::string>& points)
{
    const bool under = above == "/" ? below.size() > 1 && below[0] == '/'
                                    : below.size() > above.size() && below.compare(0, above.size(), above) == 0 &&
                                          below[above.size()] == '/';
    if (!under) return false;
    for (const std::string& point : points)
        if (point.size() > above.size() && point.size() <= below.size() && below.compare(0, point.size(), point) == 0 &&
            (point.size() == below.size() || below[point.size()] == '/') && point.compare(0, above.size(), above) == 0)
            return false;
    return true;
}

// The request bound for a request in folder: the start's short one only for a folder that has
// not answered yet, nor one above it, nor one below it on its file system (a subfolder of the
// settings folder asks the same file system that answered, slowly or not).
int RequestWaitMsIn(const std::string& folder)
{
    if (gRequestCapMs > 0 && gCapUntilAnswered) {
        std::vector<std::string> above;
        {
            std::lock_guard<std::mutex> guard(gStalledMutex);
            for (auto at = gAnsweredFolders.lower_bound(folder);
                 at != gAnsweredFolders.end() && at->compare(0, folder.size(), folder) == 0; ++at)
                if (at->size() == folder.size() || folder == "/" || (*at)[folder.size()] == '/') return gRequestWaitMs;
            for (const std::string& answered : gAnsweredFolders)
                if (folder.compare(0, answered.size(), answered) == 0) above.push_back(answered);
        }
        if (above.empty()) return RequestWaitMs();
        const std::set<std::string> points = MountPoints();
        for (const std::string& answered : above)
            if (BelowOnTheSameMount(answered, folder, points)) return gRequestWaitMs;
    }
    return RequestWaitMs();
}

void Unmark(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(gStalledMutex);
    if (auto at = std::find_if(gStalledFolders.begin(), gStalledFolders.end(), [&](const auto& e) { return e.first == folder; });
        at != gStalledFolders.end())
        gStalledFolders.erase(at);
}
}  // namespace

namespace {
FileWaitShow* gWaitShow = nullptr;
std::thread::id gWaitShowThread;
thread_local bool tShowing = false;
std::mutex& gLateMutex = *new std::mutex;
std::function<void(const std::string&, bool)>& gLateHook = *new std::function<void(const std::string&, bool)>;
thread_local std::string tGivenUpPath;

// Runs change on a helper and waits for it: for at most waitMs in all (whole), or for as long as
// the folder answers each request within waitMs (a read or a write of many requests). The user's
// thread shows the wait once it lasts, and its Cancel gives it up.
int RunWithin(const std::string& path, std::function<int(const std::atomic<bool>& givenUp)> change, int waitMs,
              bool whole)
{
    // A step of a change already on a helper is part of that change, under its bound.
    if (tLook) {
        const int error = change(tLook->givenUp);
        Answered();
        return error;
    }
    const std::string folder = FolderOf(path);
    // Waited for as a request: under the bound for a request there.
    if (!whole && waitMs == RequestWaitMs()) waitMs = RequestWaitMsIn(folder);
    if (Stalled(folder, whole)) {
        // What the change owns (a descriptor of a file in that folder, whose close would wait on
        // it) is let go on a helper.
        std::thread([unused = std::move(change)] {}).detach();
        tGivenUpPath = path;
        return ETIMEDOUT;
    }
    auto state = std::make_shared<Look>();
    state->path = path;
    state->answeredMs = NowMs();
    std::thread([state, folder, change = std::move(change)]() mutable {
        tLook = state.get();
        auto run = std::move(change);
        const int error = run(state->givenUp);
        // Let go before the caller hears of the end: a descriptor it owned is closed by then.
        run = nullptr;
        tLook = nullptr;
        {
            std::lock_guard<std::mutex> guard(state->m);
            state->ended = true;
            state->error = error;
        }
        state->done.notify_all();
        // The folder answered again: it is looked at again.
        if (state->givenUp) Unmark(folder);
    }).detach();
    const long long started = NowMs();
    FileWaitShow* show = nullptr;
    // Shown for the reads and writes of files (a short step, such as a socket made for the
    // hand-over, is over or given up on before a window would show).
    if (gWaitShow && !whole && waitMs >= RequestWaitMs() && !tShowing && std::this_thread::get_id() == gWaitShowThread)
        show = gWaitShow;
    bool shown = false, cancelled = false;
    std::unique_lock<std::mutex> lock(state->m);
    for (;;) {
        const long long now = NowMs();
        const long long idle = now - (whole ? started : state->answeredMs.load());
        if (idle >= waitMs || cancelled) break;
        const long long slice = show ? std::min<long long>(15, waitMs - idle) : waitMs - idle;
        if (state->done.wait_for(lock, std::chrono::milliseconds(slice), [&] { return state->ended; })) break;
        if (show) {
            lock.unlock();
            tShowing = true;
            shown = true;
            cancelled = show->Waiting(path, NowMs() - started);
            tShowing = false;
            lock.lock();
        }
    }
    const bool ended = state->ended;
    int error = state->error;
    if (ended) NoteAnswered(folder);
    if (!ended) {
        // Marked under the look's own lock: the helper, ending, finds it given up and unmarks it.
        state->givenUp = true;
        MarkStalled(folder, whole ? -1 : state->answeredMs.load());
        // A step already putting the change in place may still land: that is not known.
        error = state->committing ? EINPROGRESS : cancelled ? ECANCELED : ETIMEDOUT;
        tGivenUpPath = path;
    }
    lock.unlock();
    if (shown) show->Done();
    return error;
}

// The step that makes a change seen may begin: false once its waiter gave up (nothing then
// lands), else it is marked as begun, so that a waiter giving up now says it does not know.
bool MayCommit()
{
    if (!tLook) return true;
    std::lock_guard<std::mutex> guard(tLook->m);
    if (tLook->givenUp) return false;
    tLook->committing = true;
    return true;
}

// Whether the waiter of the change this helper runs gave up on it.
bool GivenUpNow()
{
    return tLook && tLook->givenUp;
}

// A change whose waiter gave up while it was being put in place has ended: whoever told the user
// tells what became of it.
void Landed(const std::string& target, bool landed)
{
    if (!tLook || !tLook->givenUp) return;
    std::function<void(const std::string&, bool)> hook;
    {
        std::lock_guard<std::mutex> guard(gLateMutex);
        hook = gLateHook;
    }
    if (hook) hook(target, landed);
}
}  // namespace

void RequestAnswered()
{
    Answered();
}

int ChangeWithin(const std::string& path, std::function<int(const std::atomic<bool>& givenUp)> change, int waitMs)
{
    return RunWithin(path, std::move(change), waitMs < 0 ? RequestWaitMs() : waitMs, false);
}

int LookWithin(const std::string& path, std::function<int()> look, int waitMs)
{
    // A look waited for as a request is one: given up on only once it has gone unanswered for the
    // request bound; one with a bound of its own within that bound in all.
    return RunWithin(path, [look = std::move(look)](const std::atomic<bool>&) { return look(); },
                     waitMs < 0 ? RequestWaitMs() : waitMs, waitMs >= 0);
}

void SetFileWaitShow(FileWaitShow* show)
{
    gWaitShow = show;
    gWaitShowThread = std::this_thread::get_id();
}

FileWaitShow* InstalledFileWaitShow()
{
    return gWaitShow;
}

void SetLandedLateHook(std::function<void(const std::string& path, bool landed)> hook)
{
    std::lock_guard<std::mutex> guard(gLateMutex);
    gLateHook = std::move(hook);
}

bool IsGivenUp(int error)
{
    return error == ETIMEDOUT || error == ECANCELED || error == EINPROGRESS;
}

const std::string& GivenUpPath()
{
    return tGivenUpPath;
}

int RequestWaitMs()
{
    const int cap = gRequestCapMs;
    return cap > 0 ? std::min<int>(cap, gRequestWaitMs) : gRequestWaitMs.load();
}

void CapRequestWaitMs(int ms, bool untilAnswered)
{
    gRequestCapMs = ms > 0 ? ms : 0;
    gCapUntilAnswered = ms > 0 && untilAnswered;
    std::lock_guard<std::mutex> guard(gStalledMutex);
    gAnsweredFolders.clear();
}

void SetRequestWaitMs(int ms)
{
    gRequestWaitMs = ms < 0 ? kWriteWaitMs : ms;
}

bool FolderAnswers(const std::string& folder)
{
    return !Stalled(folder, true);
}

bool EveryFolderAnswers()
{
    std::lock_guard<std::mutex> guard(gStalledMutex);
    return gStalledFolders.empty();
}

int StatWithin(const std::string& path, struct stat& st, int waitMs)
{
    auto seen = std::make_shared<struct stat>();
    const int error = LookWithin(path, [path, seen] { return ::stat(path.c_str(), seen.get()) == 0 ? 0 : errno; }, waitMs);
    if (error == 0) st = *seen;
    return error;
}

std::string ResolveWriteTarget(const std::string& path)
{
    std::string target = path;
    // A loop of links ends after as many hops as the system itself follows.
    for (int hops = 0; hops < 40; ++hops) {
        // A folder that does not answer is taken as holding no link.
        auto read = std::make_shared<std::string>();
        const int error = LookWithin(target, [target, read] {
            char buf[4096];
            const ssize_t n = ::readlink(target.c_str(), buf, sizeof buf - 1);
            if (n <= 0) return n < 0 ? errno : EINVAL;
            read->assign(buf, static_cast<std::size_t>(n));
            return 0;
        });
        if (error != 0) break;
        std::string next = *read;
        if (next.front() != '/') {
            const std::size_t slash = target.rfind('/');
            if (slash != std::string::npos) next = target.substr(0, slash + 1) + next;
        }
        target = next;
    }
    return target;
}

// A descriptor of a file in a folder that may stop answering, shared by its owner and the helpers
// at work on it: closed by the last to let go, so that a helper still waiting on it never finds
// it closed, or its number given to another file.
struct SharedDescriptor {
    int fd = -1;
    ~SharedDescriptor()
    {
        if (fd >= 0) ::close(fd);
    }
};

namespace {
using Opened = SharedDescriptor;

// Lets go of what holds a descriptor of a file at path on a helper within a look's bound: closing
// a file sends what was written to its folder and waits for the answer.
void LetGo(const std::string& path, std::shared_ptr<void> owned)
{
    if (!owned) return;
    ChangeWithin(path, [owned = std::move(owned)](const std::atomic<bool>&) mutable {
        owned.reset();
        return 0;
    }, RequestWaitMs());
}

// Runs open (a descriptor, or -1 with errno set) within the bound of a look: the descriptor, or
// -1 with error set (ETIMEDOUT when the folder did not answer).
int OpenWithin(const std::string& path, std::function<int()> open, int& error)
{
    auto opened = std::make_shared<Opened>();
    error = ChangeWithin(path, [opened, open = std::move(open)](const std::atomic<bool>&) {
        errno = 0;
        const int fd = open();
        if (fd < 0) return errno ? errno : EIO;
        opened->fd = fd;
        return 0;
    }, RequestWaitMs());
    if (error != 0) return -1;
    const int fd = opened->fd;
    opened->fd = -1;
    return fd;
}

// Opens what stands at path only when it is a regular file: asked by name first, so that a pipe
// or a device is never opened (nor a link followed, with noFollow), and asked again of what was
// opened, in case the name was given to something else in between. Never waits for a writer
// (a pipe) nor takes a terminal. -1 with errno EISDIR for a folder, ELOOP for a link not to be
// followed, EINVAL for anything else that is not a plain file, or the errno of the open.
int OpenPlainFile(const std::string& path, int flags, mode_t mode, bool noFollow)
{
    auto refuse = [](const struct stat& st) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : S_ISLNK(st.st_mode) ? ELOOP : EINVAL;
        return -1;
    };
    struct stat named {};
    const int looked = noFollow ? ::lstat(path.c_str(), &named) : ::stat(path.c_str(), &named);
    Answered();
    if (looked == 0) {
        if (!S_ISREG(named.st_mode)) return refuse(named);
    } else if (!(flags & O_CREAT) || errno != ENOENT) {
        return -1;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0), mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    Answered();
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return refuse(opened);
    }
    return fd;
}
}  // namespace

int WriteRefusal(const std::string& path)
{
    // A folder that does not answer refuses the write as well as it can.
    return LookWithin(path, [path] {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
        Answered();
        // With the effective ids, as an open would be judged.
        return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
    });
}

// ---------------------------------------------------------------- AtomicFile

AtomicFile::AtomicFile(const std::string& path, ReplaceOptions options)
    : target_(options.followLink ? ResolveWriteTarget(path) : path), options_(std::move(options))
{
}

AtomicFile::~AtomicFile()
{
    Discard();
}

bool AtomicFile::Fail(FileStep step, int error)
{
    result_.step = step;
    result_.error = error ? error : EIO;
    NoteWriteFault(result_.error);
    Discard();
    return false;
}

void AtomicFile::Discard()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty() && !committed_) ::unlink(temp_.c_str());
    temp_.clear();
    if (!tempDir_.empty()) ::rmdir(tempDir_.c_str());
    tempDir_.clear();
}

bool AtomicFile::Open()
{
    if (fd_ >= 0 || finished_ || committed_) return Fail(FileStep::Open, EINVAL);
    struct stat st {};
    const bool exists = ::lstat(target_.c_str(), &st) == 0;
    Answered();
    if (exists) {
        if (options_.createOnly) return Fail(FileStep::Open, EEXIST);
        if (S_ISDIR(st.st_mode)) return Fail(FileStep::Open, EISDIR);
        // A pipe or a device under a document's name is never replaced by a file.
        if (!S_ISREG(st.st_mode) && !(S_ISLNK(st.st_mode) && !options_.followLink)) return Fail(FileStep::Open, EINVAL);
        if (S_ISREG(st.st_mode))
            if (const int e = WriteRefusal(target_)) return Fail(FileStep::Open, e);
    } else if (errno != ENOENT) {
        return Fail(FileStep::Open, errno);
    }
    // A replaced file keeps its permission bits exactly; a new one is made as any new file,
    // the umask applied.
    int mode = options_.newMode >= 0 ? options_.newMode : 0644;
    bool exactMode = false;
    if (options_.forceMode >= 0) {
        mode = options_.forceMode;
        exactMode = true;
    } else if (exists && S_ISREG(st.st_mode)) {
        mode = static_cast<int>(st.st_mode & 07777);
        exactMode = true;
    }

    if (const int e = InjectedFault(FileStep::Open)) return Fail(FileStep::Open, e);
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    std::string name;
    if (!options_.companion.empty()) {
        name = options_.companion.find('/') == std::string::npos ? DirectoryOf(target_) + "/" + options_.companion
                                                                 : options_.companion;
        // The companion is ours by name: a leftover of an earlier run, or a link planted there,
        // goes first, and the new one is made without following anything.
        struct stat cs {};
        if (::lstat(name.c_str(), &cs) == 0) {
            if (S_ISDIR(cs.st_mode)) return Fail(FileStep::Open, EISDIR);
            ::unlink(name.c_str());
        }
        fd_ = ::open(name.c_str(), flags, static_cast<mode_t>(mode));
    } else {
        // The new content is written in a hidden folder of its own inside the target's folder and
        // reaches the target's folder only by the rename: a program that watches that folder
        // (inotify, taking each file as it is closed after writing) sees the finished file arrive
        // under its name, and never a temporary file closed there. A subfolder, not a file opened
        // without a name (O_TMPFILE), as every Linux file system keeps folders (network and FUSE
        // folders mostly refuse O_TMPFILE), and it lies on the target's file system, so the rename
        // stays one step. Where no folder can be made there, a hidden file beside the target.
        const std::size_t slash = target_.find_last_of('/');
        const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
        for (int attempt = 0; attempt < 100 && tempDir_.empty(); ++attempt) {
            const std::string dir = TemporaryNameFor(target_);
            if (::mkdir(dir.c_str(), 0700) == 0) tempDir_ = dir;
            else if (errno != EEXIST) break;
        }
        Answered();
        if (!tempDir_.empty()) {
            name = tempDir_ + "/" + base;
            fd_ = ::open(name.c_str(), flags, static_cast<mode_t>(mode));
            if (fd_ < 0) {
                const int e = errno;
                ::rmdir(tempDir_.c_str());
                tempDir_.clear();
                errno = e;
            }
        }
        for (int attempt = 0; attempt < 100 && fd_ < 0 && tempDir_.empty(); ++attempt) {
            name = TemporaryNameFor(target_);
            fd_ = ::open(name.c_str(), flags, static_cast<mode_t>(mode));
            if (fd_ < 0 && errno != EEXIST) break;
        }
    }
    if (fd_ < 0) return Fail(FileStep::Open, errno);
    Answered();
    temp_ = name;
    if (exactMode && ::fchmod(fd_, static_cast<mode_t>(mode)) != 0) return Fail(FileStep::Open, errno);
    return true;
}

bool AtomicFile::Write(const void* data, std::size_t size)
{
    if (fd_ < 0 || finished_) return Fail(FileStep::Write, EBADF);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        if (const int e = InjectedFault(FileStep::Write)) return Fail(FileStep::Write, e);
        std::size_t block = size < kBlock ? size : kBlock;
        while (block > 0) {
            const ssize_t n = ::write(fd_, p, block);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return Fail(FileStep::Write, n < 0 ? errno : EIO);
            Answered();
            p += n;
            block -= static_cast<std::size_t>(n);
            size -= static_cast<std::size_t>(n);
        }
    }
    return true;
}

bool AtomicFile::Finish()
{
    if (finished_) return true;
    if (fd_ < 0) return Fail(FileStep::Sync, EBADF);
    if (options_.times && ::futimens(fd_, options_.times) != 0) return Fail(FileStep::Sync, errno);
    if (const int e = InjectedFault(FileStep::Sync)) return Fail(FileStep::Sync, e);
    if (::fsync(fd_) != 0) return Fail(FileStep::Sync, errno);
    Answered();
    const int e = InjectedFault(FileStep::Close);
    const int rc = ::close(fd_);
    const int closeErr = errno;
    fd_ = -1;
    Answered();
    if (e) return Fail(FileStep::Close, e);
    if (rc != 0) return Fail(FileStep::Close, closeErr);
    finished_ = true;
    return true;
}

bool AtomicFile::Commit()
{
    if (!Finish()) return false;
    if (temp_.empty()) return Fail(FileStep::Rename, EBADF);
    if (const int e = InjectedFault(FileStep::Rename)) return Fail(FileStep::Rename, e);
    // The caller was told the file was not written: so it stays.
    if (!MayCommit()) return Fail(FileStep::Rename, ETIMEDOUT);
    // What was read of a settings file in this step is no longer what it holds, whatever the
    // rename's outcome.
    SettingsStepOver();
    if (options_.createOnly) {
        // A file that appeared meanwhile under the target's name is never replaced.
        if (::link(temp_.c_str(), target_.c_str()) != 0) {
            Landed(target_, false);
            return Fail(FileStep::Rename, errno);
        }
        Answered();
        ::unlink(temp_.c_str());
    } else if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        Landed(target_, false);
        return Fail(FileStep::Rename, errno);
    }
    Answered();
    SettingsStepOver();
    committed_ = true;
    temp_.clear();
    if (!tempDir_.empty()) ::rmdir(tempDir_.c_str());
    tempDir_.clear();
    Landed(target_, true);
    SyncDirectory(target_);
    NoteWriteFault(0);
    return true;
}

FileResult ReplaceFile(const std::string& path, std::string_view content, const ReplaceOptions& options)
{
    // Written on a helper that owns copies of all it uses: a folder that stops answering holds
    // the helper, and the caller hears within the bound that the file was not written.
    struct Job {
        std::string content;
        ReplaceOptions options;
        struct timespec times[2] {};
        FileResult result;
    };
    auto job = std::make_shared<Job>();
    job->content.assign(content.data(), content.size());
    job->options = options;
    if (options.times) {
        job->times[0] = options.times[0];
        job->times[1] = options.times[1];
        job->options.times = job->times;
    }
    const int error = ChangeWithin(path, [path, job](const std::atomic<bool>& givenUp) {
        AtomicFile file(path, job->options);
        if (file.Open() && file.Write(job->content) && file.Finish()) {
            // The caller was told the file was not written: so it stays.
            if (givenUp) return ETIMEDOUT;
            file.Commit();
        }
        job->result = file.Result();
        return 0;
    }, RequestWaitMs());
    const FileResult result = error == 0 ? job->result : FileResult{FileStep::Open, error};
    // The writer's reason, on the caller's thread, where it asks for it.
    NoteWriteFault(result.error);
    return result;
}

// ---------------------------------------------------------------- FileAppend

namespace {
// Reads or writes all of size bytes at the offset, in as many pieces as the system takes: 0, or
// the errno (EIO for a write that took nothing, EINVAL for a read that met the file's end).
int WholeAt(int fd, char* p, std::size_t size, off_t at, bool write)
{
    while (size > 0) {
        const ssize_t n = write ? ::pwrite(fd, p, size, at) : ::pread(fd, p, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : write ? EIO : EINVAL;
        Answered();
        p += n;
        size -= static_cast<std::size_t>(n);
        at += n;
    }
    return 0;
}

int WriteAllAt(int fd, const char* p, std::size_t size, off_t at)
{
    return WholeAt(fd, const_cast<char*>(p), size, at, true);
}
}  // namespace

// What an append works on, owned by the caller while its steps end in time and by the helper of
// a step given up on afterwards.
struct FileAppend::State {
    std::mutex m;  // one step at a time: a step given up on holds it until it ends
    std::string path;
    int fd = -1;
    off_t oldLength = 0;
    struct Saved {
        off_t at;
        std::string bytes;
    };
    std::vector<Saved> saved;
    bool changed = false;  // a byte was written since the open
    std::shared_ptr<SharedDescriptor> lock;  // the hold the append works under
    ~State()
    {
        if (fd >= 0) ::close(fd);
    }

    int ReadAt(off_t at, void* to, std::size_t size) const
    {
        return WholeAt(fd, static_cast<char*>(to), size, at, false);
    }

    // Writes back what was overwritten and cuts the file to its old length; a file already closed
    // (a close that failed, or one given up on) is opened again for it.
    bool PutBack()
    {
        if (fd < 0) {
            if (!changed) return true;
            fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) return false;
        }
        bool ok = true;
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            if (WriteAllAt(fd, it->bytes.data(), it->bytes.size(), it->at) != 0) ok = false;
        saved.clear();
        if (InjectedFault(FileStep::Truncate) != 0 || ::ftruncate(fd, oldLength) != 0) ok = false;
        if (::fsync(fd) != 0) ok = false;
        if (ok) changed = false;
        return ok;
    }
};

// The link, if any, is followed as the file is opened, on the open's helper: a folder that is slow
// to answer is looked at once, within the open's own wait.
FileAppend::FileAppend(const std::string& path, int newMode) : path_(path), newMode_(newMode) {}

FileAppend::~FileAppend()
{
    if (!state_) return;
    if (state_->fd >= 0) Rollback();
    // Closed on a helper: the close waits on the folder.
    LetGo(path_, std::move(state_));
}

bool FileAppend::Fail(FileStep step, int error)
{
    result_.step = step;
    result_.error = error ? error : EIO;
    NoteWriteFault(result_.error);
    Rollback();
    return false;
}

int FileAppend::Run(std::function<int(State& file)> step, int waitMs)
{
    if (!state_) return result_.error == ETIMEDOUT || result_.error == ECANCELED ? result_.error : EBADF;
    const int error = ChangeWithin(path_, [state = state_, step = std::move(step)](const std::atomic<bool>&) {
        std::lock_guard<std::mutex> guard(state->m);
        return step(*state);
    }, waitMs);
    if (error != ETIMEDOUT && error != ECANCELED) return error;
    // Given up on: a helper puts the file back once the step under way has ended, and the folder
    // counts as not answering until then, so that nothing else is asked of it in between.
    const std::string folder = FolderOf(path_);
    MarkStalled(folder, NowMs() - RequestWaitMs());
    std::thread([state = std::move(state_), folder] {
        {
            std::lock_guard<std::mutex> guard(state->m);
            state->PutBack();
            if (state->fd >= 0) ::close(state->fd);
            state->fd = -1;
            state->lock.reset();
        }
        Unmark(folder);
    }).detach();
    state_.reset();
    return error;
}

bool FileAppend::Open()
{
    if (state_) return true;
    if (const int e = InjectedFault(FileStep::Open)) {
        result_ = {FileStep::Open, e};
        return false;
    }
    auto state = std::make_shared<State>();
    state->path = path_;
    // Whatever stands at the name is opened without waiting (a pipe) and without side effects
    // (a terminal), and refused unless it is a regular file.
    const int mode = newMode_;
    int error = 0;
    const int fd = OpenWithin(path_, [path = path_, mode, state] {
        state->path = ResolveWriteTarget(path);
        const int opened = OpenPlainFile(state->path, O_RDWR | O_CREAT, static_cast<mode_t>(mode), false);
        struct stat st {};
        if (opened >= 0 && ::fstat(opened, &st) == 0) state->oldLength = st.st_size;
        return opened;
    }, error);
    if (fd < 0) {
        result_ = {FileStep::Open, error};
        return false;
    }
    state->fd = fd;
    oldLength_ = state->oldLength;
    path_ = state->path;
    state_ = std::move(state);
    return true;
}

void FileAppend::KeepHeld(const FileHold& hold)
{
    if (state_) state_->lock = hold.held_;
}

bool FileAppend::ReadAt(off_t at, void* to, std::size_t size)
{
    if (!state_ || at < 0 || at > oldLength_ || static_cast<std::size_t>(oldLength_ - at) < size) return false;
    auto got = std::make_shared<std::string>(size, '\0');
    const int error = Run([at, got](State& file) { return file.ReadAt(at, got->data(), got->size()); }, RequestWaitMs());
    if (error == ETIMEDOUT || error == ECANCELED) return Fail(FileStep::Open, error);
    if (error != 0) return false;
    std::memcpy(to, got->data(), size);
    return true;
}

bool FileAppend::Append(std::string_view data)
{
    if (!state_) return Fail(FileStep::Write, EBADF);
    // The step that failed, for the writer's message.
    auto failed = std::make_shared<FileStep>(FileStep::Write);
    const int error = Run([bytes = std::string(data), failed](State& file) {
        struct stat st {};
        if (::fstat(file.fd, &st) != 0) return errno;
        off_t at = st.st_size;
        for (std::size_t done = 0; done < bytes.size();) {
            if (const int e = InjectedFault(FileStep::Write)) return e;
            const std::size_t block = bytes.size() - done < kBlock ? bytes.size() - done : kBlock;
            file.changed = true;
            if (const int e = WriteAllAt(file.fd, bytes.data() + done, block, at)) return e;
            done += block;
            at += static_cast<off_t>(block);
        }
        *failed = FileStep::Sync;
        if (const int e = InjectedFault(FileStep::Sync)) return e;
        return ::fsync(file.fd) != 0 ? errno : 0;
    }, RequestWaitMs());
    return error == 0 || Fail(error == ETIMEDOUT || error == ECANCELED ? FileStep::Write : *failed, error);
}

bool FileAppend::Patch(off_t at, std::string_view data)
{
    if (!state_ || at < 0 || at > oldLength_ || static_cast<std::size_t>(oldLength_ - at) < data.size())
        return Fail(FileStep::Write, EINVAL);
    auto failed = std::make_shared<FileStep>(FileStep::Write);
    const int error = Run([at, bytes = std::string(data), failed](State& file) {
        State::Saved old{at, std::string(bytes.size(), '\0')};
        if (file.ReadAt(at, old.bytes.data(), old.bytes.size()) != 0) return EINVAL;
        file.saved.push_back(std::move(old));
        if (const int e = InjectedFault(FileStep::Write)) return e;
        file.changed = true;
        if (const int e = WriteAllAt(file.fd, bytes.data(), bytes.size(), at)) return e;
        *failed = FileStep::Sync;
        if (const int e = InjectedFault(FileStep::Sync)) return e;
        return ::fsync(file.fd) != 0 ? errno : 0;
    }, RequestWaitMs());
    return error == 0 || Fail(error == ETIMEDOUT || error == ECANCELED ? FileStep::Write : *failed, error);
}

bool FileAppend::Commit()
{
    if (!state_ || state_->fd < 0) return Fail(FileStep::Close, EBADF);
    const int error = Run([](State& file) {
        if (const int e = InjectedFault(FileStep::Close)) return e;
        const int rc = ::close(file.fd);
        const int closeErr = errno;
        file.fd = -1;
        if (rc != 0) return closeErr;
        // Its waiter gave up while the close was under way: the append is put back (reopened for
        // it), as the caller was told it was left out.
        if (GivenUpNow()) return ETIMEDOUT;
        file.saved.clear();
        file.changed = false;
        // Done: the lock it worked under is the hold's alone again.
        file.lock.reset();
        return 0;
    }, RequestWaitMs());
    if (error == 0) return true;
    // What a failed close left on disk is unknown: the file is opened again to cut it back.
    result_ = {FileStep::Close, error};
    NoteWriteFault(error);
    Rollback();
    return false;
}

bool FileAppend::Rollback()
{
    if (!state_) return false;
    const int error = Run([](State& file) {
        if (!file.PutBack()) return EIO;
        file.lock.reset();
        return 0;
    }, RequestWaitMs());
    if ((error == ETIMEDOUT || error == ECANCELED) && result_) {
        result_ = {FileStep::Truncate, error};
        NoteWriteFault(error);
    }
    return error == 0;
}

// ---------------------------------------------------------------- reading and locking

namespace {
int OpenForReadingNow(const std::string& path)
{
    return OpenPlainFile(path, O_RDONLY, 0, false);
}
}  // namespace

int OpenForReading(const std::string& path)
{
    int error = 0;
    const int fd = OpenWithin(path, [path] { return OpenForReadingNow(path); }, error);
    if (fd < 0) errno = error;
    return fd;
}

namespace {
bool ReadWholeFileNow(const std::string& path, std::string& content, bool* exists)
{
    content.clear();
    const int fd = OpenForReadingNow(path);
    if (exists) *exists = fd >= 0 || errno != ENOENT;
    if (fd < 0) return false;
    // Large pieces: a network folder answers each read as one request.
    std::vector<char> buf(65536);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        Answered();
        content.append(buf.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!ok) content.clear();
    return ok;
}
}  // namespace

bool ReadWholeFile(const std::string& path, std::string& content, bool* exists)
{
    content.clear();
    // Read on a helper: a folder that stops answering holds it, never the caller.
    struct Got {
        std::string content;
        bool exists = false;
        bool read = false;
    };
    auto got = std::make_shared<Got>();
    const int error = ChangeWithin(path, [path, got](const std::atomic<bool>&) {
        errno = 0;
        got->read = ReadWholeFileNow(path, got->content, &got->exists);
        return got->read ? 0 : errno ? errno : EIO;
    }, RequestWaitMs());
    if (error == ETIMEDOUT || error == ECANCELED) {
        // Whether a file stands there is not known: taken as one that could not be read, so that
        // nobody replaces it.
        if (exists) *exists = true;
        if (tReadsForRewrite == 0) {
            std::lock_guard<std::mutex> guard(gNotReadMutex);
            gNotRead.insert(path);
        }
        errno = error;
        return false;
    }
    if (exists) *exists = got->exists;
    if (error != 0) {
        errno = error;
        return false;
    }
    content = std::move(got->content);
    return true;
}

namespace {
struct SettingsRead {
    std::string content;
    bool exists = false;
};
std::atomic<bool> gHoldSettingsReads{false};
std::mutex& gSettingsReadMutex = *new std::mutex;
std::map<std::string, SettingsRead>& gSettingsRead = *new std::map<std::string, SettingsRead>;
}  // namespace

bool ReadSettingsFile(const std::string& path, std::string& content, bool* exists)
{
    const bool held = gHoldSettingsReads && tReadsForRewrite == 0;
    if (held) {
        std::lock_guard<std::mutex> guard(gSettingsReadMutex);
        if (const auto at = gSettingsRead.find(path); at != gSettingsRead.end()) {
            content = at->second.content;
            if (exists) *exists = at->second.exists;
            if (!at->second.exists) errno = ENOENT;
            return at->second.exists;
        }
    }
    bool there = false;
    const bool read = ReadWholeFile(path, content, &there);
    const int error = errno;
    if (exists) *exists = there;
    // Only what is known is kept: the file's content, or that nothing stands there.
    if (held && (read || !there)) {
        std::lock_guard<std::mutex> guard(gSettingsReadMutex);
        gSettingsRead[path] = SettingsRead{read ? content : std::string(), read};
    }
    errno = error;
    return read;
}

void HoldSettingsReadsPerStep(bool on)
{
    gHoldSettingsReads = on;
    SettingsStepOver();
}

void SettingsStepOver()
{
    std::lock_guard<std::mutex> guard(gSettingsReadMutex);
    gSettingsRead.clear();
}

ReadForRewrite::ReadForRewrite() { ++tReadsForRewrite; }
ReadForRewrite::~ReadForRewrite() { --tReadsForRewrite; }

bool ReadGivenUpOn(const std::string& path)
{
    std::lock_guard<std::mutex> guard(gNotReadMutex);
    return gNotRead.count(path) != 0;
}

void ForgetReadsGivenUpOn()
{
    std::lock_guard<std::mutex> guard(gNotReadMutex);
    gNotRead.clear();
}

std::string NotReadNotReplacedText() { return GetResStringStd(kMsgNotReadNotReplaced); }

int ReadRefusal(const std::string& path)
{
    std::string content;
    bool exists = false;
    if (ReadWholeFile(path, content, &exists) || !exists) return 0;
    return errno ? errno : EIO;
}

namespace {
// The absolute name path with its links followed and "." and ".." taken as the system takes them,
// looked at part by part on a look's helper: each part is one request, answered on its own, so a
// long name in a folder that answers slowly is waited for request by request, never for their
// sum. From the first part that cannot be looked at on (missing: its errno), the rest is taken as
// written, "." and ".." resolved in the text.
std::string ResolvedNow(const std::string& path, int& missing)
{
    missing = 0;
    std::vector<std::string> rest;  // the parts still to take, the next one last
    const auto take = [&rest](const std::string& name) {
        std::vector<std::string> parts;
        for (std::size_t at = 0; at <= name.size();) {
            const std::size_t slash = std::min(name.find('/', at), name.size());
            if (slash > at) parts.emplace_back(name, at, slash - at);
            at = slash + 1;
        }
        rest.insert(rest.end(), parts.rbegin(), parts.rend());
    };
    take(path);
    std::string done = "/";
    int hops = 0;
    while (!rest.empty()) {
        const std::string part = std::move(rest.back());
        rest.pop_back();
        if (part == ".") continue;
        if (part == "..") {
            const std::size_t slash = done.find_last_of('/');
            done.resize(slash == 0 ? 1 : slash);
            continue;
        }
        const std::string next = done == "/" ? "/" + part : done + "/" + part;
        if (missing == 0) {
            struct stat st {};
            const bool seen = ::lstat(next.c_str(), &st) == 0;
            if (!seen) missing = errno ? errno : EIO;
            Answered();
            if (seen && S_ISLNK(st.st_mode)) {
                // As many hops as the system itself follows.
                char buf[4096];
                const ssize_t n = ++hops > 40 ? -1 : ::readlink(next.c_str(), buf, sizeof buf - 1);
                Answered();
                if (n > 0) {
                    const std::string target(buf, static_cast<std::size_t>(n));
                    if (target.front() == '/') done = "/";
                    take(target);
                    continue;
                }
                missing = hops > 40 ? ELOOP : n < 0 ? errno : EINVAL;
            }
        }
        done = next;
    }
    return done;
}

// ResolvedNow of an absolute name, as one look: the look's error (its folder given up on), else
// 0 with the name and the errno of the first part that could not be looked at.
int ResolvedOnAHelper(const std::string& absolute, std::string& resolved, int& missing)
{
    struct Found {
        std::string name;
        int missing = 0;
    };
    auto found = std::make_shared<Found>();
    const int error = LookWithin(absolute, [absolute, found] {
        found->name = ResolvedNow(absolute, found->missing);
        return 0;
    });
    if (error != 0) return error;
    resolved = std::move(found->name);
    missing = found->missing;
    return 0;
}
}  // namespace

std::string FilePathIdentity(const std::string& path)
{
    if (path.empty()) return {};
    namespace fs = std::filesystem;
    std::error_code ec;
    // A link at the name itself may lead to a file not made yet; its target is the name.
    fs::path p = ResolveWriteTarget(path);
    if (p.is_relative()) {
        const fs::path here = fs::current_path(ec);
        if (ec) return fs::path(path).lexically_normal().string();
        p = here / p;
    }
    // Links are followed on a helper, part by part: a name in a folder that does not answer (a
    // plate named on the command line on a network share that hangs) keeps its spelling, "."
    // and ".." taken in the text.
    std::string resolved;
    int missing = 0;
    return ResolvedOnAHelper(p.string(), resolved, missing) == 0 ? resolved : p.lexically_normal().string();
}

int ResolvedNameWithin(const std::string& path, std::string& resolved)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p = path;
    if (p.is_relative()) {
        const fs::path here = fs::current_path(ec);
        if (ec) return ec.value();
        p = here / p;
    }
    std::string whole;
    int missing = 0;
    const int error = ResolvedOnAHelper(p.string(), whole, missing);
    if (error != 0) return error;
    if (missing != 0) return missing;
    resolved = std::move(whole);
    return 0;
}

bool SameFile(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty()) return false;
    return LookedAtName(a).SameAs(LookedAtName(b));
}

LookedAtName::LookedAtName(std::string path) : path_(std::move(path))
{
    if (!path_.empty()) error_ = StatWithin(path_, st_);
}

const std::string& LookedAtName::Identity() const
{
    if (!identified_) identity_ = FilePathIdentity(path_);
    identified_ = true;
    return identity_;
}

bool LookedAtName::SameAs(const LookedAtName& other) const
{
    if (path_.empty() || other.path_.empty()) return false;
    if (error_ == 0 && other.error_ == 0) return st_.st_dev == other.st_.st_dev && st_.st_ino == other.st_.st_ino;
    // A file that stands there is never one that does not (a link is followed by both looks).
    if ((error_ == 0 && other.error_ == ENOENT) || (error_ == ENOENT && other.error_ == 0)) return false;
    if (error_ == ETIMEDOUT || other.error_ == ETIMEDOUT) {
        auto spelled = [](const std::string& p) {
            namespace fs = std::filesystem;
            std::error_code ec;
            fs::path whole = fs::path(p).is_relative() ? fs::current_path(ec) / p : fs::path(p);
            return whole.lexically_normal().string();
        };
        return spelled(path_) == spelled(other.path_);
    }
    return Identity() == other.Identity();
}

LockWait LockWithin(int fd, int waitMs, int& error)
{
    error = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs > 0 ? waitMs : 0);
    for (;;) {
        int rc;
        do {
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc == 0) {
            // The fcntl lock of the open file, not of the process: it goes with this descriptor
            // as the flock does, and another thread's descriptor is another holder.
            struct flock range {};
            range.l_type = F_WRLCK;
            range.l_whence = SEEK_SET;
            do {
                rc = ::fcntl(fd, F_OFD_SETLK, &range);
            } while (rc != 0 && errno == EINTR);
            if (rc == 0) return LockWait::Held;
            const int e = errno;
            ::flock(fd, LOCK_UN);
            // A file system that keeps no fcntl locks has only the flock to honour.
            if (e == EINVAL || e == ENOLCK || e == EOPNOTSUPP) {
                do {
                    rc = ::flock(fd, LOCK_EX | LOCK_NB);
                } while (rc != 0 && errno == EINTR);
                if (rc == 0) return LockWait::Held;
            } else if (e != EAGAIN && e != EACCES) {
                error = e;
                return LockWait::Failed;
            }
        } else if (errno != EWOULDBLOCK) {
            error = errno;
            return LockWait::Failed;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            error = EWOULDBLOCK;
            return LockWait::Busy;
        }
        // Holders keep the lock only for the moment of a change.
        ::usleep(10000);
    }
}

namespace {
constexpr int kMsgLockKeptElsewhere = 21149, kMsgLockNotUsable = 21150;
// Lock files whose lock another program kept past the wait, and when.
std::mutex gGivenUpMutex;
std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> gGivenUp;
constexpr auto kGivenUpFor = std::chrono::minutes(1);

bool GivenUpLately(const std::string& lockPath)
{
    std::lock_guard<std::mutex> guard(gGivenUpMutex);
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [path, when] : gGivenUp)
        if (path == lockPath && now - when < kGivenUpFor) return true;
    return false;
}

void NoteGivenUp(const std::string& lockPath, bool givenUp)
{
    std::lock_guard<std::mutex> guard(gGivenUpMutex);
    std::erase_if(gGivenUp, [&](const auto& e) { return e.first == lockPath; });
    if (givenUp) gGivenUp.emplace_back(lockPath, std::chrono::steady_clock::now());
}
}  // namespace

FileLock::FileLock(const std::string& path) : FileLock(path, FileHold::ChangeWaitMs()) {}

FileLock::FileLock(const std::string& path, int waitMs)
{
    // Writers reaching one file through different links share one lock; the link is followed on
    // the open's helper, within its wait.
    lockPath_ = path + ".lock";
    // Opened within a request's bound: a folder that does not answer fails the lock.
    auto fault = std::make_shared<LockNameFault>(LockNameFault::None);
    auto name = std::make_shared<std::string>(lockPath_);
    const int fd = OpenWithin(lockPath_, [path, name, fault] {
        *name = ResolveWriteTarget(path) + ".lock";
        const int opened = OpenPlainFile(*name, O_RDWR | O_CREAT, 0644, true);
        if (opened < 0) {
            *fault = errno == ELOOP    ? LockNameFault::Link
                     : errno == EISDIR ? LockNameFault::Folder
                     : errno == EINVAL ? LockNameFault::NotPlainFile
                                       : LockNameFault::CannotOpen;
        }
        return opened;
    }, error_);
    if (fd < 0) {
        // The fault is the helper's to write until it has ended; one that did not end is a
        // folder that does not answer.
        if (!IsGivenUp(error_)) lockPath_ = *name;
        fault_ = IsGivenUp(error_) ? LockNameFault::CannotOpen : *fault;
        if (fault_ != LockNameFault::CannotOpen) error_ = 0;
        return;
    }
    lockPath_ = *name;
    auto opened = std::make_shared<SharedDescriptor>();
    opened->fd = fd;
    switch (LockWithin(fd, GivenUpLately(lockPath_) ? 0 : waitMs, error_)) {
    case LockWait::Held:
        held_ = std::move(opened);
        NoteGivenUp(lockPath_, false);
        return;
    case LockWait::Busy:
        busy_ = true;
        NoteGivenUp(lockPath_, true);
        break;
    case LockWait::Failed: fault_ = LockNameFault::CannotOpen; break;
    }
    LetGo(lockPath_, std::move(opened));
}

FileLock::~FileLock()
{
    LetGo(lockPath_, std::move(held_));  // closing releases the lock
}

std::string FileLock::FaultText() const
{
    if (held_) return {};
    if (busy_) return FormatWithArg(GetResString(kMsgLockKeptElsewhere), lockPath_.c_str());
    return FormatWithArg(GetResString(kMsgLockNotUsable), lockPath_.c_str()) + " " + LockNameFaultText(fault_, error_);
}

namespace {
std::mutex gLeftOutMutex;
std::vector<std::pair<std::string, std::string>> gLeftOut;
}  // namespace

void NoteLeftOut(const std::string& path, const std::string& why)
{
    std::lock_guard<std::mutex> guard(gLeftOutMutex);
    std::erase_if(gLeftOut, [&](const auto& e) { return e.first == path; });
    if (!why.empty()) gLeftOut.emplace_back(path, why);
}

std::string LeftOutWhy(const std::string& path)
{
    std::lock_guard<std::mutex> guard(gLeftOutMutex);
    for (const auto& [p, why] : gLeftOut)
        if (p == path) return why;
    return {};
}

namespace {
int OpenLockNameNow(const std::string& path, bool create, LockNameFault& fault, int& error)
{
    fault = LockNameFault::None;
    error = 0;
    // Opened read-only: only its lock is of use, and a lock file of another's stays untouched.
    const int fd = OpenPlainFile(path, O_RDONLY | (create ? O_CREAT : 0), 0600, true);
    if (fd < 0) {
        fault = errno == ELOOP ? LockNameFault::Link
                : errno == EISDIR ? LockNameFault::Folder
                : errno == EINVAL ? LockNameFault::NotPlainFile
                                  : LockNameFault::CannotOpen;
        if (fault == LockNameFault::CannotOpen) error = errno;
        return -1;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_nlink != 1) {
        ::close(fd);
        fault = LockNameFault::MoreNames;
        return -1;
    }
    return fd;
}
}  // namespace

int OpenLockName(const std::string& path, bool create, LockNameFault& fault, int& error)
{
    struct Why {
        LockNameFault fault = LockNameFault::None;
        int error = 0;
    };
    auto why = std::make_shared<Why>();
    int lookError = 0;
    const int fd = OpenWithin(path, [path, create, why] {
        const int opened = OpenLockNameNow(path, create, why->fault, why->error);
        if (opened < 0) errno = why->error ? why->error : EINVAL;
        return opened;
    }, lookError);
    fault = LockNameFault::None;
    error = 0;
    if (fd >= 0) return fd;
    if (lookError == ETIMEDOUT) {
        // A folder that does not answer: nothing of the helper's is read, it may still run.
        fault = LockNameFault::CannotOpen;
        error = ETIMEDOUT;
        return -1;
    }
    fault = why->fault;
    error = why->error;
    return -1;
}

std::string LockNameFaultText(LockNameFault fault, int error)
{
    switch (fault) {
    case LockNameFault::None: return {};
    case LockNameFault::Folder: return GetResStringStd(21140);
    case LockNameFault::Link: return GetResStringStd(21141);
    case LockNameFault::NotPlainFile: return GetResStringStd(21142);
    case LockNameFault::MoreNames: return GetResStringStd(21143);
    case LockNameFault::CannotOpen: break;
    }
    if (error == ETIMEDOUT || error == ECANCELED || error == EINPROGRESS) {
        // The file given up on last on this thread, as the user knows it.
        std::string file = tGivenUpPath;
        if (file.size() > 2 && file.compare(file.size() - 2, 2, "/.") == 0) file.resize(file.size() - 2);
        if (error == EINPROGRESS) return FormatWithArg(GetResString(kMsgNotKnownYet), file.c_str());
        if (error == ECANCELED) return FormatWithArg(GetResString(kMsgWaitStopped), file.c_str());
        if (file.empty()) return GetResStringStd(kMsgFolderDoesNotAnswer);
        return FormatWithArg(GetResString(kMsgFolderOfFileDoesNotAnswer), file.c_str());
    }
    return FormatWithArg(GetResString(21144), std::strerror(error ? error : EIO));
}

std::string ReadFaultText(int error)
{
    return LockNameFaultText(error == EISDIR   ? LockNameFault::Folder
                             : error == EINVAL ? LockNameFault::NotPlainFile
                                               : LockNameFault::CannotOpen,
                             error);
}

std::string WriteFaultText(int error)
{
    if (error == 0) return {};
    if (error == EISDIR || error == EINVAL || error == ETIMEDOUT || error == ECANCELED || error == EINPROGRESS)
        return ReadFaultText(error);
    return FormatWithArg(GetResString(21148), std::strerror(error));
}

std::string WithWriteFault(const std::string& message, int error)
{
    const std::string why = WriteFaultText(error);
    if (why.empty()) return message;
    // Whether a write that was being put in place as its folder stopped answering was written is
    // not known: a message saying it could not be written would tell as certain what is not.
    if (error == EINPROGRESS) return why;
    // The older messages end without a stop ("Cannot write data"): the reason is a sentence of its own.
    const bool ended = !message.empty() && std::strchr(".!?:", message.back()) != nullptr;
    return message + (ended || message.empty() ? "" : ".") + (message.empty() ? "" : " ") + why;
}

namespace {
thread_local int gLastWriteFault = 0;
}

int LastWriteFault() { return gLastWriteFault; }

void NoteWriteFault(int error) { gLastWriteFault = error; }

// ---------------------------------------------------------------- FileHold

namespace {
// Whether the name still leads to the open file: a plain look at both, for a helper.
bool SameInodeNow(int fd, const std::string& path)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}
}  // namespace

int FileHold::Fd() const
{
    return held_ ? held_->fd : -1;
}

FileHold::State FileHold::Hold(const std::string& path, int waitMs)
{
    Release();
    path_ = path;
    error_ = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs > 0 ? waitMs : 0);
    for (;;) {
        // Opened and locked within a look's bound: a folder that does not answer fails the hold.
        // The file may have been replaced between the open and the lock: then the name leads to
        // another file, which is the one to hold (ESTALE: asked again at once).
        const int fd = OpenWithin(path, [path] {
            const int opened = OpenPlainFile(path, O_RDWR, 0, false);
            if (opened < 0) return -1;
            int e = 0;
            const LockWait got = LockWithin(opened, 0, e);
            if (got == LockWait::Held && !SameInodeNow(opened, path)) e = ESTALE;
            else if (got == LockWait::Held) return opened;
            ::close(opened);
            errno = e ? e : EWOULDBLOCK;
            return -1;
        }, error_);
        if (fd >= 0) {
            held_ = std::make_shared<SharedDescriptor>();
            held_->fd = fd;
            return Held;
        }
        if (error_ == ESTALE) continue;
        if (error_ == ENOENT) return Missing;
        if (error_ != EWOULDBLOCK) return Failed;
        if (std::chrono::steady_clock::now() >= deadline) return Busy;
        // Holders keep the lock only for the moment of a change.
        ::usleep(10000);
    }
}

FileHold::State FileHold::HoldCreating(const std::string& path, int waitMs, bool& created)
{
    auto made = std::make_shared<bool>(false);
    const int error = ChangeWithin(path, [path, made](const std::atomic<bool>&) {
        const std::string target = ResolveWriteTarget(path);
        const int fd = ::open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return errno == EEXIST ? 0 : errno;
        Answered();
        ::close(fd);
        *made = true;
        return 0;
    }, RequestWaitMs());
    created = error == 0 && *made;
    if (error != 0) {
        Release();
        path_ = path;
        error_ = error;
        return Failed;
    }
    return Hold(path, waitMs);
}

void FileHold::RemoveHeld()
{
    if (held_) {
        ChangeWithin(path_, [held = held_, path = path_](const std::atomic<bool>&) {
            if (SameInodeNow(held->fd, path)) ::unlink(ResolveWriteTarget(path).c_str());
            return 0;
        }, RequestWaitMs());
    }
    Release();
}

bool FileHold::Current() const
{
    return held_ && ChangeWithin(path_, [held = held_, path = path_](const std::atomic<bool>&) {
        return SameInodeNow(held->fd, path) ? 0 : ESTALE;
    }, RequestWaitMs()) == 0;
}

bool FileHold::Read(std::string& content) const
{
    content.clear();
    if (!held_) {
        errno = EBADF;
        return false;
    }
    // Read on a helper within a look's bound, as a whole read is.
    auto got = std::make_shared<std::string>();
    const int error = ChangeWithin(path_, [held = held_, got](const std::atomic<bool>&) {
        char buf[65536];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(held->fd, buf, sizeof buf, at);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno ? errno : EIO;
            if (n == 0) return 0;
            Answered();
            got->append(buf, static_cast<std::size_t>(n));
            at += n;
        }
    }, RequestWaitMs());
    if (error != 0) {
        errno = error;
        return false;
    }
    content = std::move(*got);
    return true;
}

FileResult FileHold::Replace(std::string_view content, ReplaceOptions options)
{
    if (!held_) return {FileStep::Open, EBADF};
    // Written on a helper within a rewrite's bound, as ReplaceFile writes: a library on a folder
    // that stops answering holds only the helper, and a change given up on never takes the name.
    struct Job {
        std::string content;
        ReplaceOptions options;
        struct timespec times[2] {};
        FileResult result;
        std::shared_ptr<SharedDescriptor> next = std::make_shared<SharedDescriptor>();  // the new file, held
    };
    auto job = std::make_shared<Job>();
    job->content.assign(content.data(), content.size());
    job->options = std::move(options);
    if (job->options.times) {
        job->times[0] = job->options.times[0];
        job->times[1] = job->options.times[1];
        job->options.times = job->times;
    }
    const int error = ChangeWithin(path_, [path = path_, job](const std::atomic<bool>& givenUp) {
        AtomicFile file(path, job->options);
        if (!file.Open() || !file.Write(job->content) || !file.Finish()) {
            job->result = file.Result();
            return 0;
        }
        // The new file is locked before it takes the name, so the hold passes to it without a gap.
        job->next->fd = ::open(file.TempPath().c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (job->next->fd < 0) {
            job->result = {FileStep::Open, errno};
            return 0;
        }
        if (givenUp) return ETIMEDOUT;
        int lockError = 0;
        if (LockWithin(job->next->fd, 0, lockError) != LockWait::Held || !file.Commit()) {
            job->result = file.Result() ? FileResult{FileStep::Open, errno ? errno : EIO} : file.Result();
            ::close(job->next->fd);
            job->next->fd = -1;
        }
        return 0;
    }, RequestWaitMs());
    if (error != 0) {
        NoteWriteFault(error);
        return {FileStep::Open, error};
    }
    NoteWriteFault(job->result.error);
    if (!job->result) return job->result;
    LetGo(path_, std::move(held_));
    held_ = std::move(job->next);
    return {};
}

void FileHold::Release()
{
    // Closing lets the lock go; it waits on the folder.
    LetGo(path_, std::move(held_));
    held_.reset();
}

namespace {
int gChangeWaitMs = FileHold::kChangeWaitMs;
}

int FileHold::ChangeWaitMs() { return gChangeWaitMs; }

void FileHold::SetChangeWaitMs(int ms) { gChangeWaitMs = ms < 0 ? FileHold::kChangeWaitMs : ms; }

SharedRead ReadShared(const std::string& path, std::string& content)
{
    content.clear();
    SharedRead r;
    FileHold hold;
    switch (hold.Hold(path, FileHold::ChangeWaitMs())) {
    case FileHold::Missing: return r;
    case FileHold::Held:
        r.exists = true;
        r.read = hold.Read(content);
        if (!r.read) r.error = errno ? errno : EIO;
        return r;
    case FileHold::Busy: r.inUse = true; break;
    case FileHold::Failed: break;
    }
    r.read = ReadWholeFile(path, content, &r.exists);
    if (!r.read && r.exists) r.error = errno ? errno : EIO;
    return r;
}

HeldAsListed HoldAsListed(FileHold& hold, const std::string& path, std::string_view listed, bool listedExists,
                          std::string& now)
{
    now.clear();
    switch (hold.Hold(path, FileHold::ChangeWaitMs())) {
    case FileHold::Busy: return HeldAsListed::Busy;
    case FileHold::Missing: return listedExists ? HeldAsListed::Changed : HeldAsListed::Same;
    case FileHold::Failed: {
        // A folder that does not answer is said as such: nothing is known of the file's bytes.
        if (IsGivenUp(hold.Error())) {
            errno = hold.Error();
            return HeldAsListed::NotAnswering;
        }
        // A file this user may only read, or one of another kind now: whether it is still what
        // was listed decides between "changed" and "cannot write".
        std::string content;
        bool exists = false;
        const bool read = ReadWholeFile(path, content, &exists);
        if (!read && IsGivenUp(errno)) return HeldAsListed::NotAnswering;  // errno tells which
        return read && exists == listedExists && content == listed ? HeldAsListed::Failed : HeldAsListed::Changed;
    }
    case FileHold::Held: break;
    }
    if (listedExists && hold.Read(now) && now == listed) return HeldAsListed::Same;
    const int readError = errno;
    if (listedExists && IsGivenUp(readError)) {
        hold.Release();
        now.clear();
        errno = readError;
        return HeldAsListed::NotAnswering;
    }
    hold.Release();
    now.clear();
    return HeldAsListed::Changed;
}

std::set<std::string> MountPoints()
{
    std::set<std::string> points;
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        // "id parent major:minor root mount-point ...", octal escapes for spaces and the like.
        std::size_t at = 0;
        for (int field = 0; field < 4 && at != std::string::npos; ++field) at = line.find(' ', at + 1);
        if (at == std::string::npos) continue;
        const std::size_t end = line.find(' ', at + 1);
        std::string raw = line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1), point;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 3 < raw.size()) {
                point += static_cast<char>(std::stoi(raw.substr(i + 1, 3), nullptr, 8));
                i += 3;
            } else {
                point += raw[i];
            }
        }
        points.insert(point);
    }
    return points;
}

}  // namespace vyn
