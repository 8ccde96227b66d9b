/*
 * Trims the filter clocks of the first board by sending coarse and fine values to it and storing
 * them as EEPROM bytes. The rows share m_cal, which is indexed by EEPROM address: the constructor
 * fills it, OnCalibrate and OnArrow change one row's part, and accept writes it out. Both handlers
 * end in SendRow, which sends the row to the board and refreshes the status, readout and meter
 * lines. Meter readings gathered on the way are stored along with the bytes as a note.
 */
#include "clock_calibration_dlg.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "arrow_pair.h"
#include "bellmor_board_facts.h"
#include "calibration_bytes.h"
#include "dialog_units.h"
#include "result_text.h"

namespace bellmor::dunmore {
namespace {

// The dialog always works on the first board: the library's board 0, the settings core's
// board 1.
constexpr int kBoard = 0;
constexpr int kBoardNumber = kBoard + 1;
constexpr int kStatusLine = 1140;

// The four numbers become object names and name is the button's caption. A row's clock and range
// come from its index in kRowControls, not from these fields, so the table must stay ordered by
// clock, with R1 before R2.
struct Row {
  int button;
  const char* name;
  int coarse;
  int fine;
  int readout;
};

constexpr Row kRowControls[CClockCalibrationDlg::kRows] = {
    {1127, "Clock 1 R1", 1103, 1112, 1185}, {1128, "Clock 1 R2", 1104, 1116, 1186},
    {1130, "Clock 2 R1", 1106, 1118, 1188}, {1131, "Clock 2 R2", 1107, 1119, 1189},
    {1133, "Clock 3 R1", 1109, 1121, 1191}, {1134, "Clock 3 R2", 1110, 1122, 1192},
    {1136, "Clock 4 R1", 1113, 1124, 1194}, {1137, "Clock 4 R2", 1114, 1125, 1195},
};

constexpr const char* kInstructions =
    "To calibrate:\n\n1. Click the Clock x Ry button to calibrate.\n\n2. Measure at TPz for "
    "target 400kHz.\n\n3. Use Coarse Adjust to set frequency closest above 400kHz. Use Fine "
    "adjust to hit 400kHz.\n\n4. After Calib. all Rx, click OK to save Cancel to quit.";

// Row r is clock r / 2, range R1 for even r and R2 for odd r; its coarse value is at EEPROM
// address 4 x clock + 2 x range and its fine value right after it.
int Clock(int row) {
  return row / 2;
}
bool IsR2(int row) {
  return row % 2 == 1;
}
// Where the meter measures the row's clock.
const char* TestPoint(int row) {
  return bellmor_clock_test_point(Clock(row));
}
// Row 5 is clock 5 / 2 = 2 with range R2, so its coarse value is at 4 * 2 + 2 = 10 and its fine
// value at 11. Clocks count from 0 here but from 1 in the captions, where this row is "Clock 3
// R2".
int CoarseAddress(int row) {
  return 4 * Clock(row) + (IsR2(row) ? 2 : 0);
}

// Each value is stored as one EEPROM byte.
int ToByte(int value) {
  // Clamping makes a step past either end stay there: 255 + 1 gives 255 instead of wrapping to 0.
  return std::clamp(value, 0, 255);
}

}  // namespace

CClockCalibrationDlg::CClockCalibrationDlg(const config::BoardCalls& calls, MeterReader meter,
                                           QWidget* parent)
    : QDialog(parent), m_calls(calls), m_meter(std::move(meter)) {
  // The reads are not examined: a byte that cannot be read stays 0, and so do all of them when
  // the board cannot be opened.
  config::CalibrationBytes bytes{};
  config::readCalibrationBytes(kBoardNumber, bytes, nullptr, m_calls,
                               config::FailedRead::IsSkipped);
  for (int a = 0; a < kValues; ++a) m_cal[a] = bellmor_calibration_value(a, bytes[a]);
  CreateControls();
  // Needs the labels made by CreateControls and the values loaded above it.
  for (int row = 0; row < kRows; ++row) ShowReadout(row);
}

void CClockCalibrationDlg::CreateControls() {
  setObjectName(QStringLiteral("140"));
  setWindowTitle(QStringLiteral("Filter Clock Calibration"));
  setFont(TemplateFont(font()));
  const DialogUnits du(font());
  setFixedSize(du.Size(403, 233));

  const auto label = [&](const QString& text, QRect rect, Qt::Alignment align = Qt::AlignLeft) {
    auto* l = new QLabel(text, this);
    l->setGeometry(rect);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
  };
  label(QStringLiteral("Calibrate"), du.Rect(7, 7, 56, 10), Qt::AlignHCenter);
  label(QStringLiteral("Measure"), du.Rect(66, 7, 34, 10), Qt::AlignHCenter);
  label(QStringLiteral("Coarse Adjust"), du.Rect(102, 7, 52, 10), Qt::AlignHCenter);
  label(QStringLiteral("Fine Adjust"), du.Rect(156, 7, 46, 10), Qt::AlignHCenter);
  label(QStringLiteral("Correction"), du.Rect(204, 7, 46, 10), Qt::AlignHCenter);

  // The readouts' "%3d : %3d" padding lines the columns up only where digits and blanks are
  // equally wide: a fixed-pitch font of the dialog's size.
  QFont readoutFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  readoutFont.setPointSizeF(font().pointSizeF());

  for (int row = 0; row < kRows; ++row) {
    const Row& r = kRowControls[row];
    const int y = 20 + row * 18;
    auto* button = new QPushButton(QString::fromLatin1(r.name), this);
    button->setObjectName(QString::number(r.button));
    button->setGeometry(du.Rect(7, y, 56, 14));
    connect(button, &QPushButton::clicked, this, [this, row] { OnCalibrate(row); });
    label(QString::fromLatin1(TestPoint(row)), du.Rect(66, y, 34, 14), Qt::AlignHCenter);
    // Each row gets two arrow pairs, coarse then fine. The handler captures row and fine by value
    // because the loop variables are gone by the time an arrow is pressed.
    for (const bool fine : {false, true}) {
      auto* arrows = new ArrowPair(this);
      arrows->setObjectName(QString::number(fine ? r.fine : r.coarse));
      arrows->setGeometry(du.Rect(fine ? 164 : 112, y + 1, 30, 12));
      connect(arrows, &ArrowPair::PositionChanging, this,
              [this, row, fine](int delta) { OnArrow(row, fine, delta); });
    }
    m_readout[row] = label(QString(), du.Rect(204, y, 46, 14), Qt::AlignHCenter);
    m_readout[row]->setObjectName(QString::number(r.readout));
    m_readout[row]->setFont(readoutFont);
  }

  QLabel* instructions = label(QString::fromLatin1(kInstructions), du.Rect(258, 7, 138, 158));
  instructions->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  instructions->setWordWrap(true);

  m_status = label(QString(), du.Rect(7, 172, 243, 10), Qt::AlignHCenter);
  m_status->setObjectName(QString::number(kStatusLine));
  m_meterLine = label(QString(), du.Rect(258, 172, 138, 10));
  m_meterLine->setObjectName(QStringLiteral("meter"));

  // OK is the default button; the push buttons keep their automatic default, so Return on a
  // focused Calibrate or Cancel button presses that button instead of storing with OK.
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  ok->setGeometry(du.Rect(146, 208, 50, 14));
  // accept is virtual, so this runs the override below, which closes the dialog only once the
  // bytes are stored.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  cancel->setGeometry(du.Rect(206, 208, 50, 14));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CClockCalibrationDlg::CalibrateClock(int board, int clock, int r1, int r2, int fine) {
  // The settings core counts boards from 1, hence board + 1. Its result is negated to become an
  // index for ResultText, so -3 turns into 3. The config:: prefix selects the core's function
  // instead of this method.
  return -config::CalibrateClock(board + 1, clock, r1, r2, fine, m_calls);
}

void CClockCalibrationDlg::OnCalibrate(int row) {
  // Puts both values of the row back to the nominal starting point, discarding what was loaded or
  // adjusted; the other rows keep theirs.
  m_cal[CoarseAddress(row)] = BELLMOR_CALIBRATION_NOMINAL_COARSE;
  m_cal[CoarseAddress(row) + 1] = BELLMOR_CALIBRATION_NOMINAL_FINE;
  SendRow(row);
}

void CClockCalibrationDlg::OnArrow(int row, bool fine, int delta) {
  int& value = m_cal[CoarseAddress(row) + (fine ? 1 : 0)];
  // The sign runs against the step: a delta of -1 raises the value and any other delta lowers it,
  // so 100 becomes 101 on -1 and 99 on 1.
  value = ToByte(delta == -1 ? value + 1 : value - 1);
  SendRow(row);
}

void CClockCalibrationDlg::SendRow(int row) {
  const int coarse = m_cal[CoarseAddress(row)];
  const int fine = m_cal[CoarseAddress(row) + 1];
  m_status->clear();
  // The row's coarse value goes in the place of its own range and the other range gets 0: row 3
  // calls CalibrateClock(0, 1, 0, coarse, fine).
  const int index = IsR2(row) ? CalibrateClock(kBoard, Clock(row), 0, coarse, fine)
                              : CalibrateClock(kBoard, Clock(row), coarse, 0, fine);
  m_status->setText(ResultText(index));
  ShowReadout(row);
  // Comes after the send so that the meter is read with the new values requested.
  ShowMeter(row);
}

void CClockCalibrationDlg::ShowReadout(int row) {
  const int coarse = m_cal[CoarseAddress(row)];
  const int fine = m_cal[CoarseAddress(row) + 1];
  m_readout[row]->setText(QString::asprintf("%3d : %3d", coarse, fine));
}

void CClockCalibrationDlg::ShowMeter(int row) {
  // An empty std::function throws when called, so a dialog without a meter is treated like a meter
  // without a reading.
  const std::optional<double> hertz = m_meter ? m_meter(Clock(row)) : std::nullopt;
  if (!hertz) {
    m_meterLine->clear();
    return;
  }
  const int coarse = m_cal[CoarseAddress(row)];
  const int fine = m_cal[CoarseAddress(row) + 1];
  // Replaces the row's earlier reading and records the values it was taken with, so the note holds
  // at most one reading per row.
  m_readings[row] = config::MeterReading{
      Clock(row), IsR2(row), coarse, fine, *hertz, config::calibrationErrorPercent(*hertz)};
  m_meterLine->setText(QStringLiteral("Simulated meter at %1: %2 kHz")
                           .arg(QString::fromLatin1(TestPoint(row)))
                           .arg(*hertz / 1000.0, 0, 'f', 3));
}

void CClockCalibrationDlg::accept() {
  config::CalibrationBytes bytes{};
  // The cast keeps only the low eight bits and so relies on values in 0..255, which ToByte ensures
  // for the arrow steps.
  for (int a = 0; a < kValues; ++a) bytes[a] = static_cast<uint8_t>(m_cal[a]);
  config::CalibrationNote note{"Dunmore calibration dialog", {}, std::nullopt};
  for (const auto& reading : m_readings)
    if (reading) note.readings.push_back(*reading);
  const config::CalibrationWrite write =
      config::writeCalibrationBytes(kBoardNumber, bytes, note, m_calls);
  // Both failure paths return before QDialog::accept, so the dialog stays open with its values and
  // OK can be pressed again. A history problem brings its own text and is shown ahead of any board
  // result.
  if (!write.historyProblem.empty()) {
    m_status->setText(QString::fromStdString(write.historyProblem));
    return;
  }
  if (write.result != 0) {
    m_status->setText(ResultText(-write.result));
    return;
  }
  QDialog::accept();
}

}  // namespace bellmor::dunmore
