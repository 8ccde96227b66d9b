#include "calibration_bytes.h"

namespace bellmor::config {
namespace {

// Opens the board for I2C, runs `transfer` on each address in order, closes the board. The first
// failure is the result; the transfer stops there unless `goOn`.
template <typename Transfer>
int eachAddress(int boardNumber, int* failedAddress, const BoardCalls& calls, bool goOn,
                Transfer transfer) {
  if (failedAddress) *failedAddress = -1;
  const int opened = calls.OpenBoard_I2C(boardNumber - 1);
  if (opened != 0) return opened;
  int result = 0;
  for (int a = 0; a < kCalibrationByteCount && (result == 0 || goOn); ++a) {
    const int transferred = transfer(static_cast<unsigned char>(a));
    if (transferred != 0 && result == 0) {
      result = transferred;
      if (failedAddress) *failedAddress = a;
    }
  }
  calls.CloseBoard(boardNumber - 1);
  return result;
}

}  // namespace

int readCalibrationBytes(int boardNumber, CalibrationBytes& bytes, int* failedAddress,
                         const BoardCalls& calls, FailedRead failedRead) {
  const bool goOn = failedRead == FailedRead::IsSkipped;
  CalibrationBytes read = bytes;
  const int result = eachAddress(boardNumber, failedAddress, calls, goOn,
                                 [&](unsigned char a) { return calls.EEPROMRead(a, &read[a]); });
  if (result == 0 || goOn) bytes = read;
  return result;
}

int writeCalibrationBytes(int boardNumber, const CalibrationBytes& bytes, int* failedAddress,
                          const BoardCalls& calls) {
  return eachAddress(boardNumber, failedAddress, calls, false,
                     [&](unsigned char a) { return calls.EEPROMWrite(a, bytes[a]); });
}

int CalibrateClock(int boardNumber, int clock, int r1, int r2, int fine, const BoardCalls& calls) {
  const int opened = calls.OpenBoard(boardNumber - 1);
  if (opened != 0) return opened;
  const int sent = calls.CalibrateClockRx(clock, r1, r2, fine);
  const int closed = calls.CloseBoard(boardNumber - 1);
  return sent != 0 ? sent : closed;
}

}  // namespace bellmor::config
