/*
 * Tests the clock calibration dialog against the recorder's sixteen EEPROM bytes and a calibration
 * history kept in a temporary folder. The dialog reads the bytes while it opens, so a test sets
 * the bytes and any failing answers before OpenDialog. Button and arrow clicks send trial values
 * to the board at once; OK alone stores them in the EEPROM, with an entry in the history. Each
 * readout row shows two neighbouring bytes, the coarse value and then the fine one.
 */
#include <QApplication>
#include <QToolButton>

#include <QTemporaryDir>

#include "arrow_pair.h"
#include "board_places.h"
#include "calibration_history.h"
#include "clock_calibration_dlg.h"
#include "form_fixture.h"

namespace bellmor::dunmore::testing {
namespace {

class CalibrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Recorder().reset();
    ASSERT_TRUE(history.isValid());
    // Starts from places that lead nowhere and fills in just the history file, which then lies in
    // this test's own folder.
    config::BoardPlaces places = config::nowhere();
    places.calibrationHistoryFile = [this] { return HistoryFile(); };
    config::installBoardPlaces(places);
  }
  // The installed place holds a pointer to this fixture, so it must be taken out before the
  // fixture is destroyed.
  void TearDown() override { config::installBoardPlaces(config::nowhere()); }

  std::string HistoryFile() const {
    return history.filePath(QStringLiteral("history")).toStdString();
  }
  std::vector<config::CalibrationEntry> History() const {
    std::vector<config::CalibrationEntry> entries;
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and will not compile in
    // a function that returns one.
    EXPECT_TRUE(config::readCalibrationHistory(HistoryFile(), entries, nullptr));
    return entries;
  }

  QTemporaryDir history;

  std::unique_ptr<CClockCalibrationDlg> OpenDialog() {
    // Without a parent the dialog belongs to the returned pointer alone. It is shown rather than
    // executed, so the test goes on while it is open.
    auto dialog = std::make_unique<CClockCalibrationDlg>(*RecordingAccess().calls, nullptr);
    dialog->show();
    return dialog;
  }

  static void ClickArrow(const QWidget& dialog, int id, bool right) {
    ArrowPair* arrows = Find<ArrowPair>(dialog, id);
    QToolButton* button = right ? arrows->RightArrow() : arrows->LeftArrow();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  }
};

// An erased byte reads 255. A coarse byte then opens as 128 and a fine byte as 0, over eight rows
// of two bytes, hence the sixteen reads.
TEST_F(CalibrationTest, ErasedBytesOpenAsTheirDefaults) {
  Recorder().eeprom.fill(255);
  const auto dialog = OpenDialog();
  for (int id : {1185, 1186, 1188, 1189, 1191, 1192, 1194, 1195})
    EXPECT_EQ(Text(*dialog, id), "128 :   0") << id;
  EXPECT_EQ(Recorder().calls.front(), "OpenBoard_I2C(0)");
  EXPECT_EQ(Recorder().calls.back(), "CloseBoard(0)");
  EXPECT_EQ(Recorder().callsOf("EEPROMRead").size(), 16u);
}

TEST_F(CalibrationTest, StoredBytesShowInTheirRowsReadout) {
  Recorder().eeprom[4] = 64;
  Recorder().eeprom[5] = 7;
  const auto dialog = OpenDialog();
  // Bytes 4 and 5 belong to the third row, whose readout is 1188; each number is padded to three
  // places.
  EXPECT_EQ(Text(*dialog, 1188), " 64 :   7");
}

// The dialog does not examine its reads: an unreadable byte shows 0 (not its erased default), the
// reads go on and the bytes after it show as stored.
TEST_F(CalibrationTest, AnUnreadableByteShowsZeroAndTheOthersStillShow) {
  Recorder().eeprom.fill(255);
  Recorder().eeprom[5] = 7;
  Recorder().answer("EEPROMRead(4)", -22);
  const auto dialog = OpenDialog();
  EXPECT_EQ(Text(*dialog, 1188), "  0 :   7");
  EXPECT_EQ(Text(*dialog, 1189), "128 :   0");
  EXPECT_EQ(Recorder().callsOf("EEPROMRead").size(), 16u);
  EXPECT_EQ(Recorder().calls.back(), "CloseBoard(0)");
}

