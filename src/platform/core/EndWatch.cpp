#include "platform/core/EndWatch.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace vyn {

namespace {
std::mutex gMutex;
std::condition_variable gWake;
std::thread gThread;
bool gStop = false;
std::chrono::steady_clock::time_point gDeadline;
std::string gTold;
int gCode = 0;

void Watch()
{
    std::unique_lock<std::mutex> lock(gMutex);
    while (!gStop) {
        if (gWake.wait_until(lock, gDeadline) == std::cv_status::timeout && !gStop &&
            std::chrono::steady_clock::now() >= gDeadline) {
            const std::string line = gTold + "\n";
            // Written in one call and without the stream's lock, which the stalled thread may hold.
            [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
            ::_exit(gCode);
        }
    }
}
}  // namespace

void StartEndWatch(int boundMs, const std::string& told, int code)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (gThread.joinable() && !gStop) return;
    gDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    gTold = told;
    gCode = code;
    gStop = false;
    if (gThread.joinable()) gThread.join();  // a watch stopped earlier, ended already
    gThread = std::thread(Watch);
}

void StopEndWatch()
{
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (!gThread.joinable()) return;
        gStop = true;
    }
    gWake.notify_all();
    // The watch only ever waits on its own condition: the join is as short as its wake-up.
    gThread.join();
}

}  // namespace vyn
