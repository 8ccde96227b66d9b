// Sessions in a process whose performance counter has no frequency: the timer base stays
// uncalibrated, and delays fall back to register reads.
#include <gtest/gtest.h>

#include "platform/kpci.h"
#include "platform/perfcounter.h"
#include "sim_fixture.h"

namespace lattix_test {
namespace {

const bool kFrequencyFails = (platform_set_frequency_mode(PLATFORM_FREQUENCY_FAILS), true);

// Window 2 is an I/O window, so every register read is one transfer request.
class Uncalibrated : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    ASSERT_TRUE(kFrequencyFails);
    auto card = bare_card();
    add_io_register_window(*card);
    open_only_card(std::move(card));
    ASSERT_NE(session_, nullptr);
  }
};

TEST_F(Uncalibrated, StopwatchReturnsZero) {
  EXPECT_EQ(LATTIX_StartEvent(), 0);
  EXPECT_EQ(LATTIX_StopEvent(), 0u);
}

TEST_F(Uncalibrated, BusDelayIsEighteenRegisterReads) {
  I2C_Delay(session_);
  EXPECT_EQ(requests(KPCI_REQUEST_TRANSFER), 18u);
}

TEST_F(Uncalibrated, ResetWaitIsRegisterReadsPerMillisecond) {
  // Eight control-byte accesses, and 7575 reads per millisecond between them.
  const struct {
    uint32_t milliseconds;
    size_t transfers;
  } cases[] = {{0, 8}, {0x10000, 8}, {0x10002, 8 + 2 * 7575}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.milliseconds);
    machine_->clearTrace();
    LATTIX_PulseLocalReset(session_, c.milliseconds, 0);
    EXPECT_EQ(requests(KPCI_REQUEST_TRANSFER), c.transfers);
  }
}

TEST_F(Uncalibrated, FrequencyOfZeroAlsoLeavesItUncalibrated) {
  platform_set_frequency_mode(PLATFORM_FREQUENCY_ZERO);
  const OpenResult again = [&] {
    LATTIX_Close(session_);
    session_ = nullptr;
    return open_card();
  }();
  ASSERT_EQ(again.ok, 1);
  session_ = again.session;
  EXPECT_EQ(LATTIX_StartEvent(), 0);
  platform_set_frequency_mode(PLATFORM_FREQUENCY_FAILS);
}

}  // namespace
}  // namespace lattix_test
