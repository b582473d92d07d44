// The time a thread is held (Patience.h) counts waits on something else, and not the time it
// works or waits for a processor on a busy machine: checks that the user's thread waits for
// nothing rest on it.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "Patience.h"

namespace {

using namespace std::chrono_literals;

void WorkFor(std::chrono::milliseconds span)
{
    const auto end = std::chrono::steady_clock::now() + span;
    volatile unsigned long sink = 0;
    while (std::chrono::steady_clock::now() < end) sink = sink + 1;
}

// Keeps the calling thread and a busy thread of its own on one processor while it lives, so
// that the caller waits for the processor about half its time.
class SharedProcessor {
public:
    SharedProcessor()
    {
        ::sched_getaffinity(0, sizeof before_, &before_);
        CPU_ZERO(&one_);
        CPU_SET(::sched_getcpu(), &one_);
        ::sched_setaffinity(0, sizeof one_, &one_);
        busy_ = std::thread([this] {
            ::sched_setaffinity(0, sizeof one_, &one_);
            volatile unsigned long sink = 0;
            while (!stop_) sink = sink + 1;
        });
    }
    ~SharedProcessor()
    {
        stop_ = true;
        busy_.join();
        ::sched_setaffinity(0, sizeof before_, &before_);
    }

private:
    cpu_set_t before_{}, one_{};
    std::atomic<bool> stop_{false};
    std::thread busy_;
};

struct HeldRow {
    const char* what;
    std::function<void()> step;
    bool held;  // most of its 400 ms (a woken thread may still wait for a processor); else under 100 ms
};

TEST(HeldTime, WaitsCountAndWorkOrABusyMachineDoesNot)
{
    if (vyn::test::HeldMs([] { WorkFor(50ms); }) >= 40)
        GTEST_SKIP() << "the kernel keeps no scheduler statistics here: the whole time counts as held";
    std::mutex kept;
    const HeldRow rows[] = {
        {"asleep", [] { std::this_thread::sleep_for(400ms); }, true},
        {"waiting for a lock another thread keeps",
         [&] {
             std::atomic<bool> taken{false};
             std::thread keeper([&] {
                 std::lock_guard lock(kept);
                 taken = true;
                 std::this_thread::sleep_for(400ms);
             });
             while (!taken) std::this_thread::yield();
             { std::lock_guard lock(kept); }
             keeper.join();
         },
         true},
        {"working", [] { WorkFor(400ms); }, false},
        {"working on a processor a busy thread shares",
         [] {
             SharedProcessor shared;
             WorkFor(400ms);
         },
         false},
    };
    for (const HeldRow& row : rows) {
        SCOPED_TRACE(row.what);
        const long long held = vyn::test::HeldMs(row.step);
        if (row.held) EXPECT_GE(held, 250);
        else EXPECT_LT(held, 100);
    }
}

}  // namespace
