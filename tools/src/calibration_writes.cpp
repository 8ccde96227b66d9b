/*
 * Makes one calibration write through the settings core and turns its outcome into an exit status,
 * with a message that says how far a failed write got.
 */
#include "calibration_writes.h"

#include "board_numbers.h"
#include "command.h"
#include "library_diagnostics.h"

namespace bellmor::tool {

int writeCalibration(int boardNumber, const config::CalibrationBytes& bytes,
                     const config::CalibrationNote& note) {
  const config::CalibrationWrite write = [&] {
    const DiagnosticsToStandardError diagnostics;
    return config::writeCalibrationBytes(boardNumber, bytes, note);
  }();
  // Checked first, because a history problem means that the board was not written at all.
  if (!write.historyProblem.empty())
    return fail(kFailure, write.historyProblem + "; nothing was written to the board");
  if (write.result == 0) return kSuccess;
  if (write.failedAddress < 0) return fail(kFailure, boardResultMessage(-write.result, boardNumber));
  // Bytes before the failing address count as written: a failure at 5 says so, while one at 0, or
  // without a history entry, says that nothing was.
  const std::string written = write.historyId != 0 && write.failedAddress > 0
                                  ? " (addresses before it were written)"
                                  : " (nothing was written)";
  return fail(kFailure, resultMessage(-write.result) + " at address " +
                            std::to_string(write.failedAddress) + written);
}

}  // namespace bellmor::tool
