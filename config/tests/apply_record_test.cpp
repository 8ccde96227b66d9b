/*
 * Checks that an apply record survives encoding and decoding, and that it speaks for a board only
 * while the board's state equals the recorded one. The fixture installs board places that lead
 * into a temporary folder and to its own board member, so a test decides what reading the board
 * gives. Apply() writes a record through ApplyRecording, and checkApplyRecord() then tells how it
 * stands against a given state.
 */
#include "apply_record.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "settings_file.h"

namespace bellmor::config {
namespace {

// Only the gain word varies; the rest is fixed, so two states made with the same gain compare
// equal.
BoardState StateWithGain(uint32_t gain) {
  BoardState state;
  state.gainWord = gain;
  state.switchWord = 0x3FC00000;
  state.clocks[2] = {255, 17, 199, true, false, true};
  return state;
}

TEST(ApplyRecordText, KeepsTheSettingsBytesAndTheProducedState) {
  ApplyRecord record;
  record.setting.m_boardNumber = 2;
  record.setting.m_filterType[3] = 6;
  record.setting.m_fc[1] = std::nanf("");
  record.setting.m_clockFrequency[0] = -0.0f;
  record.program = "bellmor";
  record.time = "2027-01-01T01:00:00Z";
  record.produced = StateWithGain(0xC000);
  const auto back = decodeApplyRecord(encodeApplyRecord(record));
  ASSERT_TRUE(back);
  // Compared as encoded bytes because field comparison would mislead: the NaN in m_fc[1] is
  // unequal even to itself, and -0.0f equals 0.0f, so a lost sign would go unnoticed.
  EXPECT_EQ(encodeSettings(back->setting), encodeSettings(record.setting));
  EXPECT_EQ(back->program, "bellmor");
  EXPECT_EQ(back->time, record.time);
  EXPECT_EQ(back->produced, record.produced);
  record.produced.reset();
  // A record without a produced state still decodes, and the state comes back empty instead of as
  // a default one.
  EXPECT_FALSE(decodeApplyRecord(encodeApplyRecord(record))->produced);
  EXPECT_FALSE(decodeApplyRecord("{\"setting\":\"00\"}"));
  EXPECT_FALSE(decodeApplyRecord("not json"));
}

// A record counts only while the board holds what its apply produced.
class ApplyRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    BoardPlaces places = nowhere();
    places.applyRecordFile = [this](int board) {
      // Nothing here creates the records subfolder, so writing the first record has to.
      return folder.filePath(QStringLiteral("records/board-%1").arg(board)).toStdString();
    };
    // Reads the member at the time of the call, whatever the board number, so assigning to board
    // changes what the next apply reads back.
    places.readState = [this](int) { return board; };
    installBoardPlaces(places);
  }
  // The installed callbacks hold this fixture's address, so they must be replaced before it is
  // destroyed.
  void TearDown() override { installBoardPlaces(nowhere()); }

  static BoardSetting Setting(int filterType) {
    BoardSetting setting;
    setting.m_boardNumber = 1;
    for (int& type : setting.m_filterType) type = filterType;
    return setting;
  }
  // `reached` says whether the apply got as far as the board, `succeeded` whether it went through.
  // A failed apply is no problem for finish(), which must still return none.
  void Apply(int filterType, bool reached, bool succeeded) {
    ApplyRecording recording(1);
    const auto problem = recording.finish(Setting(filterType), reached, succeeded);
    EXPECT_FALSE(problem) << *problem;
  }

  QTemporaryDir folder;
  std::optional<BoardState> board = StateWithGain(0x100);
};

TEST_F(ApplyRecordingTest, AMatchingBoardGivesTheRecordsFieldsAndAnyChangeMakesThemUnknown) {
  EXPECT_EQ(checkApplyRecord(1, *board).standing, RecordStanding::NoRecord);
  Apply(6, true, true);
  RecordCheck check = checkApplyRecord(1, *board);
  ASSERT_EQ(check.standing, RecordStanding::Matches);
  EXPECT_EQ(knownFilterType(check, 3).filterType, 6);
  EXPECT_EQ(check.record->program, recordingProgram());

  BoardState changed = *board;
  changed.clocks[2].r3 = 198;  // one pot step
  // The gain and switch words still match; a single pot going from 199 to 198 is enough to void
  // the record.
  check = checkApplyRecord(1, changed);
  EXPECT_EQ(check.standing, RecordStanding::Changed);
  EXPECT_EQ(knownFilterType(check, 3).filterType, -1);
  EXPECT_STREQ(knownFilterType(check, 3).unknownBecause, "changed since by another program");
  EXPECT_EQ(checkApplyRecord(2, *board).standing, RecordStanding::NoRecord);  // another board's

  // An apply that could not open the board left it as it was, and the record with it.
  Apply(0, false, false);
  EXPECT_EQ(checkApplyRecord(1, *board).standing, RecordStanding::Matches);
  // One that stopped half-way leaves no record speaking for the board.
  Apply(0, true, false);
  EXPECT_STREQ(unknownReason(checkApplyRecord(1, *board).standing), "no record");
  // A board that cannot be read back gives a record that nothing can confirm.
  board.reset();
  Apply(0, true, true);
  EXPECT_EQ(checkApplyRecord(1, StateWithGain(0x100)).standing, RecordStanding::Unread);
}

}  // namespace
}  // namespace bellmor::config
