#pragma once
// How many times longer than on a quiet machine a test waits for what must come (a window, a
// dialog ending, a file written). Such waits only tell "never" from "late": a test that passes
// waits as long as the program takes and no longer. A sanitizer build runs the program a few
// times slower, and a machine with more runnable work than cores slower again; a limit meant for
// a quiet machine would then call a late window a missing one. Checks of the program's own
// bounds (how soon a window answers while another program is stuck) stretch only their margin,
// and stay short of what a wait on the other program would take (OwnBoundLimitMs).
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace vyn::test {

inline double Patience()
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr double kBuild = 2.0;
#else
    constexpr double kBuild = 1.0;
#endif
    double load = 0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    // The cores the test may run on, as nproc counts them: a run confined to two cores of a larger
    // machine (taskset, a container's CPU set) is as slow as its own cores are busy.
    long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = std::min(cores, static_cast<long>(CPU_COUNT(&allowed)));
    cores = std::max(1L, cores);
    return kBuild * std::clamp(load / static_cast<double>(cores), 1.0, 4.0);
}

// The limit of a check that the program waits for another program no longer than a bound of its
// own: the bound, and a margin for the program's and the test's own work, stretched as Patience
// stretches every wait; but never more than four fifths of `stallMs`, the least time the program
// would be held if it waited on the other program itself: how long the test keeps that program
// from answering (kNeverAnswers when it never does while the check runs), or that program's own
// time-out where it gives one (D-Bus's 25 s, libcups' 60 s). So a program that waits on the other
// one fails however idle the machine, and one that keeps its bound passes however busy it is.
inline constexpr long long kNeverAnswers = std::numeric_limits<long long>::max() / 2;

inline long long OwnBoundLimitMs(long long boundMs, long long marginMs, long long stallMs)
{
    const auto stretched = boundMs + static_cast<long long>(static_cast<double>(marginMs) * Patience());
    return std::min(stretched, stallMs / 5 * 4);
}

// How long the calling thread was held while `step` ran: neither on a processor nor waiting for
// one. A thread that waits on another program (for its answer, or for a lock a thread of its own
// keeps while it asks) is held; one that is only slow, for its own work or for a machine with
// more runnable work than cores, is not. So a check that the user's thread waits for nothing
// holds on a busy machine, where its whole time would call a slow start a wait, and fails on an
// idle one when the thread waits. Where the kernel keeps no scheduler statistics the whole time
// counts.
template <class Step>
long long HeldMs(Step&& step)
{
    struct Times {
        long long onCpuNs = 0, queuedNs = 0;
    };
    const auto read = [] {
        Times t;
        if (std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
            if (std::fscanf(f, "%lld %lld", &t.onCpuNs, &t.queuedNs) != 2) t = {};
            std::fclose(f);
        }
        return t;
    };
    const Times before = read();
    const auto start = std::chrono::steady_clock::now();
    step();
    const auto wallNs = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    const Times after = read();
    const long long ranOrQueuedNs = (after.onCpuNs - before.onCpuNs) + (after.queuedNs - before.queuedNs);
    return std::max(0LL, static_cast<long long>(wallNs) - ranOrQueuedNs) / 1000000;
}

}  // namespace vyn::test
