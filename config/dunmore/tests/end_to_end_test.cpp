// The program on a simulated board: a setting applied through the form reaches the card, and a
// mis-calibrated clock is calibrated through the dialog, stored with OK and then lands on target.
#include <QToolButton>
#include <cmath>

#include "app_fixture.h"
#include "arrow_pair.h"
#include "board_places.h"
#include "calibration_history.h"
#include "clock_calibration_dlg.h"
#include "control_ids.h"
#include "sim/bellmor/bellmor_card.h"
#include "sim/bellmor/factory_calibration.h"
#include "sim/machine.h"

namespace bellmor::dunmore::testing {
namespace {

namespace sb = sim::bellmor;

constexpr double kTarget = sb::kCalibrationFrequency;

class SimulatedBoardTest : public AppTest {
 protected:
  void SetUp() override {}

  // A machine with one card; its pots are off nominal as drawn from `seed`.
  void StartOn(bool erasedEeprom) {
    auto machine = std::make_shared<sim::Machine>();
    sb::BoardOptions options;
    options.seed = 5;
    options.erasedEeprom = erasedEeprom;
    card = static_cast<sb::BellmorCard*>(
        machine->addCard(std::make_unique<sb::BellmorCard>(sim::PciLocation{0, 10, 0}, options)));
    sim::installMachine(machine);
    clearProfile();
    Start(BellmorBoardAccess());
  }

  void TearDown() override {
    AppTest::TearDown();
    sim::installMachine(std::make_shared<sim::Machine>());
  }

  // A new document with internal clock 1 at `hertz` (3F Elliptic: clock = 50 x cut-off), on
  // every channel, then Apply.
  QString ApplyClock1(double hertz) {
    if (!Active()) Trigger(kFileNew);
    CBellmorView& form = Active()->View();
    Type(form, kFcEdit0, QString::number(hertz / 50.0, 'f', 2));
    Click(form, kApplyButton);
    return Text(form, kStatusLine);
  }

  double Error(unsigned clock, double target) const {
    return std::fabs(card->clockFrequency(clock) / target - 1.0);
  }

  sb::BellmorCard* card = nullptr;
};

TEST_F(SimulatedBoardTest, AnAppliedSettingReachesTheBoard) {
  StartOn(false);
  Trigger(kFileNew);
  CBellmorView& form = Active()->View();
  Type(form, kFcEdit0, QStringLiteral("1600"));  // internal clock 1: 80 kHz
  Choose(form, kGainList0 + 2, 4);               // "10"
  Click(form, kAcCoupleBox0 + 5);
  Choose(form, kClockSourceList0 + 6, 1);           // channels 6 and 7 on internal clock 2
  Choose(form, kFilterTypeList0 + 6, 5);            // "2F Butterworth 100kHz", ratio 50
  Type(form, kFcEdit0 + 6, QStringLiteral("800"));  // internal clock 2: 40 kHz
  Click(form, kBypassBox0 + 7);
  Type(form, kPacerDividerEdit, QStringLiteral("10"));
  Click(form, kApplyButton);
  ASSERT_EQ(Text(form, kStatusLine), "BOARD PROGRAMMED SUCCESSFULLY");

  const sb::AnalogView analog = card->analogView();
  EXPECT_DOUBLE_EQ(analog.channels[2].gain, 10.0);
  EXPECT_TRUE(analog.channels[5].acCoupled);
  EXPECT_FALSE(analog.channels[7].filtered);
  EXPECT_TRUE(analog.channels[6].filtered);
  EXPECT_EQ(analog.pairs[3].clockSource, 1u);
  EXPECT_EQ(analog.pacer.divider, 10u);
  EXPECT_LT(Error(0, 80000.0), 0.01);
  EXPECT_LT(Error(1, 40000.0), 0.01);
  EXPECT_NEAR(card->pacerFrequency(), 8000.0, 80.0);
}

// What the dialog's meter line reads, in Hz.
double MeterHertz(const QWidget& dialog) {
  const QString text = dialog.findChild<QLabel*>(QStringLiteral("meter"))->text();
  return text.section(QLatin1Char(' '), -2, -2).toDouble() * 1000.0;
}

void ClickArrow(const QWidget& dialog, int id, bool raise) {
  ArrowPair* arrows = Find<ArrowPair>(dialog, id);
  QToolButton* button = raise ? arrows->RightArrow() : arrows->LeftArrow();
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// The technician's procedure for one range: the coarse value to the highest that keeps the
// clock at or above 400 kHz (a higher value means more resistance and a lower clock), then the
// fine value to the one closest to 400 kHz.
void CalibrateRange(const QWidget& dialog, int button, int coarse, int fine) {
  Click(dialog, button);
  while (MeterHertz(dialog) < kTarget) ClickArrow(dialog, coarse, false);
  for (;;) {
    ClickArrow(dialog, coarse, true);
    if (MeterHertz(dialog) < kTarget) {
      ClickArrow(dialog, coarse, false);
      break;
    }
  }
  double distance = std::fabs(MeterHertz(dialog) - kTarget);
  for (;;) {
    ClickArrow(dialog, fine, true);
    const double next = std::fabs(MeterHertz(dialog) - kTarget);
    if (next >= distance) {
      ClickArrow(dialog, fine, false);
      break;
    }
    distance = next;
  }
}

TEST_F(SimulatedBoardTest, AMisCalibratedClockIsCalibratedThroughTheDialog) {
  StartOn(true);  // erased EEPROM: the nominal calibration on pots that are not nominal
  const double target = 250000.0;
  ASSERT_EQ(ApplyClock1(target), "BOARD PROGRAMMED SUCCESSFULLY");
  EXPECT_GT(Error(0, target), 0.01) << card->clockFrequency(0);

  CClockCalibrationDlg dialog(*BellmorBoardAccess().calls, BellmorBoardAccess().meter);
  dialog.show();
  EXPECT_EQ(Text(dialog, 1185), "128 :   0");
  CalibrateRange(dialog, 1127, 1103, 1112);
  CalibrateRange(dialog, 1128, 1104, 1116);
  const std::array<uint8_t, 16> factory = sb::factoryCalibration(card->tolerances());
  for (int a = 0; a < 4; ++a) EXPECT_NEAR(dialog.Value(a), factory[a], 1) << a;
  // The dialog's OK keeps the calibration history first, here in a folder of the test's.
  config::BoardPlaces places = config::nowhere();
  const std::string history = folder.filePath(QStringLiteral("history")).toStdString();
  places.calibrationHistoryFile = [history] { return history; };
  config::installBoardPlaces(places);
  Click(dialog, 1);
  config::installBoardPlaces(config::nowhere());
  ASSERT_EQ(dialog.result(), QDialog::Accepted) << Text(dialog, 1140).toStdString();
  std::vector<config::CalibrationEntry> entries;
  ASSERT_TRUE(config::readCalibrationHistory(history, entries, nullptr));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].before[0], 255);  // the erased byte the board held
  EXPECT_EQ(entries[0].after[0], dialog.Value(0));
  EXPECT_FALSE(entries[0].readings.empty());  // the simulated meter's last readings

  ASSERT_EQ(ApplyClock1(target), "BOARD PROGRAMMED SUCCESSFULLY");
  EXPECT_LT(Error(0, target), 0.01) << card->clockFrequency(0);
}

}  // namespace
}  // namespace bellmor::dunmore::testing
