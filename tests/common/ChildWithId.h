#pragma once
// A running process of the test's own with an id in a range the test names, as another
// program's might be (a lock naming a program with a three-digit id, say). A process of some
// other program found with such an id may end while the test relies on it, on a busy machine
// within moments; this one runs, paused, until the object goes.
//
// The system is asked for the id: the last id it gave out is set to the one before, and the
// next child made takes it. Another program starting at that moment may take it first; then
// the next free id is tried. Where the test may not set that (not root, or the system's
// settings are read-only here), no child is made and Why() says so, for the test to skip.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace vyn::test {

class ChildWithId {
public:
    ChildWithId(pid_t low, pid_t high)
    {
        int tries = 0;
        for (pid_t want = low; want <= high && tries < 20; ++want) {
            if (::kill(want, 0) == 0 || errno == EPERM) continue;  // somebody's
            ++tries;
            const int last = ::open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
            if (last < 0) {
                why_ = std::string("the next process id cannot be chosen: ") + std::strerror(errno);
                return;
            }
            const std::string before = std::to_string(want - 1);
            const bool set = ::write(last, before.data(), before.size()) == static_cast<ssize_t>(before.size());
            const int error = errno;
            ::close(last);
            if (!set) {
                why_ = std::string("the next process id cannot be chosen: ") + std::strerror(error);
                return;
            }
            const pid_t child = ::fork();
            if (child == 0) {
                if (::getpid() == want)
                    for (;;) ::pause();
                ::_exit(0);
            }
            if (child == want) {
                pid_ = child;
                return;
            }
            if (child > 0) ::waitpid(child, nullptr, 0);
        }
        why_ = "no free process id between " + std::to_string(low) + " and " + std::to_string(high) + " could be had";
    }
    ~ChildWithId()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ChildWithId(const ChildWithId&) = delete;
    ChildWithId& operator=(const ChildWithId&) = delete;

    pid_t Pid() const { return pid_; }  // 0: none could be made
    const std::string& Why() const { return why_; }

private:
    pid_t pid_ = 0;
    std::string why_;
};

}  // namespace vyn::test
