// The bit-banged I2C bus, EEPROM transfers and the local-bus reset against the simulated Bellmor
// card's devices (EEPROM at 0x57, bus switch at 0x70).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/kpci.h"
#include "platform/perfcounter.h"
#include "sim/bellmor/bellmor_card.h"
#include "sim_fixture.h"

namespace lattix_test {
namespace {

using sim::bellmor::BellmorCard;
using sim::i2c::I2cEvent;

class I2c : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    // The EEPROM's write cycle runs on a clock that advances a millisecond each time the EEPROM
    // looks at it, so the cycle spans the same few polls however loaded the machine is.
    sim::bellmor::BoardOptions options;
    options.eepromClock = [this] { return eeprom_time_ += std::chrono::milliseconds(1); };
    auto card = std::make_unique<BellmorCard>(kFirstSlot, std::move(options));
    card_ = card.get();
    openOnlyCard(std::move(card));
    ASSERT_NE(session_, nullptr);
    // The configuration route is process-wide: start every test on window 2.
    uint8_t ignored = 0;
    ASSERT_EQ(LATTIX_EEPROMRead(session_, 7, 0, &ignored, 0), 1);
    card_->i2c().bus().clearTrace();
    machine_->clearTrace();
  }

  size_t starts(uint8_t addressByte, bool acknowledged) const {
    const auto& trace = card_->i2c().bus().trace();
    return std::count_if(trace.begin(), trace.end(), [&](const I2cEvent& e) {
      return (e.kind == I2cEvent::Kind::Start || e.kind == I2cEvent::Kind::RepeatedStart) &&
             e.byte == addressByte && e.ack == acknowledged;
    });
  }

  BellmorCard* card_ = nullptr;
  std::chrono::nanoseconds eeprom_time_{0};
};

TEST_F(I2c, AbsentDeviceGetsFortyNineAddressBytes) {
  I2C_Init(session_);
  I2C_UnLock(session_);
  EXPECT_EQ(I2C_PollAckStart(session_, 0x21, 0), 2);
  I2C_Stop(session_);
  I2C_Lock(session_);
  EXPECT_EQ(starts(0x42, false), 49u);
  EXPECT_EQ(card_->i2c().bus().trace().back().kind, I2cEvent::Kind::Stop);
  EXPECT_TRUE(card_->i2c().control().locked());
  EXPECT_EQ(requests(), 0u) << "window 2 is a memory window";
}

TEST_F(I2c, ReadRightAfterWritePollsThroughTheWriteCycle) {
  ASSERT_EQ(LATTIX_EEPROMWrite(session_, 7, 0x20, 0x5C, 0), 1);
  uint8_t value = 0;
  ASSERT_EQ(LATTIX_EEPROMRead(session_, 7, 0x20, &value, 0), 1);
  EXPECT_EQ(value, 0x5C);
  EXPECT_EQ(card_->i2c().eeprom().contents()[0x20], 0x5C);
  EXPECT_GT(starts(0xAE, false), 0u) << "the read's start retried during the write cycle";
  EXPECT_EQ(starts(0xAF, true), 1u);
}

// The device argument is ORed into 0x50: device 0x17 shares bit 4 with 0x50, so it reaches the
// EEPROM at 0x57 as device 7 does (an addition would give 0x67, where nothing answers).
TEST_F(I2c, DeviceBitsAreOredIntoTheEepromAddress) {
  for (uint8_t device : {0x07, 0x17, 0x57}) {
    SCOPED_TRACE(static_cast<int>(device));
    card_->i2c().bus().clearTrace();
    ASSERT_EQ(LATTIX_EEPROMWrite(session_, device, 0x21, device, 0), 1);
    uint8_t value = 0;
    ASSERT_EQ(LATTIX_EEPROMRead(session_, device, 0x21, &value, 0), 1);
    EXPECT_EQ(value, device);
    EXPECT_EQ(card_->i2c().eeprom().contents()[0x21], device);
    EXPECT_EQ(starts(0xAF, true), 1u);
  }
  // Device 0x20 gives address 0x70, the bus switch: it takes the "byte address" and the value.
  ASSERT_EQ(LATTIX_EEPROMWrite(session_, 0x20, 0x04, 0x01, 0), 1);
  EXPECT_EQ(starts(0xE0, true), 1u);
  const auto received = card_->i2c().busSwitch().received();
  ASSERT_GE(received.size(), 2u);
  EXPECT_EQ(received[received.size() - 2], 0x04);
  EXPECT_EQ(received.back(), 0x01);
}

