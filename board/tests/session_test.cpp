/*
 * Checks what opening and closing a board sends to the bridge library, which result codes callers
 * get and what outlives a session. Tests set the answers of a recording fake, make the BELLMOR
 * calls, then compare the call log, the results or the calibration table. Session, table and
 * control word shadows are process-wide, so expectations such as an all-zero table hold only from
 * a fresh state.
 */
#include <vector>

#include "board_fixture.h"

namespace {

using fake::bridge;
using fake::Call;
using fake::callsNamed;

// The table as callers see it; it needs no session and makes no bridge call.
std::vector<int32_t> calibrationTable() {
  const size_t callsBefore = bridge().calls.size();
  // The fill of -1 lies outside the byte range, so an entry that the call left alone shows up in
  // the comparisons.
  std::vector<int32_t> table(16, -1);
  EXPECT_EQ(BELLMOR_CalibrationTable(table.data()), SUCCESSFUL);
  EXPECT_EQ(bridge().calls.size(), callsBefore);
  return table;
}

TEST_F(BoardTest, OpenBoardRunsTheFullSequenceInOrder) {
  for (int a = 0; a < 16; ++a) bridge().eeprom[a] = 100 + a;
  ASSERT_EQ(BELLMOR_OpenBoard(0), SUCCESSFUL);

  std::vector<Call> expected = {
      {"LATTIX_CountCards", {0x11B0, 0x0200}},
      {"LATTIX_Open", {0x11B0, 0x0200, 0, 0}},
      {"LATTIX_ReadRegDWord", {0x1C}},
      {"LATTIX_WriteRegDWord", {0x84, bridge().register1C}},
  };
  for (int reg : {0x94, 0x98, 0x9C, 0xA0, 0xA4}) {
    // The literal is unsigned and widens to a positive int64_t, so the logs match only if the fake
    // records the dword unsigned, although the bridge function takes an int.
    expected.push_back({"LATTIX_WriteRegDWord", {reg, 0x81038589}});
  }
  // Device 7 is I2C address 0x57 (7 | 0x50), and the final 0 routes the access through register
  // window 2.
  for (int a = 0; a < 16; ++a) expected.push_back({"LATTIX_EEPROMRead", {7, a, 0}});
  expected.push_back({"LATTIX_PulseLocalReset", {30, 0}});
  EXPECT_EQ(bridge().calls, expected);
  EXPECT_EQ(calibrationTable()[15], 115);
  // The shadows are not written by the open.
  EXPECT_TRUE(fake::wordWrites().empty());
}

// With no card the count error wins over the range error, as board 5 of 0 shows.
TEST_F(BoardTest, CardCountAndBoardNumberAreCheckedBeforeTheOpen) {
  struct Case {
    uint32_t cards;
    int board;
    int expected;
  };
  const Case cases[] = {
      {0, 0, ERROR_NO_BOARDS_INSTALLED},
      {0, 5, ERROR_NO_BOARDS_INSTALLED},
      {2, 2, ERROR_BOARD_NUMBER_OUT_OF_RANGE},
      {2, -1, ERROR_BOARD_NUMBER_OUT_OF_RANGE},
  };
  for (const Case& c : cases) {
    for (auto open : {BELLMOR_OpenBoard, BELLMOR_OpenBoard_I2C}) {
      fake::reset();
      bridge().cardCount = c.cards;
      EXPECT_EQ(open(c.board), c.expected) << c.cards << " cards, board " << c.board;
      EXPECT_TRUE(callsNamed("LATTIX_Open").empty());
    }
  }
}

TEST_F(BoardTest, RefusedOpenPassesTheBridgeCodeThroughAndHoldsNoSession) {
  for (int code : {-23, -24, -25, -26, -27, -28}) {
    fake::reset();
    bridge().openFailure = code;
    EXPECT_EQ(BELLMOR_OpenBoard(0), code);
    EXPECT_EQ(BELLMOR_OpenBoard_I2C(0), code);
    EXPECT_TRUE(callsNamed("LATTIX_ReadRegDWord").empty());
    // Valid arguments get past the argument checks, so this code shows that neither refused open
    // left a session behind.
    EXPECT_EQ(BELLMOR_GainLevel(0, 1), ERROR_NO_BOARDS_INSTALLED);
  }
}

// An erased 255 becomes 128 at an even address and 0 at an odd one. Address 6 shows that a stored
// 0 is kept rather than replaced by 128, and address 4 that 254 does not count as erased.
TEST_F(BoardTest, CalibrationLoadReplacesOnlyErasedBytes) {
  bridge().eeprom.fill(255);
  bridge().eeprom[4] = 254;
  bridge().eeprom[5] = 0;
  bridge().eeprom[6] = 0;
  ASSERT_EQ(BELLMOR_OpenBoard(0), SUCCESSFUL);
  EXPECT_EQ(calibrationTable(),
            (std::vector<int32_t>{128, 0, 128, 0, 254, 0, 0, 0, 128, 0, 128, 0, 128, 0, 128, 0}));
}

TEST_F(BoardTest, CalibrationTableRefusesANullTableAndOutlivesTheSession) {
  EXPECT_EQ(BELLMOR_CalibrationTable(nullptr), ERROR_I2C_EEPROM_READ_ERROR);
  for (int a = 0; a < 16; ++a) bridge().eeprom[a] = 30 + a;
  ASSERT_EQ(BELLMOR_OpenBoard(0), SUCCESSFUL);
  ASSERT_EQ(BELLMOR_CloseBoard(0), SUCCESSFUL);
  EXPECT_EQ(calibrationTable()[7], 37);
}

TEST_F(BoardTest, FailedEepromReadsKeepTheFormerEntries) {
  for (int a = 0; a < 16; ++a) bridge().eeprom[a] = 10 + a;
  ASSERT_EQ(BELLMOR_OpenBoard(0), SUCCESSFUL);
  BELLMOR_CloseBoard(0);
  bridge().eeprom.fill(-1);
  bridge().eeprom[3] = 77;
  // The open succeeds although 15 of its 16 reads fail; entries 0 and 15 still hold 10 + 0 and 10
  // + 15 from the first open.
  ASSERT_EQ(BELLMOR_OpenBoard(0), SUCCESSFUL);
  const auto table = calibrationTable();
  EXPECT_EQ(table[0], 10);
  EXPECT_EQ(table[3], 77);
  EXPECT_EQ(table[15], 25);
}

TEST_F(BoardTest, OpenForEepromWorkLeavesBridgeAndCalibrationAlone) {
  bridge().eeprom.fill(42);
  ASSERT_EQ(BELLMOR_OpenBoard_I2C(0), SUCCESSFUL);
  ASSERT_EQ(BELLMOR_CloseBoard(0), SUCCESSFUL);
  const std::vector<Call> expected = {{"LATTIX_CountCards", {0x11B0, 0x0200}},
                                      {"LATTIX_Open", {0x11B0, 0x0200, 0, 0}},
                                      {"LATTIX_Close", {0}}};
  EXPECT_EQ(bridge().calls, expected);
  // The zeros are the state before any load; the 42s would show here if this open had read the
  // EEPROM.
  EXPECT_EQ(calibrationTable(), std::vector<int32_t>(16, 0));
}

TEST_F(BoardTest, CloseWithoutSessionCallsNothing) {
  EXPECT_EQ(BELLMOR_CloseBoard(0), SUCCESSFUL);
  openBoard();
  EXPECT_EQ(BELLMOR_CloseBoard(1), SUCCESSFUL);
  EXPECT_EQ(BELLMOR_CloseBoard(1), SUCCESSFUL);
  EXPECT_EQ(callsNamed("LATTIX_Close").size(), 1u);
  EXPECT_EQ(bridge().calls.size(), 1u);
}

TEST_F(BoardTest, OpenWhileHoldingReplacesTheSessionAndAFailedOpenKeepsIt) {
  bridge().cardCount = 2;
  ASSERT_EQ(BELLMOR_OpenBoard(0), SUCCESSFUL);
  // The earlier session is left open in the bridge library, not closed.
  ASSERT_EQ(BELLMOR_OpenBoard_I2C(1), SUCCESSFUL);
  EXPECT_TRUE(callsNamed("LATTIX_Close").empty());

  bridge().openFailure = ERROR_OPEN_DEVICE_DRIVER_DEVICE_ALREADY_IN_USE;
  EXPECT_EQ(BELLMOR_OpenBoard(0), ERROR_OPEN_DEVICE_DRIVER_DEVICE_ALREADY_IN_USE);
  bridge().calls.clear();
  ASSERT_EQ(BELLMOR_GainLevel(0, 1), SUCCESSFUL);
  EXPECT_EQ(fake::wordWrites(), std::vector<Call>{wordWrite(0x100, 0, 1)});
  bridge().calls.clear();
  // Passing 0 still closes the session on card 1: the argument does not select the session, and
  // the failed open has not displaced it.
  BELLMOR_CloseBoard(0);
  EXPECT_EQ(bridge().calls, (std::vector<Call>{{"LATTIX_Close", {1}}}));
}

TEST_F(BoardTest, ShadowsCarryOverToTheNextBoard) {
  bridge().cardCount = 2;
  ASSERT_EQ(BELLMOR_OpenBoard(0), SUCCESSFUL);
  ASSERT_EQ(BELLMOR_GainLevel(0, 4), SUCCESSFUL);  // code 3
  BELLMOR_CloseBoard(0);
  ASSERT_EQ(BELLMOR_OpenBoard(1), SUCCESSFUL);
  bridge().calls.clear();
  ASSERT_EQ(BELLMOR_GainLevel(1, 2), SUCCESSFUL);  // code 1
  // Both channels share the word at 0x100: code 3 of channel 0 in the low four bits and code 1 of
  // channel 1 in the next four give 0x13. The 3 was set on board 0, yet board 1 receives it.
  EXPECT_EQ(fake::wordWrites(), std::vector<Call>{wordWrite(0x100, 0x13, 1)});
}

TEST_F(BoardTest, WithoutSessionArgumentChecksComeFirstAndTheBridgeIsNotReached) {
  struct Case {
    const char* call;
    int result;
    int expected;
  };
  unsigned char byte = 0;
  // The calls run while this array is built, so the loop below only compares stored results.
  // Paired rows show the order of checks: ClockSource(0, 8) reports the bad source, while
  // ClockSource(0, 1) gets as far as the missing session.
  const Case cases[] = {
      {"GainLevel(8, 0)", BELLMOR_GainLevel(8, 0), ERROR_CHANNEL_NUMBER_OUT_OF_RANGE},
      {"GainLevel(0, 11)", BELLMOR_GainLevel(0, 11), ERROR_GAIN_OUT_OF_RANGE},
      {"GainLevel(0, 1)", BELLMOR_GainLevel(0, 1), ERROR_NO_BOARDS_INSTALLED},
      {"BypassChannel", BELLMOR_BypassChannel(0, 1), ERROR_NO_BOARDS_INSTALLED},
      {"AC_Couple", BELLMOR_AC_Couple(0, 1), ERROR_NO_BOARDS_INSTALLED},
      {"FilterType", BELLMOR_FilterType(0, 1), ERROR_NO_BOARDS_INSTALLED},
      {"ClockSource(0, 8)", BELLMOR_ClockSource(0, 8), ERROR_CLOCK_SOURCE_OUT_OF_RANGE},
      {"ClockSource(0, 1)", BELLMOR_ClockSource(0, 1), ERROR_NO_BOARDS_INSTALLED},
      {"BandPassMode", BELLMOR_BandPassMode(1), ERROR_NO_BOARDS_INSTALLED},
      {"ClockFrequency(4, 1)", BELLMOR_ClockFrequency(4, 1.0f), ERROR_CLOCK_NUMBER_OUT_OF_RANGE},
      {"ClockFrequency(0, 8e6)", BELLMOR_ClockFrequency(0, 8e6f),
       ERROR_CLOCK_FREQUENCY_OUT_OF_RANGE},
      {"ClockFrequency(0, 1)", BELLMOR_ClockFrequency(0, 1.0f), ERROR_NO_BOARDS_INSTALLED},
      {"PacerClock(0, 2)", BELLMOR_PacerClock(0, 2), ERROR_CLOCK_SOURCE_OUT_OF_RANGE},
      {"PacerClock(0, 0)", BELLMOR_PacerClock(0, 0), ERROR_NO_BOARDS_INSTALLED},
      {"CalibrateClockRx(4)", BELLMOR_CalibrateClockRx(4, 0, 0, 0),
       ERROR_CLOCK_NUMBER_OUT_OF_RANGE},
      {"CalibrateClockRx(0)", BELLMOR_CalibrateClockRx(0, 0, 0, 0), ERROR_NO_BOARDS_INSTALLED},
      {"EEPROMRead", BELLMOR_EEPROMRead(0, &byte), ERROR_NO_BOARDS_INSTALLED},
      {"EEPROMWrite", BELLMOR_EEPROMWrite(0, 1), ERROR_NO_BOARDS_INSTALLED},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.call;
  EXPECT_TRUE(bridge().calls.empty());
}

}  // namespace
