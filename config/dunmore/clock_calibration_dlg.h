// The service dialog that trims the four internal filter clocks against a frequency meter and
// stores the sixteen calibration bytes in the first board's EEPROM. Each row is one range (R1 or
// R2) of one clock with its coarse and fine values; every step sends the row's values to the
// board at once. On a simulated board the dialog shows what a meter at the row's test point
// reads after each step.
#pragma once

#include <QDialog>

#include <array>
#include <optional>
#include "bellmor_board_facts.h"
#include "board_access.h"

#include "calibration_history.h"

class QLabel;
class QPushButton;

namespace bellmor::dunmore {

class ArrowPair;

class CClockCalibrationDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kRows = 8;
  static constexpr int kValues = BELLMOR_CALIBRATION_BYTE_COUNT;

  // Reads the sixteen values from the EEPROM of board 0; they stay 0 when it cannot be opened.
  CClockCalibrationDlg(const config::BoardCalls& calls, MeterReader meter,
                       QWidget* parent = nullptr);

  int Value(int address) const { return m_cal[address]; }

  // Opens board `board`, sets one clock's pots to raw codes and closes it again; gives the
  // index into the result-message table.
  int CalibrateClock(int board, int clock, int r1, int r2, int fine);

  // Stores the sixteen values through the settings core, which keeps the calibration history
  // first; a failure stays on the status line and keeps the dialog open.
  void accept() override;

 private:
  void CreateControls();
  void OnCalibrate(int row);
  void OnArrow(int row, bool fine, int delta);
  // Sends the row's values to the board, shows the result and the row's readout.
  void SendRow(int row);
  void ShowReadout(int row);
  void ShowMeter(int row);

  const config::BoardCalls& m_calls;
  MeterReader m_meter;
  int m_cal[kValues] = {};
  QLabel* m_readout[kRows] = {};
  QLabel* m_status = nullptr;
  QLabel* m_meterLine = nullptr;
  // The last meter reading of each row, kept with the stored bytes in the calibration history.
  std::array<std::optional<config::MeterReading>, kRows> m_readings{};
};

}  // namespace bellmor::dunmore
