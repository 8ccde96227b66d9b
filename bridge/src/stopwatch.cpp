// The process-wide stopwatch on the performance counter.
#include "lattix.h"
#include "timer_base.h"

namespace lattix {
namespace {

int64_t startCount = 0;

}  // namespace
}  // namespace lattix

extern "C" {

int LATTIX_StartEvent(void) {
  if (!lattix::timer.calibrated) return 0;
  lattix::startCount = lattix::performanceCounter();
  return 1;
}

// Microseconds since the last start (from a start count of 0 if there was none), low 32 bits.
// The product of ticks and picoseconds is formed in 64 bits, wrapping as the hardware would.
uint32_t LATTIX_StopEvent(void) {
  if (!lattix::timer.calibrated) return 0;
  const uint64_t elapsedTicks =
      static_cast<uint64_t>(lattix::performanceCounter() - lattix::startCount);
  const int32_t picosecondsPerTick =
      static_cast<int32_t>(static_cast<uint32_t>(lattix::timer.picosecondsPerTick));
  const uint64_t elapsedPicoseconds =
      elapsedTicks * static_cast<uint64_t>(static_cast<int64_t>(picosecondsPerTick));
  return static_cast<uint32_t>(elapsedPicoseconds / 1'000'000u);
}

}  // extern "C"
