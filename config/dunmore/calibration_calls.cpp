/*
 * Builds one shared table of board library functions on first use. Entries follow the struct's
 * member order; swapped entries of equal type would still compile.
 */
#include "calibration_calls.h"

#include "bellmor.h"

namespace bellmor::dunmore {

const CalibrationCalls& BellmorCalibrationCalls() {
  static const CalibrationCalls calls = {BELLMOR_OpenBoard,        BELLMOR_OpenBoard_I2C,
                                         BELLMOR_CloseBoard,       BELLMOR_CalibrateClockRx,
                                         BELLMOR_EEPROMRead,       BELLMOR_EEPROMWrite};
  return calls;
}

}  // namespace bellmor::dunmore
