#pragma once
// File modes bind only a user without root's powers, and the tests run as root: a check of what a
// mode forbids runs in a child process that became the user "nobody".
#include <chrono>
#include <csignal>
#include <functional>
#include <pwd.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vyn::test {

// Whether this process may become another user.
inline bool CanBecomeOtherUser() { return ::geteuid() == 0 && ::getpwnam("nobody") != nullptr; }

// The uid and gid of the user the child becomes.
inline bool OtherUser(uid_t& uid, gid_t& gid)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) return false;
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
    return true;
}

// Runs check in a child process as the user "nobody"; its exit status (0: the check held), -1
// when it did not end in time, -2 when there is no such user.
inline int AsOtherUser(const std::function<bool()>& check)
{
    uid_t uid = 0;
    gid_t gid = 0;
    if (!OtherUser(uid, gid)) return -2;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(3);
        ::_exit(check() ? 0 : 1);
    }
    for (int i = 0; i < 250; ++i) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 4;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

}  // namespace vyn::test
