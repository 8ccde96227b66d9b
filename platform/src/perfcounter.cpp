// Performance counter on CLOCK_MONOTONIC, counted in nanoseconds unless a test chose another rate.
#include "platform/perfcounter.h"

#include <atomic>

namespace {

// 128 bits: a count of nanoseconds times a rate in ticks a second overflows 64 bits.
__extension__ typedef __int128 WideCount;

// Changes only what the frequency query answers; the counter query never reads it.
std::atomic<PlatformFrequencyMode> frequencyMode{PLATFORM_FREQUENCY_NORMAL};

}  // namespace

extern "C" {

// 0 means no test rate. It is a plain integer, so the accesses here go through the __atomic
// builtins.
int64_t platform_counter_test_rate = 0;

// Scales by rate and truncates: at 1000 ticks a second, 1500000 ns gives 1. Without a test rate
// the result is 0.
int64_t platform_counter_at_test_rate(int64_t nanoseconds) {
  const int64_t rate = __atomic_load_n(&platform_counter_test_rate, __ATOMIC_RELAXED);
  return static_cast<int64_t>(static_cast<WideCount>(nanoseconds) * rate /
                              PLATFORM_PERFORMANCE_TICKS_PER_SECOND);
}

void platform_set_counter_frequency(int64_t ticks_per_second) {
  // The normal rate is stored as 0, as is a negative one below, so nonzero always means a real
  // test rate.
  const int64_t rate =
      ticks_per_second == PLATFORM_PERFORMANCE_TICKS_PER_SECOND ? 0 : ticks_per_second;
  __atomic_store_n(&platform_counter_test_rate, rate < 0 ? 0 : rate, __ATOMIC_RELAXED);
}

int platform_query_performance_counter(int64_t* count) {
  if (count == nullptr) return 0;
  const int64_t now = platform_performance_counter_now();
  // A count of 0 is taken as failure, and `*count` stays untouched.
  if (now == 0) return 0;
  *count = now;
  return 1;
}

int platform_query_performance_frequency(int64_t* frequency) {
  if (frequency == nullptr) return 0;
  // The mode outranks a test rate: FAILS leaves `*frequency` unwritten, while ZERO reports success
  // with 0.
  switch (frequencyMode.load(std::memory_order_relaxed)) {
    case PLATFORM_FREQUENCY_FAILS:
      return 0;
    case PLATFORM_FREQUENCY_ZERO:
      *frequency = 0;
      return 1;
    case PLATFORM_FREQUENCY_NORMAL:
      break;
  }
  const int64_t rate = __atomic_load_n(&platform_counter_test_rate, __ATOMIC_RELAXED);
  *frequency = rate != 0 ? rate : PLATFORM_PERFORMANCE_TICKS_PER_SECOND;
  return 1;
}

void platform_set_frequency_mode(PlatformFrequencyMode mode) {
  frequencyMode.store(mode, std::memory_order_relaxed);
}

}  // extern "C"
