// The board library functions that calibration work uses, as a table of function pointers, so
// that tests can put recorders in place of the board.
#pragma once

namespace bellmor::config {

struct CalibrationCalls {
  int (*OpenBoard)(int board);
  int (*OpenBoard_I2C)(int board);
  int (*CloseBoard)(int board);
  int (*CalibrateClockRx)(int clock, int r1, int r2, int r3);
  int (*EEPROMRead)(unsigned char address, unsigned char* value);
  int (*EEPROMWrite)(unsigned char address, unsigned char value);
};

// The BELLMOR_* functions of the board library.
const CalibrationCalls& bellmorCalibrationCalls();

}  // namespace bellmor::config
