#include "calibration_bytes.h"

#include "board_places.h"
#include "board_setting.h"

namespace bellmor::config {
namespace {

// Runs `transfer` on each address in order; returns 0 or the first failing result code, with
// the address in `*failedAddress`. The transfer stops at the failure unless `goOn`.
template <typename Transfer>
int eachAddress(int* failedAddress, bool goOn, Transfer transfer) {
  int result = 0;
  for (int a = 0; a < kCalibrationByteCount && (result == 0 || goOn); ++a) {
    const int transferred = transfer(static_cast<unsigned char>(a));
    if (transferred != 0 && result == 0) {
      result = transferred;
      *failedAddress = a;
    }
  }
  return result;
}

// Reads into `bytes`: all of them only when every read succeeded, or with `failedRead` skipping
// failures, every byte that could be read.
int readOpenBoard(CalibrationBytes& bytes, int* failedAddress, const BoardCalls& calls,
                  FailedRead failedRead = FailedRead::Stops) {
  const bool goOn = failedRead == FailedRead::IsSkipped;
  CalibrationBytes read = bytes;
  const int result = eachAddress(failedAddress, goOn,
                                 [&](unsigned char a) { return calls.EEPROMRead(a, &read[a]); });
  if (result == 0 || goOn) bytes = read;
  return result;
}

// The history entry of a write, appended before the bytes go to the board.
bool recordIntent(int boardNumber, const CalibrationBytes& before, const CalibrationBytes& after,
                  const CalibrationNote& note, CalibrationWrite& write) {
  const BoardPlaces& places = boardPlaces();
  const std::string file = places.calibrationHistoryFile();
  if (file.empty()) {
    write.historyProblem = "no calibration history can be kept on this machine";
    return false;
  }
  CalibrationEntry entry;
  entry.program = note.program;
  entry.board = boardNumber;
  entry.card = places.cardName(boardNumber);
  entry.before = before;
  entry.after = after;
  entry.readings = note.readings;
  entry.restoredFrom = note.restoredFrom;
  std::string reason;
  const auto id = appendCalibrationEntry(file, entry, &reason);
  if (!id) {
    write.historyProblem = "cannot add to the calibration history " + file + ": " + reason;
    return false;
  }
  write.historyId = *id;
  return true;
}

}  // namespace

int readCalibrationBytes(int boardNumber, CalibrationBytes& bytes, int* failedAddress,
                         const BoardCalls& calls, FailedRead failedRead) {
  int failed = -1;
  const int opened = calls.OpenBoard_I2C(libraryBoardNumber(boardNumber));
  int result = opened;
  if (opened == 0) {
    result = readOpenBoard(bytes, &failed, calls, failedRead);
    calls.CloseBoard(libraryBoardNumber(boardNumber));
  }
  if (failedAddress) *failedAddress = failed;
  return result;
}

CalibrationWrite writeCalibrationBytes(int boardNumber, const CalibrationBytes& bytes,
                                       const CalibrationNote& note, const BoardCalls& calls) {
  CalibrationWrite write;
  write.result = calls.OpenBoard_I2C(libraryBoardNumber(boardNumber));
  if (write.result != 0) return write;
  CalibrationBytes before{};
  write.result = readOpenBoard(before, &write.failedAddress, calls);
  // Bytes that cannot be read cannot be kept, so nothing is written over them.
  if (write.result == 0 && recordIntent(boardNumber, before, bytes, note, write))
    write.result = eachAddress(&write.failedAddress, false,
                               [&](unsigned char a) { return calls.EEPROMWrite(a, bytes[a]); });
  calls.CloseBoard(libraryBoardNumber(boardNumber));
  if (write.historyId != 0) {
    std::string reason;
    // The entry is in the history; a lost outcome line leaves it shown as interrupted.
    appendCalibrationOutcome(boardPlaces().calibrationHistoryFile(), write.historyId, write.result,
                             write.failedAddress, &reason);
  }
  return write;
}

int CalibrateClock(int boardNumber, int clock, int r1, int r2, int fine, const BoardCalls& calls) {
  const int opened = calls.OpenBoard(libraryBoardNumber(boardNumber));
  if (opened != 0) return opened;
  const int sent = calls.CalibrateClockRx(clock, r1, r2, fine);
  const int closed = calls.CloseBoard(libraryBoardNumber(boardNumber));
  return sent != 0 ? sent : closed;
}

}  // namespace bellmor::config
