// The timer base, the waits and the stopwatch on a performance counter of another rate. The rate is
// fixed per process (the timer base is worked out once), so this file is built once per rate
// (LATTIX_TEST_COUNTER_RATE); each rate shows one of the integer steps of the arithmetic:
// picoseconds per tick truncated, ticks per delay truncated down to 0, picoseconds per tick past
// 31 bits.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/perfcounter.h"
#include "sim_fixture.h"

namespace lattix_test {
namespace {

struct Rate {
  int64_t frequency;
  int64_t ticksPerDelay;         // 2,500,000 / (10^12 / f), both divisions truncating
  int64_t ticksPerMillisecond;   // 10^9 / (10^12 / f), the reset hold's ticks for 1 ms
  int64_t stopwatchPicoseconds;  // the low 32 bits of 10^12 / f, taken as signed
};

constexpr Rate kRates[] = {
    {1'000'000'000, 2'500, 1'000'000, 1'000},    // the native counter
    {3'579'545, 8, 3'579, 279'365},              // 279,365.2 ps a tick; 8.95 ticks a delay
    {300'000'000'000, 833'333, 333'333'333, 3},  // 3.33 ps a tick: every wait 11 % long
    {1'000, 0, 1, 1'000'000'000},                // a delay shorter than a tick
    {300, 0, 0, -961'633'963},                   // 3,333,333,333 ps a tick: over 31 bits
};

const Rate& rate() {
  for (const Rate& r : kRates) {
    if (r.frequency == LATTIX_TEST_COUNTER_RATE) return r;
  }
  static const Rate unknown{};
  return unknown;
}

const bool kRateChosen = (platform_set_counter_frequency(LATTIX_TEST_COUNTER_RATE), true);

class CounterRate : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    ASSERT_TRUE(kRateChosen);
    ASSERT_EQ(rate().frequency, LATTIX_TEST_COUNTER_RATE) << "no row for this rate";
    int64_t frequency = 0;
    ASSERT_EQ(platform_query_performance_frequency(&frequency), 1);
    ASSERT_EQ(frequency, LATTIX_TEST_COUNTER_RATE);
    openOnlyCard(bridgeCard());
    ASSERT_NE(session_, nullptr);
  }

  // The counter ticks that `step` took, at least: read before and after it.
  template <typename Step>
  static int64_t ticksOf(Step step) {
    const int64_t before = platform_performance_counter_now();
    step();
    return platform_performance_counter_now() - before;
  }
};

// A wait ends only once the counter has passed its target, not when it reaches it: so even a
// delay of 0 ticks waits for the counter to move on.
TEST_F(CounterRate, BusDelayPassesItsTarget) {
  for (int i = 0; i < 20; ++i) {
    EXPECT_GE(ticksOf([&] { I2C_Delay(session_); }), rate().ticksPerDelay + 1) << "delay " << i;
  }
}

TEST_F(CounterRate, ResetHoldPassesItsTarget) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(ticksOf([&] { LATTIX_PulseLocalReset(session_, 1, 0); }),
              rate().ticksPerMillisecond + 1)
        << "reset " << i;
  }
}

// The stopwatch's microseconds for `ticks`, in the 64-bit arithmetic the interface prescribes.
uint32_t stopwatchMicroseconds(int64_t ticks) {
  return static_cast<uint32_t>(static_cast<uint64_t>(ticks) *
                               static_cast<uint64_t>(rate().stopwatchPicoseconds) / 1'000'000u);
}

// The counter is read around both stopwatch calls, so the ticks the stopwatch saw lie in a known
// range; its answer must be the microseconds of one of them.
TEST_F(CounterRate, StopwatchConvertsTicksWithTheTruncatedTickLength) {
  const int64_t startLow = platform_performance_counter_now();
  ASSERT_EQ(LATTIX_StartEvent(), 1);
  const int64_t startHigh = platform_performance_counter_now();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const int64_t stopLow = platform_performance_counter_now();
  const uint32_t microseconds = LATTIX_StopEvent();
  const int64_t stopHigh = platform_performance_counter_now();

  const int64_t fewest = stopLow - startHigh;
  const int64_t most = stopHigh - startLow;
  bool matched = false;
  if (rate().stopwatchPicoseconds > 0 && rate().stopwatchPicoseconds <= 1'000'000) {
    // A tick of at most 1 us: the answers of consecutive tick counts differ by 0 or 1, so every
    // answer between those of the ends is the answer of some count in between.
    matched = stopwatchMicroseconds(fewest) <= microseconds &&
              microseconds <= stopwatchMicroseconds(most);
  } else {
    // Ticks of a millisecond and more: a few counts to try.
    for (int64_t ticks = fewest; ticks <= most && !matched; ++ticks) {
      matched = stopwatchMicroseconds(ticks) == microseconds;
    }
  }
  EXPECT_TRUE(matched) << microseconds << " us for " << fewest << " to " << most << " ticks";
}

}  // namespace
}  // namespace lattix_test
