// Library mode 0: before any count that found cards or the counting driver. Nothing in this
// binary may count a card.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kpci.h"
#include "sim_fixture.h"

namespace lattix_test {
namespace {

class Mode0 : public SimTest {
 protected:
  // Never dereferenced in mode 0.
  LATTIX_Session* stale_ = reinterpret_cast<LATTIX_Session*>(&marker_);
  // Real storage behind stale_: a write through the pointer would change it from 0, which
  // SessionFunctionsDoNothing checks.
  uint64_t marker_ = 0;
};

// Both out parameters start with marker values, because outside mode 0 a failed open does write
// its code, such as -25 when there is no card.
void expectOpenWritesNothing() {
  LATTIX_Session* session = reinterpret_cast<LATTIX_Session*>(0x1);
  int32_t code = 12345;
  EXPECT_EQ(LATTIX_Open(&session, kVendor, kDevice, 0, 0, &code), 0);
  EXPECT_EQ(session, reinterpret_cast<LATTIX_Session*>(0x1));
  EXPECT_EQ(code, 12345);
}

TEST_F(Mode0, OpenBeforeAnyCountWritesNeitherOutParameter) {
  add(bridgeCard());
  expectOpenWritesNothing();
  EXPECT_EQ(requests(), 0u);
}

TEST_F(Mode0, CountThatReachedNoDriverLeavesModeZero) {
  add(bridgeCard());
  sim::Faults faults;
  faults.noDriver = true;
  machine_->setFaults(faults);
  testing::internal::CaptureStdout();
  EXPECT_EQ(LATTIX_CountCards(kVendor, kDevice), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot open WinDriver device\n");
  // The simulated driver is reachable again from here, yet the open is still refused: the mode
  // follows from what the count reached, not from what the driver could do now.
  machine_->setFaults(sim::Faults{});
  expectOpenWritesNothing();
}

// Reads give 0, while writes, block transfers and the close give -1; the pointer and window
// queries answer 0, and nothing is sent to the driver.
TEST_F(Mode0, SessionFunctionsDoNothing) {
  void* pointer = nullptr;
  EXPECT_EQ(LATTIX_ReadSpaceByte(stale_, 0, 0), 0u);
  EXPECT_EQ(LATTIX_ReadRegDWord(stale_, 0), 0u);
  EXPECT_EQ(LATTIX_WriteSpaceDWord(stale_, 3, 0, 1), -1);
  EXPECT_EQ(LATTIX_WriteRegByte(stale_, 0x78, 1), -1);
  uint32_t block = 0;
  EXPECT_EQ(LATTIX_ReadSpaceBlock(stale_, 0, &block, 4, 2), -1);
  EXPECT_EQ(LATTIX_GetPointerToSpace(stale_, 2, 0, &pointer), 0);
  EXPECT_EQ(LATTIX_ReadConfigDWord(stale_, 0), 0u);
  EXPECT_EQ(LATTIX_WriteConfigByte(stale_, 0x78, 1), -1);
  EXPECT_EQ(LATTIX_IsAddrSpaceActive(stale_, 2), 0);
  EXPECT_EQ(LATTIX_Close(stale_), -1);
  EXPECT_EQ(pointer, nullptr);
  EXPECT_EQ(marker_, 0u);
  EXPECT_EQ(requests(), 0u);
  EXPECT_EQ(connections(), 0u);
}

TEST_F(Mode0, IdentityWithoutACount) {
  char text[11];
  // Filled so that the zeros below must have been written; after a count that finds cards, text[9]
  // is 3 instead (sessions_test).
  std::memset(text, 0x55, sizeof text);
  EXPECT_EQ(LATTIX_GetVendorExtensions(text), text);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(text[9], 0);
  EXPECT_EQ(text[10], 0);
  EXPECT_EQ(LATTIX_GetVersion(), 1u);
  const uint32_t version = LATTIX_GetVersion();
  uint8_t bytes[4];
  std::memcpy(bytes, &version, 4);
  // Version 1 has its low byte first in memory, so this holds on a little-endian machine.
  EXPECT_EQ(bytes[0], 1);
}

TEST_F(Mode0, StopwatchWithoutTimerBase) {
  EXPECT_EQ(LATTIX_StartEvent(), 0);
  EXPECT_EQ(LATTIX_StopEvent(), 0u);
}

}  // namespace
}  // namespace lattix_test
