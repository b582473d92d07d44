#pragma once
// How long the calling thread has waited since it started: neither on a processor nor queued for
// one. What a busy machine takes from it is not counted; what it waited on a folder, another
// program or its own next event is.
#include <cstdio>
#include <ctime>

namespace vyn::test {

inline long long ThreadWaitedMs()
{
    long long onCpuNs = 0, queuedNs = 0;
    if (std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
        if (std::fscanf(f, "%lld %lld", &onCpuNs, &queuedNs) != 2) onCpuNs = queuedNs = 0;
        std::fclose(f);
    }
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec - onCpuNs - queuedNs) / 1000000;
}

}  // namespace vyn::test
