#include "calibration_bytes.h"

#include "bellmor.h"

namespace bellmor::config {
namespace {

// Opens the board, runs `transfer` on each address until one fails, closes the board.
template <typename Transfer>
int eachAddress(int boardNumber, int* failedAddress, Transfer transfer) {
  if (failedAddress) *failedAddress = -1;
  const int opened = BELLMOR_OpenBoard_I2C(boardNumber - 1);
  if (opened != 0) return opened;
  int result = 0;
  for (int a = 0; a < kCalibrationByteCount && result == 0; ++a) {
    result = transfer(static_cast<unsigned char>(a));
    if (result != 0 && failedAddress) *failedAddress = a;
  }
  BELLMOR_CloseBoard(boardNumber - 1);
  return result;
}

}  // namespace

int readCalibrationBytes(int boardNumber, CalibrationBytes& bytes, int* failedAddress) {
  CalibrationBytes read{};
  const int result = eachAddress(boardNumber, failedAddress,
                                 [&](unsigned char a) { return BELLMOR_EEPROMRead(a, &read[a]); });
  if (result == 0) bytes = read;
  return result;
}

int writeCalibrationBytes(int boardNumber, const CalibrationBytes& bytes, int* failedAddress) {
  return eachAddress(boardNumber, failedAddress,
                     [&](unsigned char a) { return BELLMOR_EEPROMWrite(a, bytes[a]); });
}

int CalibrateClock(int boardNumber, int clock, int r1, int r2, int fine) {
  const int opened = BELLMOR_OpenBoard(boardNumber - 1);
  if (opened != 0) return opened;
  const int sent = BELLMOR_CalibrateClockRx(clock, r1, r2, fine);
  const int closed = BELLMOR_CloseBoard(boardNumber - 1);
  return sent != 0 ? sent : closed;
}

}  // namespace bellmor::config
