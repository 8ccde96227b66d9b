// The process-wide stopwatch on the performance counter.
#include "lattix.h"
#include "timer_base.h"

namespace lattix {
namespace {

int64_t g_start_count = 0;

}  // namespace
}  // namespace lattix

extern "C" {

int LATTIX_StartEvent(void) {
  if (!lattix::g_timer.calibrated) return 0;
  lattix::g_start_count = lattix::performance_counter();
  return 1;
}

// Microseconds since the last start (from a start count of 0 if there was none), low 32 bits.
// The product of ticks and picoseconds is formed in 64 bits, wrapping as the hardware would.
uint32_t LATTIX_StopEvent(void) {
  if (!lattix::g_timer.calibrated) return 0;
  const uint64_t elapsed_ticks =
      static_cast<uint64_t>(lattix::performance_counter() - lattix::g_start_count);
  const int32_t picoseconds_per_tick =
      static_cast<int32_t>(static_cast<uint32_t>(lattix::g_timer.picoseconds_per_tick));
  const uint64_t elapsed_picoseconds =
      elapsed_ticks * static_cast<uint64_t>(static_cast<int64_t>(picoseconds_per_tick));
  return static_cast<uint32_t>(elapsed_picoseconds / 1'000'000u);
}

}  // extern "C"
