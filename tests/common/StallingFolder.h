#pragma once
// A file system of the test's own that answers like any folder until the test makes it slow or
// stop, as a network folder over a slow line or one that hangs while the program is at work in
// it: a daemon on a thread of the test keeps files and subfolders in memory and answers the
// kernel's requests (look-ups, create, open, read, write, truncate, fsync, list, mkdir, rmdir,
// unlink, rename with its flags, hard links; locks stay with the kernel).
//   - SlowBy(d): every request is answered d after it came; requests in flight together are
//     answered together, each after its own d, as a server answers them in parallel.
//   - Stall(): it answers only the look-ups and opens (the files stay reachable, their content
//     never comes) or nothing; Answer() makes it answer again, the requests that waited first.
//   - StallAt(step): it answers as before until the first request of that step comes, then
//     stalls with that request held: a folder that hangs in the middle of a save.
// A request's effect is made when it is answered, as on a server. Every read and write goes to
// the daemon (no page cache, nothing kept by the kernel between requests), so a read by a
// descriptor opened before a stall waits as it would on the network. Only where the test may
// mount one (root and /dev/fuse); Why() says what stood in the way.
//
// Its end. A request the daemon has taken is waited for by the kernel whatever signal comes, so
// a thread of the test process blocked on the mount (a close whose flush is held, say) outlives
// the process's end: the daemon, a thread of the same process, is gone, the descriptor of the
// connection is never closed, and the process stays a zombie with its mount stalling every later
// look under /tmp. So the connection is aborted, which fails every waiting and later request, and
// the mount detached, before anything of the process can block on it at its end:
//   - by the object's destructor, first of all;
//   - by exit() (a test program returning from main, or ending on exit) with the folder alive;
//   - by a watcher process of the test process's own, for every other end (abort(), a fatal
//     signal, SIGKILL from a watchdog): it sees the process end and aborts and detaches what is
//     still mounted.
#include <linux/fuse.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vyn::test {

class StallingFolder {
public:
    enum class Answers { Everything, LooksAndOpens, Nothing };
    // The steps a write or a read of the program is made of, for StallAt() and Seen().
    enum class Step { Lookup, Create, Open, Read, Write, Truncate, Sync, Close, List, MakeFolder, Remove, Rename, Link };
    using Clock = std::chrono::steady_clock;

    // answers: what it answers from the mount on (Nothing: a folder that hangs from the start).
    explicit StallingFolder(const std::string& folder, Answers answers = Answers::Everything)
        : folder_(folder), answers_(answers)
    {
        nodes_[FUSE_ROOT_ID] = Node{true, 0755, 2, {}, Now()};
        fd_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fd_ < 0) {
            why_ = std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
            return;
        }
        point_ = Point(folder);  // before the mount: no look at it after
        const std::string options = "fd=" + std::to_string(fd_) + ",rootmode=40000,user_id=0,group_id=0";
        if (::mount("stalling", folder.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            why_ = std::string("no file system can be mounted here: ") + std::strerror(errno);
            ::close(fd_);
            fd_ = -1;
            return;
        }
        connection_ = Connection(point_);
        Ends().Watch(this);
        daemon_ = std::thread([this] { Serve(); });
    }
    ~StallingFolder()
    {
        if (fd_ < 0) return;
        Abort(connection_);  // a thread of the test blocked on the mount goes on at once
        ended_ = true;
        daemon_.join();
        Ends().Forget(this);  // before the mount goes, so that its number is never taken for another's
        ::umount2(folder_.c_str(), MNT_DETACH);
        ::close(fd_);
    }
    StallingFolder(const StallingFolder&) = delete;
    StallingFolder& operator=(const StallingFolder&) = delete;
    bool Works() const { return fd_ >= 0; }
    const std::string& Why() const { return why_; }
    const std::string& Path() const { return folder_; }