// The padded readouts line up in columns: every one is drawn in a fixed-pitch font, so "  7" is as
// wide as "128".
TEST_F(CalibrationTest, ReadoutsLineUpInAFixedPitchFont) {
  const auto dialog = OpenDialog();
  const auto* readout = Find<QLabel>(*dialog, 1185);
  EXPECT_TRUE(QFontInfo(readout->font()).fixedPitch());
  const QFontMetrics metrics(readout->font());
  EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("  7 :   0")),
            metrics.horizontalAdvance(QStringLiteral("128 : 255")));
  // The widest text, with three digits on both sides, has to fit the label without being cut off.
  EXPECT_GE(readout->width(), metrics.horizontalAdvance(QStringLiteral("128 : 255")));
}

TEST_F(CalibrationTest, NoBoardLeavesZerosAndTheFirstClickReportsIt) {
  Recorder().answer("OpenBoard_I2C(0)", -7);
  // Bytes of 99 make sure that the zeros shown come from the missing board and not from the
  // EEPROM.
  Recorder().eeprom.fill(99);
  const auto dialog = OpenDialog();
  EXPECT_EQ(Text(*dialog, 1185), "  0 :   0");
  EXPECT_TRUE(Recorder().callsOf("EEPROMRead").empty());
  Recorder().answers.clear();
  // The dialog opens the board with OpenBoard_I2C to read the EEPROM but with OpenBoard to
  // calibrate, so the failure has to be set for the second call as well.
  Recorder().answer("OpenBoard(0)", -7);
  Click(*dialog, 1127);
  EXPECT_EQ(Text(*dialog, 1140), "ERROR NO BOARDS INSTALLED");
}

TEST_F(CalibrationTest, CalibrateButtonStartsTheRangeAtItsDefaults) {
  // The stored 3s differ from the defaults, so the 128 and 0 in the call below show that the
  // button ignores the stored bytes.
  Recorder().eeprom.fill(3);
  const auto dialog = OpenDialog();
  // Drops the reads made while opening, so that the list below holds just the calls of this click.
  Recorder().calls.clear();
  Click(*dialog, 1131);  // "Clock 2 R2"
  EXPECT_EQ(Recorder().calls,
            (std::vector<std::string>{"OpenBoard(0)", "CalibrateClockRx(1, 0, 128, 0)",
                                      "CloseBoard(0)"}));
  EXPECT_EQ(Text(*dialog, 1189), "128 :   0");
  EXPECT_EQ(Text(*dialog, 1140), "BOARD PROGRAMMED SUCCESSFULLY");
}

TEST_F(CalibrationTest, RightArrowRaisesLeftArrowLowersAndValuesStayBytes) {
  Recorder().eeprom.fill(0);
  Recorder().eeprom[2] = 140;
  Recorder().eeprom[3] = 9;
  const auto dialog = OpenDialog();
  Recorder().calls.clear();
  for (int i = 0; i < 3; ++i) ClickArrow(*dialog, 1116, true);
  // Each click sends a call of its own with the new fine value, 10, 11 and then 12, while the
  // coarse value stays at 140.
  EXPECT_EQ(Recorder().callsOf("CalibrateClockRx"),
            (std::vector<std::string>{"CalibrateClockRx(0, 0, 140, 10)",
                                      "CalibrateClockRx(0, 0, 140, 11)",
                                      "CalibrateClockRx(0, 0, 140, 12)"}));
  EXPECT_EQ(Text(*dialog, 1186), "140 :  12");
  ClickArrow(*dialog, 1104, false);
  EXPECT_EQ(Text(*dialog, 1186), "139 :  12");
  // Clock 1 R1 fine is 0: lowering it keeps 0.
  ClickArrow(*dialog, 1112, false);
  // The click at the lower limit still sends a call, with the value unchanged.
  EXPECT_EQ(Recorder().callsOf("CalibrateClockRx").back(), "CalibrateClockRx(0, 0, 0, 0)");
}

