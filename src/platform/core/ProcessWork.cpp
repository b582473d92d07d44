#include "platform/core/ProcessWork.h"

#include <dirent.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vyn {

namespace process_work {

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
    if (pid <= 0) return work;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (!dir) return work;
    // The thread that looks runs as it looks: it is no work of the party's.
    const std::string self = pid == ::getpid() ? std::to_string(::gettid()) : std::string();
    while (const dirent* e = ::readdir(dir)) {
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
        for (int i = 0; i < 10 && fields >> skip; ++i) {}  // ppid .. cmajflt
        unsigned long long user = 0, system = 0;
        if (!(fields >> user >> system)) continue;
        work.known = true;
        work.running = work.running || state == "R" || state == "D";
        work.ticks += user + system;
    }
    ::closedir(dir);
    return work;
}

pid_t PeerProcess(int fd)
{
    ucred cred{};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return 0;
    return cred.pid > 0 ? cred.pid : 0;
}

bool MayBeSlow(const TWork& before, const TWork& after, bool unseenIsSlow)
{
    if (!before.known || !after.known) return unseenIsSlow;
    return after.running || after.ticks > before.ticks;
}

}  // namespace vyn
