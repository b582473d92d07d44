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
// descriptor opened before a stall waits as it would on the network. Unmounted and its
// connection closed at the end, which fails every request still waiting. Only where the test may
// mount one (root and /dev/fuse); Why() says what stood in the way.
#include <linux/fuse.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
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
        const std::string options = "fd=" + std::to_string(fd_) + ",rootmode=40000,user_id=0,group_id=0";
        if (::mount("stalling", folder.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            why_ = std::string("no file system can be mounted here: ") + std::strerror(errno);
            ::close(fd_);
            fd_ = -1;
            return;
        }
        daemon_ = std::thread([this] { Serve(); });
    }
    ~StallingFolder()
    {
        if (fd_ < 0) return;
        ended_ = true;
        daemon_.join();
        ::umount2(folder_.c_str(), MNT_DETACH);
        ::close(fd_);  // fails every request still waiting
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

private:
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

    std::string folder_, why_;
    std::atomic<Answers> answers_;
    std::atomic<long long> delayMs_{0};
    int stallAt_ = -1;
    int fd_ = -1;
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
