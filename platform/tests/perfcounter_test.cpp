/*
 * Checks the platform's performance counter against a real 2 ms sleep, at its default rate of
 * 1000000000 counts per second and at a rate the test picks, and checks the two fault modes of the
 * frequency query. The mode and the rate outlast the call that sets them, so a test that changes
 * one sets it back before it ends.
 */
#include <gtest/gtest.h>

#include <time.h>

#include "platform/perfcounter.h"

namespace {

TEST(PerfCounter, CountsNanosecondsOfTheMonotonicClock) {
  int64_t frequency = 0, before = 0, after = 0;
  ASSERT_EQ(platform_query_performance_frequency(&frequency), 1);
  EXPECT_EQ(frequency, 1000000000);
  ASSERT_EQ(platform_query_performance_counter(&before), 1);
  const timespec pause{0, 2000000};
  nanosleep(&pause, nullptr);
  ASSERT_EQ(platform_query_performance_counter(&after), 1);
  EXPECT_GE(after - before, 2000000);
  EXPECT_LT(after - before, 1000000000);
}

TEST(PerfCounter, FrequencyFaultSwitch) {
  int64_t frequency = -1;
  platform_set_frequency_mode(PLATFORM_FREQUENCY_FAILS);
  EXPECT_EQ(platform_query_performance_frequency(&frequency), 0);
  platform_set_frequency_mode(PLATFORM_FREQUENCY_ZERO);
  EXPECT_EQ(platform_query_performance_frequency(&frequency), 1);
  EXPECT_EQ(frequency, 0);
  platform_set_frequency_mode(PLATFORM_FREQUENCY_NORMAL);
  EXPECT_EQ(platform_query_performance_frequency(&frequency), 1);
  EXPECT_EQ(frequency, 1000000000);
}

TEST(PerfCounter, TestsChooseTheRate) {
  platform_set_counter_frequency(1'000'000);
  int64_t frequency = 0, before = 0, after = 0;
  ASSERT_EQ(platform_query_performance_frequency(&frequency), 1);
  EXPECT_EQ(frequency, 1000000);
  ASSERT_EQ(platform_query_performance_counter(&before), 1);
  const timespec pause{0, 2000000};
  nanosleep(&pause, nullptr);
  ASSERT_EQ(platform_query_performance_counter(&after), 1);
  // At 1000000 counts per second the 2 ms sleep is 2000 counts; the sleep may run longer, hence
  // the wide upper bound.
  EXPECT_GE(after - before, 2000);
  EXPECT_LT(after - before, 1000000);
  platform_set_counter_frequency(0);
  ASSERT_EQ(platform_query_performance_frequency(&frequency), 1);
  EXPECT_EQ(frequency, 1000000000);
}

}  // namespace
