// Performance counter on CLOCK_MONOTONIC, counted in nanoseconds.
#include "platform/perfcounter.h"

#include <atomic>

namespace {

// Shared by the whole process. Relaxed order is enough, since the mode publishes no other data.
std::atomic<PlatformFrequencyMode> frequencyMode{PLATFORM_FREQUENCY_NORMAL};

}  // namespace

extern "C" {

int platform_query_performance_counter(int64_t* count) {
  if (count == nullptr) return 0;
  const int64_t now = platform_performance_counter_now();
  // Zero from the clock counts as a failed reading, and *count keeps its old value.
  if (now == 0) return 0;
  *count = now;
  return 1;
}

int platform_query_performance_frequency(int64_t* frequency) {
  if (frequency == nullptr) return 0;
  switch (frequencyMode.load(std::memory_order_relaxed)) {
    case PLATFORM_FREQUENCY_FAILS:
      return 0;
    // Succeeds with a frequency of 0, whereas the failing mode returns 0 and leaves *frequency
    // alone.
    case PLATFORM_FREQUENCY_ZERO:
      *frequency = 0;
      return 1;
    case PLATFORM_FREQUENCY_NORMAL:
      break;
  }
  *frequency = PLATFORM_PERFORMANCE_TICKS_PER_SECOND;
  return 1;
}

void platform_set_frequency_mode(PlatformFrequencyMode mode) {
  frequencyMode.store(mode, std::memory_order_relaxed);
}

}  // extern "C"