TEST_F(I2c, FailedReadStoresNothing) {
  card_->i2c().eeprom().setAbsent(true);
  uint8_t value = 0x33;
  EXPECT_EQ(LATTIX_EEPROMRead(session_, 7, 0, &value, 0), 0);
  EXPECT_EQ(value, 0x33);
  EXPECT_EQ(LATTIX_EEPROMWrite(session_, 7, 0, 1, 0), 0);
  EXPECT_EQ(starts(0xAE, false), 2u * 49u);
  EXPECT_TRUE(card_->i2c().control().locked());
  card_->i2c().eeprom().setAbsent(false);
}

TEST_F(I2c, ConfigurationRouteFollowsTheLastEepromCall) {
  const auto requestsOfAStop = [&] {
    machine_->clearTrace();
    I2C_UnLock(session_);
    I2C_Stop(session_);
    I2C_Lock(session_);
    return requests();
  };
  uint8_t value = 0;
  ASSERT_EQ(LATTIX_EEPROMRead(session_, 7, 3, &value, 1), 1);
  EXPECT_GT(requests(KPCI_REQUEST_CONFIG_ACCESS), 0u);
  // Unlock 3 accesses, stop 6, lock 3: 7 writes (2 requests each) and 5 reads.
  EXPECT_EQ(requestsOfAStop(), 19u);
  EXPECT_EQ(connections(), 12u);

  ASSERT_EQ(LATTIX_EEPROMRead(session_, 7, 3, &value, 0), 1);
  EXPECT_EQ(requestsOfAStop(), 0u);
}

// I2C_Init runs once per process: later calls, also on another card's session, touch no bus.
TEST_F(I2c, SecondInitChangesNothing) {
  auto second = std::make_unique<BellmorCard>(kSecondSlot);
  BellmorCard* other = second.get();
  add(std::move(second));
  ASSERT_EQ(LATTIX_CountCards(kVendor, kDevice), 2u);
  const OpenResult opened = openCard(1);
  ASSERT_EQ(opened.ok, 1) << opened.printed;

  uint8_t value = 0;
  ASSERT_EQ(LATTIX_EEPROMRead(session_, 7, 3, &value, 1), 1);  // route 1: accesses are counted
  card_->i2c().bus().clearTrace();
  other->i2c().bus().clearTrace();
  machine_->clearTrace();
  I2C_Init(session_);
  I2C_Init(opened.session);
  EXPECT_EQ(requests(), 0u);
  EXPECT_TRUE(card_->i2c().bus().trace().empty());
  EXPECT_TRUE(other->i2c().bus().trace().empty());

  ASSERT_EQ(LATTIX_EEPROMRead(session_, 7, 3, &value, 0), 1);  // back to window 2
  machine_->clearTrace();
  I2C_Init(opened.session);
  EXPECT_TRUE(other->i2c().bus().trace().empty());
  LATTIX_Close(opened.session);
}

// Consecutive line changes never come closer than the bus delays between them, neither after the
// lines sat unchanged for a while nor in a run of steps.
TEST_F(I2c, LineChangesKeepTheBusDelaysBetweenThem) {
  I2C_Init(session_);
  I2C_UnLock(session_);
  I2C_Delay(session_);
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  card_->i2c().control().clearWrites();
  I2C_Stop(session_);
  I2C_Write8(session_, 0x5A);
  I2C_Lock(session_);

  // Delays between each write and the next: the stop (data 0, clock 1, data 1), each bit of the
  // byte (data, clock 1, clock 0), its acknowledge, then the lock's two writes.
  std::vector<int64_t> delays = {2, 2, 1};
  for (int bit = 0; bit < 8; ++bit) delays.insert(delays.end(), {2, 3, 1});
  delays.insert(delays.end(), {2, 3, 2, 0});
  const auto writes = card_->i2c().control().writes();
  ASSERT_EQ(writes.size(), delays.size() + 1);
  int64_t frequency = 0;
  ASSERT_TRUE(platform_query_performance_frequency(&frequency));
  const int64_t ticksPerDelay = frequency * 25 / 10'000'000;  // 2.5 us
  for (size_t i = 0; i < delays.size(); ++i) {
    EXPECT_GE(writes[i + 1].counter - writes[i].counter, delays[i] * ticksPerDelay)
        << "between write " << i << " and the next";
  }
}

