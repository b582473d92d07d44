#pragma once
// Holding a process of the test's still (SIGSTOP), as a hung program stands, so that it stays
// still until the test continues it, however the suite was started.
//
// The system continues stopped processes behind a test's back in one case: when a process group
// with a stopped member loses its last member whose parent is in another group of the same
// session, every member gets SIGHUP and SIGCONT. The test program sits in the group of whatever
// started the suite, and a shell that started it in the background and ends while it runs takes
// that group's last such parent with it. A process the test stops in that group then runs again
// in the middle of the test, and answers where the test relies on its silence.
//
// A process the test means to stop is therefore started in a group of its own (GroupOfItsOwn,
// called by the forked child before exec); the children it starts share that group. The group's
// link to another one is its parent, the test, for as long as the test lives, whatever happens
// to the group that started the suite. HoldStill is the one way a test stops a process, and
// refuses one in the test's own group.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <ctime>
#include <string>

namespace vyn::test {

// Called by a forked child before it execs: it, and every process it starts, live in a process
// group of their own. Safe between fork and exec.
inline void GroupOfItsOwn() noexcept { ::setpgid(0, 0); }

// Why the process may not be held still, or empty when it may: one in the test's own process
// group would be continued by the system if the group that started the suite lost its parent.
inline std::string WhyNotHeldStill(pid_t pid)
{
    if (::getpgid(pid) != ::getpgrp()) return {};
    return "process " + std::to_string(pid) +
           " is in the test's own process group: the system would continue it when the group that started "
           "the suite loses its parent; start it in a group of its own (vyn::test::GroupOfItsOwn)";
}

// The state letter of the process as the system shows it (T stopped, Z ended, R or S running),
// 0 when there is none. Safe between fork and exec.
inline char ProcessState(pid_t pid) noexcept
{
    char path[32] = "/proc/";
    int at = 6;
    char digits[16];
    int n = 0;
    for (long v = pid; v > 0 && n < 16; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
    while (n > 0) path[at++] = digits[--n];
    for (const char* s = "/stat"; *s;) path[at++] = *s++;
    path[at] = '\0';
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buf[512];
    const ssize_t got = ::read(fd, buf, sizeof buf);
    ::close(fd);
    // The name in parentheses may hold anything, parentheses too: the state follows the last ")".
    for (ssize_t i = got - 1; i > 0; --i)
        if (buf[i] == ')') return i + 2 < got ? buf[i + 2] : 0;
    return 0;
}

// Whether the process stands stopped.
inline bool IsHeldStill(pid_t pid) noexcept { return ProcessState(pid) == 'T'; }

// Stops the process (SIGSTOP); true once it stands stopped, so that whatever the test does next
// meets it stopped; false when it ended first. A process in the test's own group is not stopped,
// and the test fails; so it does when the process neither stops nor ends within seconds.
[[nodiscard]] inline bool HoldStill(pid_t pid)
{
    if (const std::string why = WhyNotHeldStill(pid); !why.empty()) {
        ADD_FAILURE() << why;
        return false;
    }
    if (::kill(pid, SIGSTOP) != 0) return false;
    // The signal takes hold once the process runs next: on a busy machine, a while later.
    constexpr int kStopsWithinMs = 5000;
    for (int waited = 0; waited < kStopsWithinMs; ++waited) {
        const char state = ProcessState(pid);
        if (state == 'T') return true;
        if (state == 'Z' || state == 0) return false;
        const timespec step{0, 1'000'000};
        ::nanosleep(&step, nullptr);
    }
    ADD_FAILURE() << "process " << pid << " did not stop within " << kStopsWithinMs << " ms of SIGSTOP";
    return false;
}

}  // namespace vyn::test
