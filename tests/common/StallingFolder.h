#pragma once
// A file system of the test's own that answers like any folder until the test makes it stop, as
// a network folder that hangs while the program is at work in it: a daemon on a thread of the
// test keeps flat files in memory and answers the kernel's requests; Stall() makes it answer
// only the look-ups and opens (the files stay reachable, their content never comes) or nothing,
// Answer() makes it answer again. Every read and write goes to the daemon (no page cache), so a
// read by a descriptor opened before the stall waits as it would on the network. Unmounted and
// its connection closed at the end, which fails every request still waiting. Only where the test
// may mount one (root and /dev/fuse); Why() says what stood in the way.
#include <linux/fuse.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vyn::test {

class StallingFolder {
public:
    enum class Answers { Everything, LooksAndOpens, Nothing };

    // answers: what it answers from the mount on (Nothing: a folder that hangs from the start).
    explicit StallingFolder(const std::string& folder, Answers answers = Answers::Everything)
        : folder_(folder), answers_(answers)
    {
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

    void Put(const std::string& name, const std::string& content)
    {
        std::lock_guard<std::mutex> guard(m_);
        files_[name] = content;
    }
    // The content of a file as the daemon holds it; "(none)" when there is no such file.
    std::string Content(const std::string& name)
    {
        std::lock_guard<std::mutex> guard(m_);
        const auto at = files_.find(name);
        return at == files_.end() ? std::string("(none)") : at->second;
    }
    void Stall(Answers answers = Answers::Nothing) { answers_ = answers; }
    // Answers again, the requests that waited included.
    void Answer()
    {
        std::lock_guard<std::mutex> guard(m_);
        answers_ = Answers::Everything;
        for (const std::vector<char>& request : waiting_) Handle(request.data());
        waiting_.clear();
    }

private:
    void Serve()
    {
        std::vector<char> buffer(FUSE_MIN_READ_BUFFER + (1 << 20));
        while (!ended_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            if (n < static_cast<ssize_t>(sizeof(fuse_in_header))) continue;
            std::lock_guard<std::mutex> guard(m_);
            const auto* in = reinterpret_cast<const fuse_in_header*>(buffer.data());
            const bool looks = in->opcode == FUSE_LOOKUP || in->opcode == FUSE_GETATTR || in->opcode == FUSE_OPEN ||
                               in->opcode == FUSE_INIT || in->opcode == FUSE_FORGET || in->opcode == FUSE_BATCH_FORGET;
            if (answers_ == Answers::Nothing || (answers_ == Answers::LooksAndOpens && !looks)) {
                if (in->opcode != FUSE_INTERRUPT) waiting_.emplace_back(buffer.data(), buffer.data() + n);
                continue;
            }
            Handle(buffer.data());
        }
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

    // Node 1 is the folder; node 2 + i the i-th name ever made.
    fuse_attr Attr(uint64_t node)
    {
        fuse_attr a{};
        a.ino = node;
        a.nlink = 1;
        a.blksize = 4096;
        if (node == FUSE_ROOT_ID) {
            a.mode = S_IFDIR | 0755;
            a.nlink = 2;
        } else {
            a.mode = S_IFREG | 0644;
            a.size = files_[names_[node - 2]].size();
            a.blocks = (a.size + 511) / 512;
        }
        return a;
    }
    uint64_t NodeOf(const std::string& name)
    {
        for (std::size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == name) return i + 2;
        names_.push_back(name);
        return names_.size() + 1;
    }
    fuse_entry_out Entry(uint64_t node)
    {
        fuse_entry_out e{};
        e.nodeid = node;
        e.attr = Attr(node);
        return e;
    }
    std::string& FileOf(uint64_t node) { return files_[names_[node - 2]]; }

    void Handle(const char* request)
    {
        const auto* in = reinterpret_cast<const fuse_in_header*>(request);
        const char* arg = request + sizeof *in;
        switch (in->opcode) {
        case FUSE_INIT: {
            const auto* init = reinterpret_cast<const fuse_init_in*>(arg);
            fuse_init_out out{};
            out.major = FUSE_KERNEL_VERSION;
            out.minor = init->minor < FUSE_KERNEL_MINOR_VERSION ? init->minor : FUSE_KERNEL_MINOR_VERSION;
            out.max_readahead = init->max_readahead;
            out.max_write = 1 << 20;
            out.max_pages = 256;
            out.flags = FUSE_MAX_PAGES;
            return Reply(in, 0, &out, sizeof out);
        }
        case FUSE_LOOKUP: {
            const std::string name(arg);
            if (in->nodeid != FUSE_ROOT_ID || !files_.count(name)) return Reply(in, ENOENT);
            const fuse_entry_out e = Entry(NodeOf(name));
            return Reply(in, 0, &e, sizeof e);
        }
        case FUSE_CREATE: {
            const std::string name(arg + sizeof(fuse_create_in));
            files_.emplace(name, std::string());
            struct {
                fuse_entry_out e;
                fuse_open_out o;
            } out{Entry(NodeOf(name)), {}};
            out.o.open_flags = FOPEN_DIRECT_IO;
            return Reply(in, 0, &out, sizeof out);
        }
        case FUSE_GETATTR:
        case FUSE_SETATTR: {
            if (in->opcode == FUSE_SETATTR) {
                const auto* set = reinterpret_cast<const fuse_setattr_in*>(arg);
                if ((set->valid & FATTR_SIZE) && in->nodeid != FUSE_ROOT_ID) FileOf(in->nodeid).resize(set->size);
            }
            fuse_attr_out out{};
            out.attr = Attr(in->nodeid);
            return Reply(in, 0, &out, sizeof out);
        }
        case FUSE_OPEN: {
            fuse_open_out out{};
            out.open_flags = FOPEN_DIRECT_IO;
            if (const auto* open = reinterpret_cast<const fuse_open_in*>(arg); open->flags & O_TRUNC)
                FileOf(in->nodeid).clear();
            return Reply(in, 0, &out, sizeof out);
        }
        case FUSE_READ: {
            const auto* read = reinterpret_cast<const fuse_read_in*>(arg);
            const std::string& content = FileOf(in->nodeid);
            const std::size_t at = read->offset < content.size() ? read->offset : content.size();
            const std::size_t n = std::min<std::size_t>(read->size, content.size() - at);
            return Reply(in, 0, content.data() + at, n);
        }
        case FUSE_WRITE: {
            const auto* write = reinterpret_cast<const fuse_write_in*>(arg);
            std::string& content = FileOf(in->nodeid);
            if (content.size() < write->offset + write->size) content.resize(write->offset + write->size);
            content.replace(write->offset, write->size, arg + sizeof *write, write->size);
            fuse_write_out out{};
            out.size = write->size;
            return Reply(in, 0, &out, sizeof out);
        }
        case FUSE_STATFS: {
            fuse_statfs_out out{};
            out.st.namelen = 255;
            out.st.bsize = 4096;
            return Reply(in, 0, &out, sizeof out);
        }
        case FUSE_OPENDIR:
        case FUSE_FSYNC:
        case FUSE_FLUSH:
        case FUSE_RELEASE:
        case FUSE_RELEASEDIR: return Reply(in, 0);
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
        case FUSE_INTERRUPT: return;
        default: return Reply(in, ENOSYS);
        }
    }

    std::string folder_, why_;
    std::atomic<Answers> answers_;
    int fd_ = -1;
    std::thread daemon_;
    std::atomic<bool> ended_{false};
    std::mutex m_;
    std::map<std::string, std::string> files_;
    std::vector<std::string> names_;
    std::vector<std::vector<char>> waiting_;
};

}  // namespace vyn::test
