/*
 * Judges another process's activity from /proc. WorkOf reads each thread's state and processor
 * ticks from its stat file. ProcessesBehind names a socket's peer and every process holding the
 * listening socket, matching the socket's inode from /proc/net/unix against the links in each
 * /proc/<pid>/fd. MayBeSlow compares two WorkOf samples taken some time apart.
 */
#include "platform/core/ProcessWork.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/un.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace vyn {

namespace process_work {

// A file that cannot be opened gives an empty string, which every caller treats as nothing found.
std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace process_work

TWork WorkOf(pid_t pid)
{
    TWork work;
    // A pid of zero or below, or a process gone or hidden, gives a result that is not known.
    if (pid <= 0) return work;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (!dir) return work;
    // The thread that looks runs as it looks: it is no work of the party's.
    const std::string self = pid == ::getpid() ? std::to_string(::gettid()) : std::string();
    while (const dirent* e = ::readdir(dir)) {
        // Skips ".", ".." and, in this process, the looking thread; self is empty otherwise and
        // matches no name.
        if (e->d_name[0] < '0' || e->d_name[0] > '9' || e->d_name == self) continue;
        // "pid (name) state ppid ... utime stime ...": the name may hold anything, so the fields
        // are counted from the last parenthesis.
        const std::string stat = process_work::Contents(tasks + "/" + e->d_name + "/stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos || close + 2 >= stat.size()) continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        fields >> state;
        std::string skip;
        // State is field 3; skipping fields 4 to 13 leaves utime and stime, fields 14 and 15,
        // next.
        for (int i = 0; i < 10 && fields >> skip; ++i) {}  // ppid .. cmajflt
        unsigned long long user = 0, system = 0;
        // A thread that ended mid-read, or a short line, is left out and does not make the result
        // known.
        if (!(fields >> user >> system)) continue;
        work.known = true;
        // R (running or runnable) and D (uninterruptible wait, often the disk) count as at work;
        // sleeping or stopped threads do not.
        work.running = work.running || state == "R" || state == "D";
        work.ticks += user + system;
    }
    ::closedir(dir);
    return work;
}

TWork WorkOf(const std::vector<pid_t>& pids)
{
    TWork all;
    for (const pid_t pid : pids) {
        const TWork one = WorkOf(pid);
        // Processes that cannot be looked at add nothing. Example: pids {10, 20}, where 10 is
        // unreadable and 20 has 7 ticks, give known, 7 ticks.
        if (!one.known) continue;
        all.known = true;
        all.running = all.running || one.running;
        all.ticks += one.ticks;
    }
    return all;
}

pid_t PeerProcess(int fd)
{
    ucred cred{};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return 0;
    // A peer pid of zero is taken as none.
    return cred.pid > 0 ? cred.pid : 0;
}

std::vector<pid_t> ProcessesBehind(int fd)
{
    std::vector<pid_t> found;
    if (const pid_t peer = PeerProcess(fd); peer > 0) found.push_back(peer);
    // The listening socket's name, as the system lists it: a path, or "@" and an abstract name.
    sockaddr_un at{};
    socklen_t length = sizeof at;
    // For a connected local socket, the peer's name is the address the listener bound. A length
    // with no path bytes means an unnamed socket.
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&at), &length) != 0 || at.sun_family != AF_UNIX ||
        length <= offsetof(sockaddr_un, sun_path))
        return found;
    std::string name(at.sun_path, length - offsetof(sockaddr_un, sun_path));
    // An abstract name begins with a NUL, which /proc/net/unix shows as '@'. A path name ends at
    // its first NUL.
    if (name[0] == '\0') name[0] = '@';
    else name = name.substr(0, name.find('\0'));
    if (name.empty()) return found;
    // "Num RefCount Protocol Flags Type St Inode Path": listening ones have the flag 00010000.
    std::vector<std::string> inodes;
    std::istringstream table(process_work::Contents("/proc/net/unix"));
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string num, refs, protocol, flags, type, state, inode, path;
        if (!(fields >> num >> refs >> protocol >> flags >> type >> state >> inode >> path)) continue;
        // Each match becomes "socket:[inode]", the form a descriptor link in /proc/<pid>/fd takes.
        if (path == name && flags == "00010000") inodes.push_back("socket:[" + inode + "]");
    }
    if (inodes.empty()) return found;
    DIR* processes = ::opendir("/proc");
    if (!processes) return found;
    const pid_t self = ::getpid();
    while (const dirent* p = ::readdir(processes)) {
        if (p->d_name[0] < '0' || p->d_name[0] > '9') continue;
        const pid_t pid = static_cast<pid_t>(std::strtol(p->d_name, nullptr, 10));
        // The peer is already in found, so a process is never listed twice.
        if (pid == self || std::find(found.begin(), found.end(), pid) != found.end()) continue;
        const std::string fds = std::string("/proc/") + p->d_name + "/fd";
        DIR* dir = ::opendir(fds.c_str());
        if (!dir) continue;  // another user's, or gone
        bool holds = false;
        while (const dirent* e = ::readdir(dir)) {
            char link[64];
            // Links longer than 63 bytes are cut off and match no socket; "." and ".." are not
            // links and give n <= 0.
            const ssize_t n = ::readlinkat(::dirfd(dir), e->d_name, link, sizeof link - 1);
            if (n <= 0) continue;
            if (std::find(inodes.begin(), inodes.end(), std::string_view(link, static_cast<std::size_t>(n))) != inodes.end()) {
                holds = true;
                break;
            }
        }
        ::closedir(dir);
        if (holds) found.push_back(pid);
    }
    ::closedir(processes);
    return found;
}

bool MayBeSlow(const TWork& before, const TWork& after, bool unseenIsSlow)
{
    if (!before.known || !after.known) return unseenIsSlow;
    // Example: before 100 ticks and after 100, nothing running, gives false (stuck); after 103
    // gives true.
    return after.running || after.ticks > before.ticks;
}

}  // namespace vyn
