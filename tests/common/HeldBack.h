#pragma once
// Holding a process of the test's back for a while, as a busy machine holds it: each of its
// threads runs only on the last processor the test may use, and only when nothing else wants it
// there, and a loop of the test's own (at the highest priority the test may give it) wants it all
// that time. Then the loop gives the process back its processors and its usual class, so that the
// rest of the machine's work does not go on holding it back, and ends.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace vyn::test {

// The loop's process (the caller reaps it); -1 when the process could not be held back.
inline pid_t HoldBack(pid_t pid, int ms)
{
    cpu_set_t mine;
    CPU_ZERO(&mine);
    if (::sched_getaffinity(0, sizeof mine, &mine) != 0) return -1;
    int last = -1;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &mine)) last = c;
    if (last < 0) return -1;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(last, &one);
    std::vector<pid_t> held;
    const sched_param none{};
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        const auto tid = static_cast<pid_t>(std::atol(task.path().filename().c_str()));
        if (::sched_setaffinity(tid, sizeof one, &one) == 0 && ::sched_setscheduler(tid, SCHED_IDLE, &none) == 0)
            held.push_back(tid);
    }
    if (held.empty()) return -1;
    const pid_t loop = ::fork();
    if (loop == 0) {
        ::sched_setaffinity(0, sizeof one, &one);
        ::setpriority(PRIO_PROCESS, 0, -20);  // refused without the right: then at the usual priority
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {}
        for (const pid_t tid : held) {
            ::sched_setscheduler(tid, SCHED_OTHER, &none);
            ::sched_setaffinity(tid, sizeof mine, &mine);
        }
        ::_exit(0);
    }
    return loop;
}

}  // namespace vyn::test
