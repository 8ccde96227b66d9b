// The card's I2C bus driven at line level: what the devices decode from hand-made transactions,
// the EEPROM's write cycle, and the fault switches.
#include <gtest/gtest.h>

#include <array>
#include <chrono>

#include "bellmor_line_driver.h"
#include "sim/bellmor/board_i2c.h"

namespace {

using sim::bellmor::BoardI2c;
using sim::i2c::I2cEvent;
using Kind = sim::i2c::I2cEvent::Kind;
using namespace std::chrono_literals;

class BellmorI2cTest : public ::testing::Test {
 protected:
  BellmorI2cTest()
      : board([this] { return now; }),
        master([this] { return board.control().read(); },
               [this](uint8_t v) { board.control().write(v); }) {
    master.unlock();
    master.stop();
    board.bus().clearTrace();
  }

  bool writeEeprom(uint8_t address, uint8_t value) {
    const bool ok = master.start(0x57, false) && master.write8(address) && master.write8(value);
    master.stop();
    return ok;
  }

  // Random read: address written, repeated start, `count` sequential reads.
  std::vector<uint8_t> readEeprom(uint8_t address, size_t count) {
    std::vector<uint8_t> bytes;
    if (master.start(0x57, false) && master.write8(address) && master.start(0x57, true)) {
      for (size_t i = 0; i < count; ++i) bytes.push_back(master.read8(i + 1 < count));
    }
    master.stop();
    return bytes;
  }

