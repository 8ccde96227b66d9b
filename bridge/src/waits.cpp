#include "waits.h"

#include "timer_base.h"

namespace lattix {
namespace {

constexpr int kUncalibratedDelayReads = 18;
constexpr uint32_t kUncalibratedReadsPerMillisecond = 7575;
constexpr uint64_t kPicosecondsPerMillisecond = 1'000'000'000;

}  // namespace

void busDelay(LATTIX_Session* session) {
  if (!timer.calibrated) {
    for (int i = 0; i < kUncalibratedDelayReads; ++i) LATTIX_ReadRegDWord(session, 0);
    return;
  }
  spinUntil(performanceCounter() + static_cast<int64_t>(timer.ticksPerDelay));
}

void resetWait(LATTIX_Session* session, uint32_t milliseconds) {
  if (milliseconds == 0) return;
  if (timer.calibrated) {
    // At 100,000 ps per tick, 2 ms is 2,000,000,000 / 100,000 = 20,000 ticks.
    const uint64_t ticks = milliseconds * kPicosecondsPerMillisecond / timer.picosecondsPerTick;
    spinUntil(performanceCounter() + static_cast<int64_t>(ticks));
    return;
  }
  for (uint32_t i = 0; i < milliseconds * kUncalibratedReadsPerMillisecond; ++i) {
    LATTIX_ReadRegWord(session, 0);
  }
}

}  // namespace lattix
