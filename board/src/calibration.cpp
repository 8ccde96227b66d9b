// Calibration support: raw pot codes for measuring a clock, single-byte transfers between the
// caller and the calibration EEPROM, and the calibration table in use. A new calibration takes
// effect at the next full open.
#include "bellmor.h"
#include "board_state.h"
#include "clock_pots.h"

using namespace bellmor;

int BELLMOR_CalibrateClockRx(int clock, int r1, int r2, int r3) {
  if (!validClock(clock)) return ERROR_CLOCK_NUMBER_OUT_OF_RANGE;
  if (!sessionHeld()) return ERROR_NO_BOARDS_INSTALLED;
  // Both range outputs off (divider 1, no x200), as the calibration is measured; the codes'
  // low 8 bits are sent.
  ClockSettings settings{};
  settings.sR1 = r1;
  settings.sR2 = r2;
  settings.sR3 = r3;
  return WriteClockPots(boardState().session, settings, clockBusSelect(clock));
}

int BELLMOR_EEPROMRead(unsigned char address, unsigned char* value) {
  // A missing destination is refused before the bus is touched.
  if (value == nullptr) return ERROR_I2C_EEPROM_READ_ERROR;
  if (!sessionHeld()) return ERROR_NO_BOARDS_INSTALLED;
  uint8_t byte = 0;
  if (!LATTIX_EEPROMRead(boardState().session, kCalibrationEeprom, address, &byte,
                         kBridgeRegisterRoute)) {
    return ERROR_I2C_EEPROM_READ_ERROR;
  }
  *value = byte;
  return SUCCESSFUL;
}

int BELLMOR_EEPROMWrite(unsigned char address, unsigned char value) {
  if (!sessionHeld()) return ERROR_NO_BOARDS_INSTALLED;
  if (!LATTIX_EEPROMWrite(boardState().session, kCalibrationEeprom, address, value,
                          kBridgeRegisterRoute)) {
    return ERROR_I2C_EEPROM_WRITE_ERROR;
  }
  return SUCCESSFUL;
}

int BELLMOR_CalibrationTable(int32_t table[BELLMOR_CALIBRATION_BYTE_COUNT]) {
  if (table == nullptr) return ERROR_I2C_EEPROM_READ_ERROR;
  const auto& loaded = boardState().calibration;
  for (int entry = 0; entry < kCalibrationEntries; ++entry) table[entry] = loaded[entry];
  return SUCCESSFUL;
}