  std::chrono::nanoseconds now{0};
  BoardI2c board;
  bellmor_test::LineDriver master;
};

TEST_F(BellmorI2cTest, EepromByteWriteAndRandomReadDecodeAsBusEvents) {
  ASSERT_TRUE(writeEeprom(0x05, 0x3C));
  EXPECT_EQ(board.eeprom().contents()[0x05], 0x3C);
  now += 5ms;
  board.bus().clearTrace();
  EXPECT_EQ(readEeprom(0x05, 1), std::vector<uint8_t>{0x3C});
  const std::deque<I2cEvent> expected = {{Kind::Start, 0xAE, true},
                                         {Kind::Write, 0x05, true},
                                         {Kind::RepeatedStart, 0xAF, true},
                                         {Kind::Read, 0x3C, false},
                                         {Kind::Stop}};
  EXPECT_EQ(board.bus().trace(), expected);
}

// A device may change the data line only while the clock is low: its acknowledge after the
// eighth falling edge, each read bit after a falling edge. A change at a rising edge or while the
// clock is high would be a start or stop on a real bus.
TEST_F(BellmorI2cTest, DevicesChangeTheDataLineOnlyWhileTheClockIsLow) {
  std::array<uint8_t, 256> contents;
  for (size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<uint8_t>(0xA5 - i);
  board.eeprom().setContents(contents);
  unsigned risingEdges = 0;
  bool devicePhaseFault = false;
  bellmor_test::LineDriver watched(
      [this] { return board.control().read(); },
      [&](uint8_t value) {
        const uint8_t before = board.control().read();
        board.control().write(value);
        const uint8_t after = board.control().read();
        const bool clockHigh = (before & 0x08) != 0;
        const bool masterDataChanged = ((before ^ value) & 0x04) != 0;
        if ((value & 0x08) != 0 && !clockHigh) ++risingEdges;
        // With the clock high or rising, only the master moves data.
        if (((value & 0x08) != 0) && !masterDataChanged && ((before ^ after) & 0x02) != 0) {
          devicePhaseFault = true;
        }
      });
  ASSERT_TRUE(watched.start(0x57, false) && watched.write8(0x10) && watched.start(0x57, true));
  EXPECT_EQ(watched.read8(true), static_cast<uint8_t>(0xA5 - 0x10));
  EXPECT_EQ(watched.read8(false), static_cast<uint8_t>(0xA5 - 0x11));
  watched.stop();
  // Address and byte address, repeated start with its address, two bytes read, the stop.
  EXPECT_EQ(risingEdges, 9 + 9 + (1 + 9) + 9 + 9 + 1);
  EXPECT_FALSE(devicePhaseFault);
}

TEST_F(BellmorI2cTest, EepromSequentialReadWrapsAndPageWriteStaysInPage) {
  std::array<uint8_t, 256> contents;
  for (size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<uint8_t>(i ^ 0x5A);
  board.eeprom().setContents(contents);
  EXPECT_EQ(readEeprom(0xFE, 3), (std::vector<uint8_t>{0xFE ^ 0x5A, 0xFF ^ 0x5A, 0x5A}));

  // Three data bytes from address 6 fill 6 and 7, then wrap to the page's start, 0.
  ASSERT_TRUE(master.start(0x57, false) && master.write8(6) && master.write8(1) &&
              master.write8(2) && master.write8(3));
  master.stop();
  EXPECT_EQ(board.eeprom().contents()[6], 1);
  EXPECT_EQ(board.eeprom().contents()[7], 2);
  EXPECT_EQ(board.eeprom().contents()[0], 3);
  EXPECT_EQ(board.eeprom().contents()[8], 8 ^ 0x5A);

  // Round the page twice: the latest byte for an address is the one stored.
  now += 5ms;
  ASSERT_TRUE(master.start(0x57, false) && master.write8(0x1E));
  for (uint8_t value = 1; value <= 19; ++value) ASSERT_TRUE(master.write8(value));
  master.stop();
  const uint8_t page[] = {19, 12, 13, 14, 15, 16, 17, 18};
  for (unsigned n = 0; n < 8; ++n) EXPECT_EQ(board.eeprom().contents()[0x18 + n], page[n]) << n;
  EXPECT_EQ(board.eeprom().contents()[0x20], 0x20 ^ 0x5A);
}

TEST_F(BellmorI2cTest, EepromRefusesItsAddressDuringTheWriteCycle) {
  ASSERT_TRUE(writeEeprom(0x10, 0x42));
  now += 4900us;
  EXPECT_FALSE(master.start(0x57, false));
  master.stop();
  now += 200us;
  EXPECT_TRUE(master.start(0x57, false));
  master.stop();
  // Setting the address pointer alone writes nothing and starts no write cycle.
  EXPECT_TRUE(master.start(0x57, false));
  master.stop();
  EXPECT_EQ(board.eeprom().contents()[0x10], 0x42);
}

TEST_F(BellmorI2cTest, EepromWriteAbandonedByRepeatedStartStoresNothing) {
  ASSERT_TRUE(master.start(0x57, false) && master.write8(0x20) && master.write8(0x99));
  ASSERT_TRUE(master.start(0x57, true));
  EXPECT_EQ(master.read8(false), 0xFF);
  master.stop();
  EXPECT_EQ(board.eeprom().contents()[0x20], 0xFF);
  EXPECT_FALSE(board.eeprom().writeCycleActive());
}

TEST_F(BellmorI2cTest, SwitchConnectsOnlyTheSelectedBranchesPots) {
  ASSERT_TRUE(master.start(0x70, false) && master.write8(0x04));
  master.stop();
  ASSERT_TRUE(master.start(0x2C, false) && master.write8(0x10) && master.write8(77));
  master.stop();
  ASSERT_TRUE(master.start(0x2C, false) && master.write8(0x90) && master.write8(33));
  master.stop();
  ASSERT_TRUE(master.start(0x2D, false) && master.write8(0x08) && master.write8(200));
  master.stop();

  const sim::bellmor::ClockPots pots = board.clockPots(2);
  EXPECT_EQ(pots.r1, 77);
  EXPECT_EQ(pots.r2, 33);
  EXPECT_EQ(pots.r3, 200);
  EXPECT_TRUE(pots.x200);
  EXPECT_FALSE(pots.divide10);
  EXPECT_TRUE(pots.divide100);
  EXPECT_EQ(board.ad5242(2).received(), (std::vector<uint8_t>{0x10, 77, 0x90, 33}));
  for (unsigned other : {0u, 1u, 3u}) EXPECT_TRUE(board.ad5242(other).received().empty());

  // Reads return the switch's control byte and the pot's selected wiper.
  ASSERT_TRUE(master.start(0x70, true));
  EXPECT_EQ(master.read8(false), 0x04);
  master.stop();
  ASSERT_TRUE(master.start(0x2C, true));
  EXPECT_EQ(master.read8(false), 33);
  master.stop();

  // With the switch open no pot answers.
  ASSERT_TRUE(master.start(0x70, false) && master.write8(0x00));
  master.stop();
  EXPECT_FALSE(master.start(0x2C, false));
  master.stop();
}

TEST_F(BellmorI2cTest, TwoConnectedBranchesBothTakeAWrite) {
  ASSERT_TRUE(master.start(0x70, false) && master.write8(0x03));
  master.stop();
  ASSERT_TRUE(master.start(0x2D, false) && master.write8(0x10) && master.write8(9));
  master.stop();
  EXPECT_EQ(board.clockPots(0).r3, 9);
  EXPECT_EQ(board.clockPots(1).r3, 9);
  EXPECT_EQ(board.clockPots(2).r3, 128);
}

TEST_F(BellmorI2cTest, AbsentDeviceAcknowledgesNothing) {
  board.eeprom().setAbsent(true);
  EXPECT_FALSE(master.start(0x57, false));
  master.stop();
  board.busSwitch().setControl(0x01);
  board.busSwitch().setAbsent(true);
  EXPECT_FALSE(master.start(0x2C, false));  // nothing routed through an absent switch
  master.stop();
}

TEST_F(BellmorI2cTest, RefusedByteIsNotAcknowledgedAndNotKept) {
  board.busSwitch().setControl(0x01);
  board.ad5242(0).refuseByte(3);  // address, instruction, then the data byte
  EXPECT_TRUE(master.start(0x2C, false));
  EXPECT_TRUE(master.write8(0x00));
  EXPECT_FALSE(master.write8(50));
  master.stop();
  EXPECT_EQ(board.clockPots(0).r1, 128);
  // The fault refuses one byte only.
  EXPECT_TRUE(master.start(0x2C, false) && master.write8(0x00) && master.write8(50));
  master.stop();
  EXPECT_EQ(board.clockPots(0).r1, 50);
}

TEST_F(BellmorI2cTest, DataLineHeldLowReachesNoDeviceAndLooksLikeAcknowledges) {
  board.lines().setDataHeldLow(true);
  EXPECT_FALSE(master.sample());
  // A stuck-low data line reads as an acknowledge, but no start condition ever happens.
  EXPECT_TRUE(writeEeprom(0x01, 0x11));
  EXPECT_TRUE(board.bus().trace().empty());
  EXPECT_EQ(board.eeprom().contents()[0x01], 0xFF);
  board.lines().setDataHeldLow(false);
  EXPECT_TRUE(master.sample());
  EXPECT_TRUE(writeEeprom(0x01, 0x11));
  EXPECT_EQ(board.eeprom().contents()[0x01], 0x11);
}

}  // namespace
