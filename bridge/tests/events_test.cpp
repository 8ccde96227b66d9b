// Interrupts with the driver's two transfer commands, the stopwatch and DMA buffers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/kpci.h"
#include "sim_fixture.h"

namespace lattix_test {
namespace {

class Events : public SimTest {};

// One kind of register window: how to add it to the card and how to reach its registers from the
// card's side, past the library, so that the same checks run on memory and I/O windows.
struct RegisterWindowCase {
  const char* name;
  std::function<void(sim::Card&)> addRegisters;
  std::function<void(sim::Card&, uint32_t, uint32_t)> poke;  // register offset, value
  std::function<uint32_t(sim::Card&, uint32_t)> peek;
};

uint32_t peekMemory(sim::Card& card, uint32_t offset) {
  uint32_t value = 0;
  // Resource 1 is the register window because the test adds the interrupt first, as resource 0.
  std::memcpy(&value, card.memory(1) + offset, 4);
  return value;
}

TEST_F(Events, InterruptCommandsReadStatusAndClearControl) {
  const RegisterWindowCase cases[] = {
      {"memory window 2", [](sim::Card& c) { addRegisterWindow(c); },
       [](sim::Card& c, uint32_t o, uint32_t v) { std::memcpy(c.memory(1) + o, &v, 4); },
       peekMemory},
      {"I/O window 2", [](sim::Card& c) { addIoRegisterWindow(c); },
       [](sim::Card& c, uint32_t o, uint32_t v) { c.region(1).write(o, 4, v); },
       [](sim::Card& c, uint32_t o) { return c.region(1).read(o, 4); }},
  };
  for (const RegisterWindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    auto card = bareCard();
    addInterrupt(*card);
    c.addRegisters(*card);
    sim::Card* raw = card.get();
    session_ = openOnlyCard(std::move(card), LATTIX_OPTION_INTERRUPT);
    ASSERT_NE(session_, nullptr);

    EXPECT_EQ(LATTIX_IntEnable(session_), 1);
    // These values show whether the interrupt commands ran: they must copy 0xD4 into words[3],
    // which starts at 0, and turn the all-ones 0xC4 into 0.
    c.poke(*raw, 0xD4, 0x00C0FFEE);
    c.poke(*raw, 0xC4, 0xFFFFFFFF);
    uint32_t words[4] = {};
    std::thread waiter([&] { LATTIX_IntWait(session_, words); });
    // Gives the waiter time to block first, so that the interrupt wakes a wait in progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    raw->raiseInterrupt();
    // The waiter's thread writes words, so they are read only after the join.
    waiter.join();
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[2], 0u);
    EXPECT_EQ(words[3], 0x00C0FFEEu);
    EXPECT_EQ(c.peek(*raw, 0xC4), 0u);

    EXPECT_EQ(LATTIX_IntDisable(session_), static_cast<int32_t>(KPCI_STATUS_SUCCESS));
    LATTIX_Close(session_);
    session_ = nullptr;
  }
}

TEST_F(Events, WithoutInterruptWantedTheInterruptIsNotRegistered) {
  auto card = bridgeCard();
  sim::Card* raw = card.get();
  session_ = openOnlyCard(std::move(card), 0);
  ASSERT_NE(session_, nullptr);
  EXPECT_EQ(LATTIX_IntEnable(session_), 1) << "a refused enable is not reported";
  uint8_t* registers = raw->memory(sim::bellmor::kRegisterResource);
  // The interrupt commands would set 0xC4 to 0, as the test above shows, so all ones still there
  // after the interrupt means that none were registered.
  const uint32_t pending = 0xFFFFFFFF;
  std::memcpy(registers + 0xC4, &pending, 4);
  raw->raiseInterrupt();
  uint32_t control = 0;
  std::memcpy(&control, registers + 0xC4, 4);
  EXPECT_EQ(control, pending) << "no interrupt commands ran";
}

TEST_F(Events, WaitAfterDisableReturnsStopped) {
  auto card = bridgeCard();
  uint8_t* registers = card->memory(sim::bellmor::kRegisterResource);
  session_ = openOnlyCard(std::move(card), LATTIX_OPTION_INTERRUPT);
  ASSERT_NE(session_, nullptr);
  LATTIX_IntEnable(session_);
  const uint32_t pending = 0xFFFFFFFF;
  std::memcpy(registers + 0xC4, &pending, 4);
  EXPECT_EQ(LATTIX_IntDisable(session_), static_cast<int32_t>(KPCI_STATUS_SUCCESS));
  uint32_t control = pending;
  std::memcpy(&control, registers + 0xC4, 4);
  EXPECT_EQ(control, 0u) << "disable clears register 0xC4 first";
  uint32_t words[4] = {};
  // Nothing else could end this wait, so it must return by itself; it hands back its own argument,
  // with the stopped flag in words[2].
  EXPECT_EQ(LATTIX_IntWait(session_, words), words);
  EXPECT_NE(words[2], 0u);
  // The wait ran on a connection of its own.
  EXPECT_EQ(connections(), 1u);
  // One open and one close, both the wait's: the session's own connection was opened before the
  // trace was cleared and is still open.
  EXPECT_EQ(machine_->closeCount(), 1u);
}

TEST_F(Events, DisableEndsAWaitInProgress) {
  session_ = openOnlyCard(bridgeCard(), LATTIX_OPTION_INTERRUPT);
  ASSERT_NE(session_, nullptr);
  LATTIX_IntEnable(session_);
  uint32_t words[4] = {};
  std::thread waiter([&] { LATTIX_IntWait(session_, words); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  LATTIX_IntDisable(session_);
  waiter.join();
  EXPECT_NE(words[2], 0u);
  // No interrupt was raised, so the count stays 0 and only the stopped flag tells why the wait
  // ended.
  EXPECT_EQ(words[0], 0u);
}

// A disable that comes while the waits are still being sent ends every one of them: two threads
// wait on the session while a third disables, sharing it without a lock as lattix.h allows
// (ThreadSanitizer runs this).
TEST_F(Events, DisableRacingWaitsEndsEveryOne) {
  session_ = openOnlyCard(bridgeCard(), LATTIX_OPTION_INTERRUPT);
  ASSERT_NE(session_, nullptr);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    LATTIX_IntEnable(session_);
    // The two waits may finish at the same moment, so each writes to an array of its own.
    uint32_t first[4] = {};
    uint32_t second[4] = {};
    std::thread waiter([&] { LATTIX_IntWait(session_, first); });
    std::thread other([&] { LATTIX_IntWait(session_, second); });
    // No sleep comes first, so the disable may reach the driver before, between or after the two
    // waits; a wait that missed it would hang its join.
    EXPECT_EQ(LATTIX_IntDisable(session_), static_cast<int32_t>(KPCI_STATUS_SUCCESS));
    waiter.join();
    other.join();
    EXPECT_NE(first[2], 0u);
    EXPECT_NE(second[2], 0u);
  }
}

TEST_F(Events, StopwatchMeasuresMicroseconds) {
  session_ = openOnlyCard(bridgeCard());
  ASSERT_NE(session_, nullptr);
  ASSERT_EQ(LATTIX_StartEvent(), 1);
  EXPECT_LT(LATTIX_StopEvent(), 1000u);
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const uint32_t elapsed = LATTIX_StopEvent();
  // The 2 ms sleep is 2000 us; the limits allow 10 us less and, for a busy machine, anything below
  // 200 ms.
  EXPECT_GE(elapsed, 1990u);
  EXPECT_LT(elapsed, 200000u);
}

TEST_F(Events, DmaBufferIsLockedAndUnlocked) {
  session_ = openOnlyCard(bridgeCard());
  ASSERT_NE(session_, nullptr);
  // The open itself asks for a driver-allocated buffer, whatever the record held before.
  KpciDma record;
  std::memset(&record, 0xA5, sizeof record);
  ASSERT_EQ(LATTIX_DMAOpen(session_, &record, 8192), 1);
  EXPECT_NE(record.handle, 0u);
  EXPECT_NE(record.user_address, 0u);
  EXPECT_EQ(record.bytes, 8192u);
  EXPECT_EQ(record.options, 1u);
  // 8192 bytes are two pages of 4096.
  EXPECT_EQ(record.page_count, 2u);
  EXPECT_EQ(LATTIX_DMAClose(session_, &record), static_cast<int32_t>(KPCI_STATUS_SUCCESS));
  // Counted before the refused open below, which may send a lock request of its own.
  EXPECT_EQ(requests(KPCI_REQUEST_DMA_LOCK), 1u);
  EXPECT_EQ(requests(KPCI_REQUEST_DMA_UNLOCK), 1u);

  // A buffer the driver will not lock (more pages than the record lists) gives 0.
  KpciDma refused{};
  EXPECT_EQ(LATTIX_DMAOpen(session_, &refused, (KPCI_MAX_DMA_PAGES + 1) * 4096), 0);
  EXPECT_EQ(refused.handle, 0u);
}

}  // namespace
}  // namespace lattix_test
