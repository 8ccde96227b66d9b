// Writing a filter clock's pots: the bytes on the bus, the failure code of each step, and the bus
// always stopped and given back.
#include <string>
#include <vector>

#include "board_fixture.h"

namespace {

using Trace = std::vector<std::string>;

// The bus switch, then the two AD5242 wipers and the AD5241, each closed by a stop; a bus delay
// follows every start, every instruction byte and every stop but the last.
Trace potSequence(const char* select, const char* x200, const char* r1, const char* r2,
                  const char* div, const char* r3) {
  const std::string w = "write ";
  // clang-format off
  return {"init", "unlock",
          "start 70", "delay", w + select, "stop", "delay",
          "start 2C", "delay", w + x200, "delay", w + r1, "stop", "delay",
          "start 2C", "delay", w + (x200[0] == '1' ? "90" : "80"), "delay", w + r2, "stop", "delay",
          "start 2D", "delay", w + div, "delay", w + r3,
          "stop", "lock"};
  // clang-format on
}

TEST_F(BoardTest, CalibrationCodesReachTheSelectedClock) {
  openBoard();
  EXPECT_EQ(BELLMOR_CalibrateClockRx(2, 128, 0, 5), SUCCESSFUL);
  EXPECT_EQ(fake::i2cTrace(), potSequence("04", "00", "80", "00", "00", "05"));

  fake::bridge().calls.clear();
  EXPECT_EQ(BELLMOR_CalibrateClockRx(0, 300, 0, 0), SUCCESSFUL);
  EXPECT_EQ(fake::i2cTrace(), potSequence("01", "00", "2C", "00", "00", "00"));
}

TEST_F(BoardTest, ClockFrequencyWritesTheSynthesisedCodes) {
  openBoard();
  // 999.9 Hz: x200 range, divider 1, R1 255, R2 1, R3 2 with the nominal calibration.
  EXPECT_EQ(BELLMOR_ClockFrequency(3, 999.9f), SUCCESSFUL);
  EXPECT_EQ(fake::i2cTrace(), potSequence("08", "10", "FF", "01", "00", "02"));
}

TEST_F(BoardTest, ClockFrequencyUsesTheLoadedRecordOfItsClock) {
  fake::bridge().eeprom.fill(255);
  const int record2[] = {64, 16, 128, 24};  // clock 2: R1 steps of 7812.5 ohm, both fine trims
  for (int i = 0; i < 4; ++i) fake::bridge().eeprom[8 + i] = record2[i];
  openBoard();
  // 1 MHz (200 kohm): R1 25 steps, R2 one step, R3 19 codes plus the trims 2 + 3.
  EXPECT_EQ(BELLMOR_ClockFrequency(2, 1000000.0f), SUCCESSFUL);
  EXPECT_EQ(fake::i2cTrace(), potSequence("04", "00", "19", "01", "00", "18"));
  // Clock 1 keeps the erased record, read as the nominal values.
  fake::bridge().calls.clear();
  EXPECT_EQ(BELLMOR_ClockFrequency(1, 1000000.0f), SUCCESSFUL);
  EXPECT_EQ(fake::i2cTrace(), potSequence("02", "00", "33", "00", "00", "13"));
}

TEST_F(BoardTest, ClockFrequencyLimits) {
  openBoard();
  EXPECT_EQ(BELLMOR_ClockFrequency(0, 7000000.0f), SUCCESSFUL);
  // 0 Hz, of either sign: x200 range, divider 100, every pot full.
  for (float zero : {0.0f, -0.0f}) {
    fake::bridge().calls.clear();
    EXPECT_EQ(BELLMOR_ClockFrequency(0, zero), SUCCESSFUL);
    EXPECT_EQ(fake::i2cTrace(), potSequence("01", "10", "FF", "FF", "08", "FF")) << zero;
  }
  fake::bridge().calls.clear();
  for (float refused : {7000000.5f, -1.0f, __builtin_nanf("")}) {
    EXPECT_EQ(BELLMOR_ClockFrequency(0, refused), ERROR_CLOCK_FREQUENCY_OUT_OF_RANGE) << refused;
  }
  EXPECT_TRUE(fake::bridge().calls.empty());
}

TEST_F(BoardTest, EachRefusedStepReportsItsCodeAndClosesTheBus) {
  // The acknowledged steps in bus order; the AD5242 is addressed once per wiper.
  const int codes[] = {
      ERROR_I2C_BUS_SELECT_ADDRESS,      ERROR_I2C_BUS_SELECT_DATA,  ERROR_I2C_AD5242_ADDRESS,
      ERROR_I2C_AD5242_POT0_INSTRUCTION, ERROR_I2C_AD5242_POT0_DATA, ERROR_I2C_AD5242_ADDRESS,
      ERROR_I2C_AD5242_POT1_INSTRUCTION, ERROR_I2C_AD5242_POT1_DATA, ERROR_I2C_AD5241_ADDRESS,
      ERROR_I2C_AD5241_POT0_INSTRUCTION, ERROR_I2C_AD5241_POT0_DATA};
  for (int step = 0; step < 11; ++step) {
    SCOPED_TRACE(step);
    fake::reset();
    openBoard();
    fake::bridge().refusedAck = step;
    EXPECT_EQ(BELLMOR_CalibrateClockRx(1, 1, 2, 3), codes[step]);
    const Trace trace = fake::i2cTrace();
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[trace.size() - 2], "stop");
    EXPECT_EQ(trace.back(), "lock");
    EXPECT_EQ(fake::bridge().ackCalls, step + 1);  // nothing is sent after the refusal
  }
}

TEST_F(BoardTest, EepromTransfersUseDeviceSevenThroughTheBridgeRegisters) {
  openBoard();
  fake::bridge().eeprom[9] = 0xA7;
  unsigned char value = 0;
  EXPECT_EQ(BELLMOR_EEPROMRead(9, &value), SUCCESSFUL);
  EXPECT_EQ(value, 0xA7);
  EXPECT_EQ(BELLMOR_EEPROMWrite(200, 0x5A), SUCCESSFUL);
  const std::vector<fake::Call> expected = {{"LATTIX_EEPROMRead", {7, 9, 0}},
                                            {"LATTIX_EEPROMWrite", {7, 200, 0x5A, 0}}};
  EXPECT_EQ(fake::bridge().calls, expected);
  // The calibration table changes only at the next full open.
  EXPECT_EQ(bellmor::boardState().calibration[9], 0);
}

TEST_F(BoardTest, EepromFailuresLeaveTheValueUntouched) {
  openBoard();
  fake::bridge().eeprom[3] = -1;
  fake::bridge().eepromWriteFails = true;
  unsigned char value = 0x11;
  EXPECT_EQ(BELLMOR_EEPROMRead(3, &value), ERROR_I2C_EEPROM_READ_ERROR);
  EXPECT_EQ(value, 0x11);
  EXPECT_EQ(BELLMOR_EEPROMWrite(3, 1), ERROR_I2C_EEPROM_WRITE_ERROR);

  fake::bridge().calls.clear();
  EXPECT_EQ(BELLMOR_EEPROMRead(3, nullptr), ERROR_I2C_EEPROM_READ_ERROR);
  EXPECT_TRUE(fake::bridge().calls.empty());
}

}  // namespace
