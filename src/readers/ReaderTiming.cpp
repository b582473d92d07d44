/*
 * Scales the drivers' millisecond values by two process-wide percentages, one for waits and one
 * for bounds. Both are held in atomics, so any thread may set or read them.
 */
#include "readers/ReaderTiming.h"

#include <atomic>

namespace vyn {

namespace {
std::atomic<int> gScalePercent{100};
std::atomic<int> gBoundPercent{100};

long Scale(long ms, int percent)
{
    // Here 800 ms at 10 gives 80, and 5 ms at 10 gives 0, which is raised to 1 so a positive time
    // at a non-zero scale stays a wait.
    if (ms <= 0 || percent == 0) return 0;
    const long scaled = ms * percent / 100;
    return scaled < 1 ? 1 : scaled;
}
}

void SetReaderTimeScale(int percent) { gScalePercent = percent < 0 ? 0 : percent; }

int ReaderTimeScale() { return gScalePercent; }

long ScaledMs(long ms) { return Scale(ms, gScalePercent); }

void SetReaderBoundScale(int percent) { gBoundPercent = percent < 0 ? 0 : percent; }

long BoundMs(long ms) { return Scale(ms, gBoundPercent); }

}  // namespace vyn