    // Puts a file at a path under the folder ("a/b.txt"), the subfolders made as needed.
    void Put(const std::string& path, const std::string& content)
    {
        std::lock_guard<std::mutex> guard(m_);
        uint64_t parent = FUSE_ROOT_ID;
        std::string rest = path;
        for (std::size_t slash; (slash = rest.find('/')) != std::string::npos; rest.erase(0, slash + 1)) {
            const std::string part = rest.substr(0, slash);
            if (part.empty()) continue;
            uint64_t sub = Child(parent, part);
            if (!sub) sub = Make(parent, part, true, 0755);
            parent = sub;
        }
        uint64_t node = Child(parent, rest);
        if (!node) node = Make(parent, rest, false, 0644);
        nodes_[node].content = content;
        nodes_[node].mtime = Now();
    }
    // The content of a file as the daemon holds it; "(none)" when there is no such file,
    // "(folder)" when it is a folder.
    std::string Content(const std::string& path)
    {
        std::lock_guard<std::mutex> guard(m_);
        const uint64_t node = Resolve(path);
        if (!node) return "(none)";
        return nodes_[node].folder ? std::string("(folder)") : nodes_[node].content;
    }
    // Every path under the folder, subfolders' contents included, sorted ("sub/" for a folder).
    std::vector<std::string> Names()
    {
        std::lock_guard<std::mutex> guard(m_);
        std::vector<std::string> names;
        List(FUSE_ROOT_ID, "", names);
        std::sort(names.begin(), names.end());
        return names;
    }

    // Every request from now on is answered this long after it came (zero: at once).
    void SlowBy(std::chrono::milliseconds delay) { delayMs_ = delay.count(); }
    void Stall(Answers answers = Answers::Nothing) { answers_ = answers; }
    // Answers as before until the first request of this step, then stalls with it held.
    void StallAt(Step step)
    {
        std::lock_guard<std::mutex> guard(m_);
        stallAt_ = static_cast<int>(step);
    }
    // Answers again, the requests that waited included (at once, however slow it is otherwise).
    void Answer()
    {
        std::lock_guard<std::mutex> guard(m_);
        answers_ = Answers::Everything;
        stallAt_ = -1;
        for (const std::vector<char>& request : waiting_) Handle(request.data());
        waiting_.clear();
    }
    // How many requests of this step came so far (answered or not).
    int Seen(Step step)
    {
        std::lock_guard<std::mutex> guard(m_);
        return seen_[static_cast<int>(step)];
    }
    // How many requests wait for Answer().
    std::size_t Held()
    {
        std::lock_guard<std::mutex> guard(m_);
        return waiting_.size();
    }

    // The kernel's number of the connection mounted last at a place (its device's minor), from
    // the mount table, which is read without a look at the mount; -1 when nothing is mounted there.
    // The place as the mount table writes it (Point()).
    static int Connection(const std::string& point)
    {
        int connection = -1;
        if (FILE* table = std::fopen("/proc/self/mountinfo", "re")) {
            char line[8192];
            unsigned major = 0, minor = 0;
            char at[4096];
            while (std::fgets(line, sizeof line, table))
                if (std::sscanf(line, "%*d %*d %u:%u %*s %4095s", &major, &minor, at) == 3 && point == at)
                    connection = static_cast<int>(minor);
            std::fclose(table);
        }
        return connection;
    }
    // A folder as the mount table writes it: its real path, blanks, tabs, line ends and
    // backslashes in octal.
    static std::string Point(const std::string& folder)
    {
        char real[PATH_MAX];
        std::string out;
        for (const char* c = ::realpath(folder.c_str(), real) ? real : folder.c_str(); *c; ++c) {
            if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\\') {
                char code[8];
                std::snprintf(code, sizeof code, "\\%03o", static_cast<unsigned char>(*c));
                out += code;
            } else
                out += *c;
        }
        return out;
    }
    // Fails every request of the connection, waiting or to come (also from a process that only
    // makes system calls: the watcher).
    static void Abort(int connection)
    {
        if (connection < 0) return;
        char path[64];
        std::snprintf(path, sizeof path, "/sys/fs/fuse/connections/%d/abort", connection);
        const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
        if (fd < 0) return;
        [[maybe_unused]] const ssize_t n = ::write(fd, "1", 1);
        ::close(fd);
    }