TEST_F(CalibrationTest, OkWritesAllSixteenAndStopsAtTheFirstFailure) {
  // Each byte equals its address, so the failing answer below, for address 9 with value 9, matches
  // exactly one write.
  for (int a = 0; a < 16; ++a) Recorder().eeprom[a] = a;
  const auto dialog = OpenDialog();
  Recorder().answer("EEPROMWrite(9, 9)", -21);
  Click(*dialog, 1);
  // The write stops at address 9. The dialog stays open with the error, so OK can be pressed
  // again, and the board is closed all the same.
  EXPECT_EQ(Recorder().written, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Text(*dialog, 1140), "ERROR I2C EEPROM WRITE ERROR");
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(Recorder().calls.back(), "CloseBoard(0)");

  Recorder().answers.clear();
  Recorder().written.clear();
  Click(*dialog, 1);
  // The second OK starts again at address 0 and writes all sixteen bytes; it does not go on from
  // where the first one stopped.
  EXPECT_EQ(Recorder().written.size(), 16u);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);

  // Both writes are in the history, each with the bytes the board held before it.
  const auto entries = History();
  // The entries come oldest first, and the failed attempt is kept together with the address it
  // stopped at.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].outcome, config::CalibrationOutcome::Failed);
  EXPECT_EQ(entries[0].failedAddress, 9);
  EXPECT_EQ(entries[1].outcome, config::CalibrationOutcome::Written);
  EXPECT_EQ(entries[1].program, "Dunmore calibration dialog");
  EXPECT_EQ(entries[1].before[0], 0);
  EXPECT_EQ(entries[1].before[15], 15);
}

TEST_F(CalibrationTest, OkWritesNothingWhenTheHistoryCannotBeKept) {
  // Takes away the history place that SetUp installed. The dialog must find this out before its
  // first write, since a write without a record of the earlier bytes could not be undone from the
  // history.
  config::installBoardPlaces(config::nowhere());
  const auto dialog = OpenDialog();
  Click(*dialog, 1);
  EXPECT_TRUE(Recorder().callsOf("EEPROMWrite").empty());
  EXPECT_EQ(Text(*dialog, 1140), "no calibration history can be kept on this machine");
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(CalibrationTest, CancelWritesNothing) {
  const auto dialog = OpenDialog();
  // Calibrates one range first, so that there are changed values for Cancel to leave unstored.
  Click(*dialog, 1127);
  Click(*dialog, 2);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(Recorder().callsOf("EEPROMWrite").empty());
}

// Return presses the button that has the focus; only elsewhere does it mean OK, which stores.
TEST_F(CalibrationTest, ReturnOnAFocusedButtonPressesThatButtonAndNotOk) {
  const auto dialog = OpenDialog();
  // The focus set on a button takes effect only in the active window, and the Return key is meant
  // to act on the focused button.
  QApplication::setActiveWindow(dialog.get());
  const auto pressReturnOn = [&](int id) {
    QPushButton* button = Find<QPushButton>(*dialog, id);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
  };
  Recorder().calls.clear();
  pressReturnOn(1131);  // "Clock 2 R2"
  EXPECT_EQ(Recorder().callsOf("CalibrateClockRx"),
            (std::vector<std::string>{"CalibrateClockRx(1, 0, 128, 0)"}));
  EXPECT_TRUE(dialog->isVisible());
  pressReturnOn(2);  // Cancel
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_TRUE(Recorder().callsOf("EEPROMWrite").empty());
}

}  // namespace
}  // namespace bellmor::dunmore::testing
