// The control byte's lock, unlock and latch rules, its read-back of the data line, and the
// recording of the local-bus reset and of every write.
#include <gtest/gtest.h>

#include "sim/bellmor/board_i2c.h"

namespace {

using sim::bellmor::BoardI2c;

struct WriteCase {
  const char* what;
  std::vector<uint8_t> writes;
  uint8_t expectedRead;
};

TEST(BellmorControlByte, LockUnlockAndLatchRules) {
  // Power-up: locked, lines released (data reads high), reset released.
  const WriteCase cases[] = {
      {"power-up", {}, 0xCE},
      {"locked byte ignores writes", {0x00}, 0xCE},
      {"key unlocks only", {0xA5}, 0x8E},
      {"unlocked write stores bits 0,2,3,4,5,7", {0xA5, 0xBF}, 0xBF},
      {"bit 1 is read-only: data released reads high", {0xA5, 0x8D}, 0x8F},
      {"lock write changes nothing else", {0xA5, 0x81, 0xC0}, 0xC1},
      {"the library's lock leaves bit 0 clear", {0xA5, 0x8F, 0x8E, 0xCF}, 0xCE},
      {"lock then write is ignored", {0xA5, 0x8D, 0x40, 0x31}, 0xCF},
  };
  for (const WriteCase& c : cases) {
    BoardI2c board;
    for (uint8_t value : c.writes) board.control().write(value);
    EXPECT_EQ(board.control().read(), c.expectedRead) << c.what;
  }
}

TEST(BellmorControlByte, DataBitReadsTheWireNotTheDrive) {
  BoardI2c board;
  board.control().write(0xA5);
  board.control().write(0x89);  // data driven low
  EXPECT_EQ(board.control().read() & 0x02, 0);
  board.control().write(0x8D);  // released
  EXPECT_EQ(board.control().read() & 0x02, 0x02);
  board.lines().setDataHeldLow(true);
  EXPECT_EQ(board.control().read() & 0x02, 0);
}

TEST(BellmorControlByte, ResetPulseIsRecordedWithCounterTimes) {
  BoardI2c board;
  std::vector<bool> seen;
  board.control().onReset([&](bool asserted) { seen.push_back(asserted); });
  // The bridge library's pulse: key, read, clear bit 7, lock; wait; key, read, set bit 7, lock.
  board.control().write(0xA5);
  uint8_t r = board.control().read();
  board.control().write(r & 0x7F);
  board.control().write((r & 0x7F) | 0x40);
  EXPECT_TRUE(board.control().resetAsserted());
  board.control().write(0xA5);
  r = board.control().read();
  board.control().write(r | 0x80);
  board.control().write(r | 0xC0);
  EXPECT_FALSE(board.control().resetAsserted());

  const auto& edges = board.control().resetEdges();
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_TRUE(edges[0].asserted);
  EXPECT_FALSE(edges[1].asserted);
  EXPECT_LE(edges[0].counter, edges[1].counter);
  EXPECT_GT(edges[0].counter, 0);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

// Every write is logged with its stamp, also those a locked byte ignores; a full log drops the
// oldest.
TEST(BellmorControlByte, WritesAreLoggedInOrderWithinTheLimit) {
  using sim::bellmor::ControlByte;
  BoardI2c board;
  board.control().write(0x00);
  board.control().write(0xA5);
  auto writes = board.control().writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].value, 0x00);
  EXPECT_EQ(writes[1].value, 0xA5);
  EXPECT_GT(writes[0].counter, 0);
  EXPECT_LE(writes[0].counter, writes[1].counter);

  for (size_t i = 0; i < ControlByte::kWriteLogLimit; ++i)
    board.control().write(static_cast<uint8_t>(i % 2 == 0 ? 0x8D : 0x85));
  writes = board.control().writes();
  ASSERT_EQ(writes.size(), ControlByte::kWriteLogLimit);
  EXPECT_EQ(writes.front().value, 0x8D) << "the two first writes were dropped";
  EXPECT_EQ(writes.back().value, 0x85);
  for (size_t i = 1; i < writes.size(); ++i) ASSERT_LE(writes[i - 1].counter, writes[i].counter);
  board.control().clearWrites();
  EXPECT_TRUE(board.control().writes().empty());
}

}  // namespace