private:
    // The mounts of this process still standing, for its end: aborted and detached by exit(), and
    // by the watcher process when the process ends any other way. The watcher is a grandchild of
    // the process (so no wait of the test's for its children meets it) in a session of its own
    // (so a kill of the test's process group spares it); it learns each mount and its end through
    // a pipe, and acts on a mount only while the mount table still shows it at its place with its
    // number, so that a number given out again later is never aborted.
    class EndWatch {
    public:
        void Watch(StallingFolder* folder)
        {
            std::lock_guard<std::mutex> guard(m_);
            if (folder->connection_ < 0) return;
            if (!started_) Start();
            live_.insert(folder);
            Tell("+" + std::to_string(folder->connection_) + " " + folder->point_);
        }
        void Forget(StallingFolder* folder)
        {
            std::lock_guard<std::mutex> guard(m_);
            if (!live_.erase(folder)) return;
            Tell("-" + std::to_string(folder->connection_));
        }
        // exit(): nothing of the process may block on a mount from here on. (A child forked from
        // the test process and ending on exit() leaves its parent's mounts alone.)
        void AbortAll()
        {
            std::lock_guard<std::mutex> guard(m_);
            if (::getpid() != owner_) return;
            for (StallingFolder* folder : live_) {
                Abort(folder->connection_);
                ::umount2(folder->folder_.c_str(), MNT_DETACH);
            }
        }

    private:
        void Tell(const std::string& line)
        {
            if (tell_ < 0) return;
            const std::string whole = line + "\n";  // one write below PIPE_BUF: never torn
            [[maybe_unused]] const ssize_t n = ::write(tell_, whole.data(), whole.size());
        }
        void Start()
        {
            started_ = true;
            owner_ = ::getpid();
            std::atexit([] { Ends().AbortAll(); });
            int pipe[2];
            if (::pipe2(pipe, O_CLOEXEC) != 0) return;
            const pid_t self = ::getpid();
            const unsigned long long since = StartTime(self);
            const pid_t middle = ::fork();
            if (middle == 0) {
                if (::fork() == 0) Watcher(pipe[0], self, since);
                ::_exit(0);
            }
            ::close(pipe[0]);
            if (middle < 0) {
                ::close(pipe[1]);
                return;
            }
            ::waitpid(middle, nullptr, 0);
            tell_ = pipe[1];
        }

        // The watcher makes only system calls and uses no heap (it is forked from a process of
        // many threads), so it reads and parses into buffers of its own.
        static bool ReadSmall(const char* path, char* buffer, std::size_t size)
        {
            const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
            if (fd < 0) return false;
            const ssize_t n = ::read(fd, buffer, size - 1);
            ::close(fd);
            if (n <= 0) return false;
            buffer[n] = 0;
            return true;
        }
        // Field `number` (from 1) of /proc/PID/stat, past the name in parentheses; null if none.
        static const char* StatField(const char* stat, int number)
        {
            const char* field = std::strrchr(stat, ')');
            if (!field) return nullptr;
            ++field;  // at the blank before field 3
            for (int i = 3; field && i < number; ++i) field = std::strchr(field + 1, ' ');
            return field && field[0] == ' ' ? field + 1 : nullptr;
        }
        // The process's start time, which tells it from a later one given the same id; 0 when it
        // is gone.
        static unsigned long long StartTime(pid_t pid)
        {
            char path[64], stat[2048];
            std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
            if (!ReadSmall(path, stat, sizeof stat)) return 0;
            const char* field = StatField(stat, 22);
            return field ? std::strtoull(field, nullptr, 10) : 0;
        }
        // Whether the process is ending or gone: its main thread dead or exiting, a SIGKILL
        // pending, or its core being dumped (which waits for every thread, a blocked one too).
        static bool Ending(pid_t pid, unsigned long long since)
        {
            char path[64], text[4096];
            std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
            if (!ReadSmall(path, text, sizeof text)) return true;
            const char* state = StatField(text, 3);
            const char* flags = StatField(text, 9);
            const char* start = StatField(text, 22);
            if (!state || !flags || !start || std::strtoull(start, nullptr, 10) != since) return true;
            if (*state == 'Z' || *state == 'X' || *state == 'x') return true;
            constexpr unsigned long kExiting = 0x4;  // the kernel's PF_EXITING
            if (std::strtoul(flags, nullptr, 10) & kExiting) return true;
            std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
            if (!ReadSmall(path, text, sizeof text)) return true;
            if (std::strstr(text, "\nCoreDumping:\t1")) return true;
            for (const char* key : {"\nSigPnd:", "\nShdPnd:"})
                if (const char* at = std::strstr(text, key);
                    at && (std::strtoull(at + std::strlen(key), nullptr, 16) & (1ull << (SIGKILL - 1))))
                    return true;
            return false;
        }
        // Whether the mount table still shows this connection mounted at this place (escaped).
        static bool StillMounted(int connection, const char* point)
        {
            const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
            if (fd < 0) return false;
            char device[32], line[8192], chunk[4096];
            std::snprintf(device, sizeof device, " 0:%d ", connection);
            std::size_t used = 0;
            bool found = false;
            for (ssize_t n; !found && (n = ::read(fd, chunk, sizeof chunk)) > 0;)
                for (ssize_t i = 0; i < n && !found; ++i) {
                    if (chunk[i] != '\n') {
                        if (used + 1 < sizeof line) line[used++] = chunk[i];
                        continue;
                    }
                    line[used] = 0;
                    used = 0;
                    const char* dev = std::strstr(line, device);
                    const char* root = dev ? std::strchr(dev + std::strlen(device), ' ') : nullptr;
                    const std::size_t length = std::strlen(point);
                    found = root && std::strncmp(root + 1, point, length) == 0 && root[1 + length] == ' ';
                }
            ::close(fd);
            return found;
        }
        [[noreturn]] static void Watcher(int told, pid_t pid, unsigned long long since)
        {
            ::setsid();
            ::prctl(PR_SET_NAME, "mount-watch");
            [[maybe_unused]] const int home = ::chdir("/");
            ::dup2(told, 0);
            ::syscall(SYS_close_range, 1u, ~0u, 0u);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1);
            ::dup2(null, 2);
            struct Mount {
                int connection;
                char point[1024];  // escaped as in the mount table
            };
            static Mount mounts[64];
            int count = 0;
            static char pending[8192];
            std::size_t used = 0;
            // Takes what the process told so far: "+N point" a mount, "-N" its end.
            const auto take = [&](int wait) {
                pollfd p{0, POLLIN, 0};
                while (::poll(&p, 1, wait) > 0) {
                    wait = 0;
                    const ssize_t n = ::read(0, pending + used, sizeof pending - used - 1);
                    if (n <= 0) return false;  // no end of the pipe left: the process is gone
                    used += static_cast<std::size_t>(n);
                    for (char* end; (end = static_cast<char*>(std::memchr(pending, '\n', used)));) {
                        *end = 0;
                        const int connection = std::atoi(pending + 1);
                        if (pending[0] == '-') {
                            for (int i = 0; i < count; ++i)
                                if (mounts[i].connection == connection) mounts[i--] = mounts[--count];
                        } else if (const char* point = std::strchr(pending, ' '); point && count < 64) {
                            mounts[count].connection = connection;
                            std::snprintf(mounts[count].point, sizeof mounts[count].point, "%s", point + 1);
                            ++count;
                        }
                        const std::size_t line = static_cast<std::size_t>(end - pending) + 1;
                        std::memmove(pending, pending + line, used - line);
                        used -= line;
                    }
                }
                return true;
            };
            while (take(50) && !Ending(pid, since)) {
            }
            take(0);  // what was told just before the end
            for (int i = 0; i < count; ++i) {
                if (!StillMounted(mounts[i].connection, mounts[i].point)) continue;
                Abort(mounts[i].connection);
                char path[1024];  // the mount table's escapes undone
                std::size_t length = 0;
                for (const char* c = mounts[i].point; *c && length + 1 < sizeof path; ++c) {
                    if (c[0] == '\\' && c[1] && c[2] && c[3]) {
                        path[length++] = static_cast<char>((c[1] - '0') * 64 + (c[2] - '0') * 8 + (c[3] - '0'));
                        c += 3;
                    } else
                        path[length++] = *c;
                }
                path[length] = 0;
                ::umount2(path, MNT_DETACH);
            }
            ::_exit(0);
        }

        std::mutex m_;
        bool started_ = false;
        pid_t owner_ = 0;
        int tell_ = -1;
        std::set<StallingFolder*> live_;
    };
    static EndWatch& Ends()
    {
        static EndWatch* ends = new EndWatch;  // never destroyed: used up to the process's last moment
        return *ends;
    }

    struct Node {
        bool folder = false;
        uint32_t mode = 0644;  // permission bits; S_IFIFO and the like kept for a node made by mknod
        uint32_t links = 1;
        std::string content;
        timespec mtime{};
    };
    struct Due {
        Clock::time_point at;
        std::vector<char> request;
    };

    static timespec Now()
    {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return now;
    }

    static int StepOf(uint32_t opcode)
    {
        switch (opcode) {
        case FUSE_LOOKUP:
        case FUSE_GETATTR:
        case FUSE_ACCESS: return static_cast<int>(Step::Lookup);
        case FUSE_CREATE:
        case FUSE_MKNOD: return static_cast<int>(Step::Create);
        case FUSE_OPEN:
        case FUSE_OPENDIR: return static_cast<int>(Step::Open);
        case FUSE_READ: return static_cast<int>(Step::Read);
        case FUSE_WRITE: return static_cast<int>(Step::Write);
        case FUSE_SETATTR: return static_cast<int>(Step::Truncate);
        case FUSE_FSYNC:
        case FUSE_FSYNCDIR: return static_cast<int>(Step::Sync);
        case FUSE_FLUSH:
        case FUSE_RELEASE:
        case FUSE_RELEASEDIR: return static_cast<int>(Step::Close);
        case FUSE_READDIR: return static_cast<int>(Step::List);
        case FUSE_MKDIR: return static_cast<int>(Step::MakeFolder);
        case FUSE_UNLINK:
        case FUSE_RMDIR: return static_cast<int>(Step::Remove);
        case FUSE_RENAME:
        case FUSE_RENAME2: return static_cast<int>(Step::Rename);
        case FUSE_LINK: return static_cast<int>(Step::Link);
        default: return -1;
        }
    }
    static bool Unanswered(uint32_t opcode)
    {
        return opcode == FUSE_FORGET || opcode == FUSE_BATCH_FORGET || opcode == FUSE_INTERRUPT;
    }

    void Serve()
    {
        std::vector<char> buffer(FUSE_MIN_READ_BUFFER + (1 << 20));
        std::deque<Due> due;
        while (!ended_) {
            int wait = 20;
            if (!due.empty()) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(due.front().at - Clock::now()).count();
                wait = static_cast<int>(std::clamp<long long>(left, 0, 20));
            }
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, wait) > 0) {
                const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
                if (n < 0 && errno == ENODEV) return;  // aborted: nothing comes any more
                if (n >= static_cast<ssize_t>(sizeof(fuse_in_header))) {
                    const auto* in = reinterpret_cast<const fuse_in_header*>(buffer.data());
                    std::lock_guard<std::mutex> guard(m_);
                    if (const int step = StepOf(in->opcode); step >= 0) ++seen_[step];
                    const long long delay = delayMs_;
                    if (Unanswered(in->opcode)) {
                    } else if (delay > 0 && in->opcode != FUSE_INIT)
                        due.push_back({Clock::now() + std::chrono::milliseconds(delay),
                                       std::vector<char>(buffer.data(), buffer.data() + n)});
                    else
                        Take(buffer.data(), static_cast<std::size_t>(n));
                }
            }
            while (!due.empty() && due.front().at <= Clock::now()) {
                std::lock_guard<std::mutex> guard(m_);
                Take(due.front().request.data(), due.front().request.size());
                due.pop_front();
            }
        }
    }

    // Answers a request now, or holds it while the folder stalls (m_ held).
    void Take(const char* request, std::size_t size)
    {
        const auto* in = reinterpret_cast<const fuse_in_header*>(request);
        if (stallAt_ >= 0 && StepOf(in->opcode) == stallAt_) {
            answers_ = Answers::Nothing;
            stallAt_ = -1;
        }
        const bool looks = in->opcode == FUSE_LOOKUP || in->opcode == FUSE_GETATTR || in->opcode == FUSE_OPEN ||
                           in->opcode == FUSE_INIT;
        const Answers answers = answers_;
        if (answers == Answers::Nothing || (answers == Answers::LooksAndOpens && !looks)) {
            waiting_.emplace_back(request, request + size);
            return;
        }
        Handle(request);
    }

    void Reply(const fuse_in_header* in, int error, const void* data = nullptr, std::size_t size = 0)
    {
        fuse_out_header out{};
        out.unique = in->unique;
        out.error = -error;
        out.len = static_cast<uint32_t>(sizeof out + (error ? 0 : size));
        std::vector<char> whole(reinterpret_cast<const char*>(&out), reinterpret_cast<const char*>(&out) + sizeof out);
        if (!error && size) whole.insert(whole.end(), static_cast<const char*>(data), static_cast<const char*>(data) + size);
        [[maybe_unused]] const ssize_t n = ::write(fd_, whole.data(), whole.size());
    }

    uint64_t Child(uint64_t parent, const std::string& name)
    {
        const auto at = entries_.find({parent, name});
        return at == entries_.end() ? 0 : at->second;
    }
    uint64_t Make(uint64_t parent, const std::string& name, bool folder, uint32_t mode)
    {
        const uint64_t node = next_++;
        nodes_[node] = Node{folder, mode, folder ? 2u : 1u, {}, Now()};
        entries_[{parent, name}] = node;
        nodes_[parent].mtime = Now();
        return node;
    }
    uint64_t Resolve(const std::string& path)
    {
        uint64_t node = FUSE_ROOT_ID;
        std::string rest = path + "/";
        for (std::size_t slash; node && (slash = rest.find('/')) != std::string::npos; rest.erase(0, slash + 1))
            if (slash > 0) node = Child(node, rest.substr(0, slash));
        return node;
    }
    void List(uint64_t folder, const std::string& prefix, std::vector<std::string>& names)
    {
        for (const auto& [key, node] : entries_) {
            if (key.first != folder) continue;
            if (nodes_[node].folder) {
                names.push_back(prefix + key.second + "/");
                List(node, prefix + key.second + "/", names);
            } else
                names.push_back(prefix + key.second);
        }
    }
    bool Empty(uint64_t folder)
    {
        for (const auto& entry : entries_)
            if (entry.first.first == folder) return false;
        return true;
    }
    // Takes a name out of its folder; the node stays for descriptors still open on it.
    void Drop(uint64_t parent, const std::string& name)
    {
        const uint64_t node = Child(parent, name);
        if (!node) return;
        entries_.erase({parent, name});
        if (nodes_[node].links) --nodes_[node].links;
        nodes_[parent].mtime = Now();
    }

    fuse_attr Attr(uint64_t node)
    {
        const Node& n = nodes_[node];
        fuse_attr a{};
        a.ino = node;
        a.nlink = n.links;
        a.blksize = 4096;
        a.mode = n.folder ? (S_IFDIR | (n.mode & 07777)) : ((n.mode & S_IFMT) ? n.mode : (S_IFREG | (n.mode & 07777)));
        a.size = n.content.size();
        a.blocks = (a.size + 511) / 512;
        a.mtime = a.ctime = a.atime = static_cast<uint64_t>(n.mtime.tv_sec);
        a.mtimensec = a.ctimensec = a.atimensec = static_cast<uint32_t>(n.mtime.tv_nsec);
        return a;
    }
    void ReplyEntry(const fuse_in_header* in, uint64_t node)
    {
        fuse_entry_out e{};
        e.nodeid = node;
        e.attr = Attr(node);
        Reply(in, 0, &e, sizeof e);
    }

    void Handle(const char* request)
    {
        const auto* in = reinterpret_cast<const fuse_in_header*>(request);
        const char* arg = request + sizeof *in;
        if (in->opcode != FUSE_INIT && in->opcode != FUSE_DESTROY && !nodes_.count(in->nodeid)) return Reply(in, ENOENT);
        switch (in->opcode) {
        case FUSE_INIT: {
            const auto* init = reinterpret_cast<const fuse_init_in*>(arg);
            fuse_init_out out{};
            out.major = FUSE_KERNEL_VERSION;
            out.minor = init->minor < FUSE_KERNEL_MINOR_VERSION ? init->minor : FUSE_KERNEL_MINOR_VERSION;
            out.max_readahead = init->max_readahead;
            out.max_write = 1 << 20;
            out.max_pages = 256;
            out.flags = FUSE_MAX_PAGES | FUSE_PARALLEL_DIROPS;  // look-ups in one folder go out together
            return Reply(in, 0, &out, sizeof out);
        }
        case FUSE_LOOKUP: {
            const uint64_t node = Child(in->nodeid, arg);
            return node ? ReplyEntry(in, node) : Reply(in, ENOENT);
        }
        case FUSE_CREATE:
        case FUSE_MKNOD:
        case FUSE_MKDIR: {
            const auto* create = reinterpret_cast<const fuse_create_in*>(arg);
            const char* name = arg + (in->opcode == FUSE_CREATE  ? sizeof(fuse_create_in)
                                      : in->opcode == FUSE_MKNOD ? sizeof(fuse_mknod_in)
                                                                 : sizeof(fuse_mkdir_in));
            uint32_t mode = 0, umask = 0;
            if (in->opcode == FUSE_MKDIR) {
                mode = reinterpret_cast<const fuse_mkdir_in*>(arg)->mode;
                umask = reinterpret_cast<const fuse_mkdir_in*>(arg)->umask;
            } else if (in->opcode == FUSE_MKNOD) {
                mode = reinterpret_cast<const fuse_mknod_in*>(arg)->mode;
                umask = reinterpret_cast<const fuse_mknod_in*>(arg)->umask;
            } else {
                mode = create->mode;
                umask = create->umask;
            }
            if (!nodes_[in->nodeid].folder) return Reply(in, ENOTDIR);
            uint64_t node = Child(in->nodeid, name);
            if (node && (in->opcode != FUSE_CREATE || (create->flags & O_EXCL))) return Reply(in, EEXIST);
            if (node && nodes_[node].folder) return Reply(in, EISDIR);
            if (!node) {
                const uint32_t kept = (mode & S_IFMT) == S_IFREG ? 0u : (mode & S_IFMT);
                node = Make(in->nodeid, name, in->opcode == FUSE_MKDIR, kept | (mode & 07777 & ~umask));
            } else if (create->flags & O_TRUNC) {
                nodes_[node].content.clear();
                nodes_[node].mtime = Now();
            }
            if (in->opcode != FUSE_CREATE) return ReplyEntry(in, node);
            struct {
                fuse_entry_out e;
                fuse_open_out o;
            } out{{}, {}};
            out.e.nodeid = node;
            out.e.attr = Attr(node);
            out.o.open_flags = FOPEN_DIRECT_IO;
            return Reply(in, 0, &out, sizeof out);
        }
        case FUSE_GETATTR:
        case FUSE_SETATTR: {
            if (in->opcode == FUSE_SETATTR) {
                const auto* set = reinterpret_cast<const fuse_setattr_in*>(arg);
                Node& n = nodes_[in->nodeid];
                if (set->valid & FATTR_SIZE) {
                    if (n.folder) return Reply(in, EISDIR);
                    n.content.resize(set->size);
                    n.mtime = Now();
                }
                if (set->valid & FATTR_MODE) n.mode = (n.mode & S_IFMT) | (set->mode & 07777);
                if (set->valid & FATTR_MTIME_NOW) n.mtime = Now();
                else if (set->valid & FATTR_MTIME)
                    n.mtime = timespec{static_cast<time_t>(set->mtime), static_cast<long>(set->mtimensec)};
            }
            fuse_attr_out out{};
            out.attr = Attr(in->nodeid);
            return Reply(in, 0, &out, sizeof out);
        }
        case FUSE_OPEN:
        case FUSE_OPENDIR: {
            Node& n = nodes_[in->nodeid];
            if ((in->opcode == FUSE_OPENDIR) != n.folder) return Reply(in, n.folder ? EISDIR : ENOTDIR);
            fuse_open_out out{};
            out.open_flags = FOPEN_DIRECT_IO;
            if (const auto* open = reinterpret_cast<const fuse_open_in*>(arg);
                in->opcode == FUSE_OPEN && (open->flags & O_TRUNC)) {
                n.content.clear();
                n.mtime = Now();
            }
            return Reply(in, 0, &out, sizeof out);
        }
        case FUSE_READ: {
            const auto* read = reinterpret_cast<const fuse_read_in*>(arg);
            const std::string& content = nodes_[in->nodeid].content;
            const std::size_t at = read->offset < content.size() ? read->offset : content.size();
            const std::size_t n = std::min<std::size_t>(read->size, content.size() - at);
            return Reply(in, 0, content.data() + at, n);
        }
        case FUSE_WRITE: {
            const auto* write = reinterpret_cast<const fuse_write_in*>(arg);
            Node& n = nodes_[in->nodeid];
            if (n.content.size() < write->offset + write->size) n.content.resize(write->offset + write->size);
            n.content.replace(write->offset, write->size, arg + sizeof *write, write->size);
            n.mtime = Now();
            fuse_write_out out{};
            out.size = write->size;
            return Reply(in, 0, &out, sizeof out);
        }
        case FUSE_READDIR: {
            const auto* read = reinterpret_cast<const fuse_read_in*>(arg);
            std::vector<std::pair<std::string, uint64_t>> all{{".", in->nodeid}, {"..", FUSE_ROOT_ID}};
            for (const auto& [key, node] : entries_)
                if (key.first == in->nodeid) all.emplace_back(key.second, node);
            std::vector<char> out;
            for (std::size_t i = read->offset; i < all.size(); ++i) {
                const std::string& name = all[i].first;
                const std::size_t size = FUSE_DIRENT_ALIGN(FUSE_NAME_OFFSET + name.size());
                if (out.size() + size > read->size) break;
                std::vector<char> record(size, 0);
                auto* d = reinterpret_cast<fuse_dirent*>(record.data());
                d->ino = all[i].second;
                d->off = i + 1;
                d->namelen = static_cast<uint32_t>(name.size());
                d->type = nodes_[all[i].second].folder ? DT_DIR : DT_REG;
                std::memcpy(record.data() + FUSE_NAME_OFFSET, name.data(), name.size());
                out.insert(out.end(), record.begin(), record.end());
            }
            return Reply(in, 0, out.data(), out.size());
        }
        case FUSE_UNLINK:
        case FUSE_RMDIR: {
            const uint64_t node = Child(in->nodeid, arg);
            if (!node) return Reply(in, ENOENT);
            if (in->opcode == FUSE_UNLINK && nodes_[node].folder) return Reply(in, EISDIR);
            if (in->opcode == FUSE_RMDIR && !nodes_[node].folder) return Reply(in, ENOTDIR);
            if (in->opcode == FUSE_RMDIR && !Empty(node)) return Reply(in, ENOTEMPTY);
            Drop(in->nodeid, arg);
            return Reply(in, 0);
        }
        case FUSE_RENAME:
        case FUSE_RENAME2: {
            const bool two = in->opcode == FUSE_RENAME2;
            const auto* rename2 = reinterpret_cast<const fuse_rename2_in*>(arg);
            const uint64_t to = rename2->newdir;
            const uint32_t flags = two ? rename2->flags : 0;
            const char* from = arg + (two ? sizeof(fuse_rename2_in) : sizeof(fuse_rename_in));
            const char* name = from + std::strlen(from) + 1;
            const uint64_t node = Child(in->nodeid, from);
            if (!node) return Reply(in, ENOENT);
            if (!nodes_.count(to) || !nodes_[to].folder) return Reply(in, ENOTDIR);
            const uint64_t there = Child(to, name);
            if (there == node) return Reply(in, 0);
            if ((flags & RENAME_NOREPLACE) && there) return Reply(in, EEXIST);
            if (flags & RENAME_EXCHANGE) {
                if (!there) return Reply(in, ENOENT);
                entries_[{in->nodeid, from}] = there;
                entries_[{to, name}] = node;
                return Reply(in, 0);
            }
            if (flags & ~static_cast<uint32_t>(RENAME_NOREPLACE)) return Reply(in, EINVAL);
            if (there && nodes_[there].folder != nodes_[node].folder)
                return Reply(in, nodes_[there].folder ? EISDIR : ENOTDIR);
            if (there && nodes_[there].folder && !Empty(there)) return Reply(in, ENOTEMPTY);
            if (there) Drop(to, name);
            entries_.erase({in->nodeid, from});
            entries_[{to, name}] = node;
            nodes_[in->nodeid].mtime = nodes_[to].mtime = Now();
            return Reply(in, 0);
        }
        case FUSE_LINK: {
            const uint64_t node = reinterpret_cast<const fuse_link_in*>(arg)->oldnodeid;
            const char* name = arg + sizeof(fuse_link_in);
            if (!nodes_.count(node)) return Reply(in, ENOENT);
            if (nodes_[node].folder) return Reply(in, EPERM);
            if (Child(in->nodeid, name)) return Reply(in, EEXIST);
            entries_[{in->nodeid, name}] = node;
            ++nodes_[node].links;
            return ReplyEntry(in, node);
        }
        case FUSE_STATFS: {
            fuse_statfs_out out{};
            out.st.namelen = 255;
            out.st.bsize = 4096;
            out.st.frsize = 4096;
            out.st.blocks = out.st.bfree = out.st.bavail = 1 << 20;
            out.st.files = out.st.ffree = 1 << 20;
            return Reply(in, 0, &out, sizeof out);
        }
        case FUSE_ACCESS:
        case FUSE_FSYNC:
        case FUSE_FSYNCDIR:
        case FUSE_FLUSH:
        case FUSE_RELEASE:
        case FUSE_RELEASEDIR:
        case FUSE_DESTROY: return Reply(in, 0);
        default: return Reply(in, ENOSYS);  // the kernel then does without (xattrs, O_TMPFILE, fallocate, …)
        }
    }

    std::string folder_, why_, point_;
    std::atomic<Answers> answers_;
    std::atomic<long long> delayMs_{0};
    int stallAt_ = -1;
    int fd_ = -1;
    int connection_ = -1;
    std::thread daemon_;
    std::atomic<bool> ended_{false};
    std::mutex m_;
    std::map<uint64_t, Node> nodes_;
    std::map<std::pair<uint64_t, std::string>, uint64_t> entries_;
    uint64_t next_ = FUSE_ROOT_ID + 1;
    int seen_[13] = {};
    std::vector<std::vector<char>> waiting_;
};

}  // namespace vyn::test
