#pragma once
// A session bus daemon of the test's own, as the desktop runs it, in a process group of its own
// so that the test may stop it (HeldStill.h); its address is empty when none came up within
// the wait.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "HeldStill.h"

namespace vyn::test {

class SessionBusDaemon {
public:
    explicit SessionBusDaemon(int addressWaitMs = 20000)
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            GroupOfItsOwn();
            ::dup2(out[1], 1);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        char c;
        pollfd p{out[0], POLLIN, 0};
        while (::poll(&p, 1, addressWaitMs) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
        ::close(out[0]);
    }
    ~SessionBusDaemon()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGCONT);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    SessionBusDaemon(const SessionBusDaemon&) = delete;
    SessionBusDaemon& operator=(const SessionBusDaemon&) = delete;

    pid_t Pid() const { return pid_; }
    const std::string& Address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

}  // namespace vyn::test
