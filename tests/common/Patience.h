#pragma once
// How many times longer than on a quiet machine a test waits for what must come (a window, a
// dialog ending, a file written). Such waits only tell "never" from "late": a test that passes
// waits as long as the program takes and no longer. A sanitizer build runs the program a few
// times slower, and a machine with more runnable work than cores slower again; a limit meant for
// a quiet machine would then call a late window a missing one. Checks of the program's own
// bounds (how soon a window answers while another program is stuck) are not stretched.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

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

}  // namespace vyn::test
