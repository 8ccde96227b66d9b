/* The board library functions that the front ends use, as one table of function pointers: the
 * opens and the close, every setting call of an apply, the calibration step, the EEPROM transfers
 * and the calibration table in use. Front ends call the board through a table so that their tests
 * can put a recorder in place of the board. C++ callers get the board library's own table from
 * bellmorBoardCalls(). */
#ifndef BELLMOR_CALLS_H
#define BELLMOR_CALLS_H

#include "bellmor.h"

typedef struct BELLMOR_CALLS {
  int (*OpenBoard)(int board);
  int (*OpenBoard_I2C)(int board);
  int (*CloseBoard)(int board);
  int (*BypassChannel)(int channel, int filtered);
  int (*AC_Couple)(int channel, int acCoupled);
  int (*GainLevel)(int channel, int gainIndex);
  int (*FilterType)(int channel, int filterTypeIndex);
  int (*ClockSource)(int channel, int clockSourceIndex);
  int (*ClockFrequency)(int clock, float frequency);
  int (*PacerClock)(int source, int divider);
  int (*BandPassMode)(int on);
  int (*CalibrateClockRx)(int clock, int r1, int r2, int r3);
  int (*EEPROMRead)(unsigned char address, unsigned char* value);
  int (*EEPROMWrite)(unsigned char address, unsigned char value);
  int (*CalibrationTable)(int32_t table[BELLMOR_CALIBRATION_BYTE_COUNT]);
} BELLMOR_CALLS;

#ifdef __cplusplus
namespace bellmor {

using BoardCalls = BELLMOR_CALLS;

// The BELLMOR_* functions of libBELLMOR.so.
inline const BoardCalls& bellmorBoardCalls() {
  static const BoardCalls calls = {
      BELLMOR_OpenBoard,      BELLMOR_OpenBoard_I2C, BELLMOR_CloseBoard,   BELLMOR_BypassChannel,
      BELLMOR_AC_Couple,      BELLMOR_GainLevel,     BELLMOR_FilterType,   BELLMOR_ClockSource,
      BELLMOR_ClockFrequency, BELLMOR_PacerClock,    BELLMOR_BandPassMode, BELLMOR_CalibrateClockRx,
      BELLMOR_EEPROMRead,     BELLMOR_EEPROMWrite,   BELLMOR_CalibrationTable};
  return calls;
}

}  // namespace bellmor
#endif

#endif
