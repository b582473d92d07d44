#pragma once
// Whether another program that has not answered yet is stuck or only slow, judged by what its
// process does meanwhile: one that runs, waits for a processor the machine gives to others, or
// uses processor time is at work, and is given a while longer; one stopped, or asleep while its
// question waits, is stuck. The same judgement serves every party the program waits on (the
// desktop's buses at the start and during the run, the input method's daemon).
#include <sys/types.h>

#include <chrono>
#include <vector>

namespace vyn {

// What a process is doing, over all its threads (the looking thread aside, when the process is
// this one): whether one of them runs or waits for a processor (or for the disk), and the
// processor time they have used, in the system's ticks. Not known when it cannot be looked at.
struct TWork {
    bool running = false;
    unsigned long long ticks = 0;
    bool known = false;
};

TWork WorkOf(pid_t pid);
// Over several processes: one of them running, their ticks together; known when one is.
TWork WorkOf(const std::vector<pid_t>& pids);

// The process at the other end of a local socket (the one that listens, for a connection made
// to a listener); 0 when none can be named (another kind of socket, or a process this one
// cannot see).
pid_t PeerProcess(int fd);

// The processes behind a connected local socket: the one at its other end, and every process
// that holds the listening socket the connection was made to. The other end names the process
// that listened, which need not be the one that answers: a desktop's service manager makes a
// bus's socket ready and hands it to the bus daemon it starts.
std::vector<pid_t> ProcessesBehind(int fd);

// Whether a party that did not answer between the two looks may only be slow: at work, or,
// when unseenIsSlow, not to be looked at at all (given the same while as one at work).
bool MayBeSlow(const TWork& before, const TWork& after, bool unseenIsSlow);

// How long a party at work is waited for in all: past it, it is given up on however busy.
constexpr std::chrono::milliseconds kAtWorkAtMost{4000};

}  // namespace vyn