// Every bus delay waits its full 2.5 us from its own start, whatever came before it: idle time,
// another delay, or a line change the library cannot see (the caller's own write through the
// mapped window) or can (a register or configuration write of the control byte).
TEST_F(I2c, EveryDelayWaitsTwoAndAHalfMicrosecondsFromItsOwnStart) {
  I2C_UnLock(session_);
  void* window = nullptr;
  ASSERT_EQ(LATTIX_GetPointerToSpace(session_, LATTIX_REGISTER_SPACE, 0x78, &window), 1);
  auto* mapped = static_cast<volatile uint8_t*>(window);
  const uint8_t released = LATTIX_ReadRegByte(session_, 0x78);
  const uint8_t dataLow = released & ~0x04;
  const struct {
    const char* before;
    std::function<void()> step;
  } cases[] = {
      {"idle time", [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }},
      {"another delay", [&] { I2C_Delay(session_); }},
      {"a write through the mapped window",
       [&] {
         I2C_Delay(session_);
         *mapped = dataLow;
       }},
      {"a register write", [&] { LATTIX_WriteRegByte(session_, 0x78, dataLow); }},
      {"a configuration write", [&] { LATTIX_WriteConfigByte(session_, 0x78, dataLow); }},
  };
  int64_t frequency = 0;
  ASSERT_TRUE(platform_query_performance_frequency(&frequency));
  const int64_t ticksPerDelay = frequency * 25 / 10'000'000;  // 2.5 us
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    I2C_Delay(session_);
    c.step();
    const int64_t before = platform_performance_counter_now();
    I2C_Delay(session_);
    const int64_t after = platform_performance_counter_now();
    EXPECT_GT(after - before, ticksPerDelay);
    LATTIX_WriteRegByte(session_, 0x78, released);
  }
  I2C_Lock(session_);
}

struct ResetCase {
  uint32_t milliseconds;
  int64_t atLeastUs;
  int64_t belowUs;
};

TEST_F(I2c, LocalResetAssertsAndReleases) {
  int64_t frequency = 0;
  ASSERT_TRUE(platform_query_performance_frequency(&frequency));
  // The bounds for 0 and 65536 ms only tell "no wait" from a wait of a minute: wide enough for a
  // loaded machine, which may stall a process for several milliseconds.
  const ResetCase cases[] = {{0, 0, 25000}, {65536, 0, 25000}, {30, 30000, 300000}};
  for (const ResetCase& c : cases) {
    SCOPED_TRACE(c.milliseconds);
    const size_t edgesBefore = card_->i2c().control().resetEdges().size();
    machine_->clearTrace();
    LATTIX_PulseLocalReset(session_, c.milliseconds, 1);  // route 1: each access is a connection
    EXPECT_EQ(connections(), 8u);
    const auto& edges = card_->i2c().control().resetEdges();
    ASSERT_EQ(edges.size(), edgesBefore + 2);
    EXPECT_TRUE(edges[edges.size() - 2].asserted);
    EXPECT_FALSE(edges.back().asserted);
    const int64_t heldUs =
        (edges.back().counter - edges[edges.size() - 2].counter) * 1000000 / frequency;
    EXPECT_GE(heldUs, c.atLeastUs);
    EXPECT_LT(heldUs, c.belowUs);
    EXPECT_TRUE(card_->i2c().control().locked());
    EXPECT_FALSE(card_->i2c().control().resetAsserted());
  }
  // The reset's route is its own: the I2C functions still use window 2.
  machine_->clearTrace();
  I2C_UnLock(session_);
  I2C_Lock(session_);
  EXPECT_EQ(requests(), 0u);
}

}  // namespace
}  // namespace lattix_test
