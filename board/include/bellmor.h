/* BELLMOR: the programming interface of the Bellmor amplifier/filter board.
 *
 * One board session per process: open a board, apply a complete setting (every channel, every
 * word: the shadows are per process, not per board), close it. Every function returns a result
 * code, 0 for success and negative for a failure. Argument checks come first; a function that
 * needs a board session and finds none returns ERROR_NO_BOARDS_INSTALLED without touching the
 * bridge. */
#ifndef BELLMOR_H
#define BELLMOR_H

#include <stdint.h>

#include "bellmor_board_facts.h" /* the PCI identity BELLMOR_VENDOR_ID, BELLMOR_DEVICE_ID */

/* Marks the library's exports; everything else in the library is hidden. */
#if defined(__GNUC__)
#define BELLMOR_EXPORT __attribute__((visibility("default")))
#else
#define BELLMOR_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum BELLMOR_ResultCode {
  SUCCESSFUL = 0,
  ERROR_CHANNEL_NUMBER_OUT_OF_RANGE = -1,
  ERROR_GAIN_OUT_OF_RANGE = -2,
  ERROR_CLOCK_SOURCE_OUT_OF_RANGE = -3,
  ERROR_CLOCK_NUMBER_OUT_OF_RANGE = -4,
  ERROR_CLOCK_FREQUENCY_OUT_OF_RANGE = -5,
  ERROR_CLOCK_DIVIDER_OUT_OF_RANGE = -6,
  ERROR_NO_BOARDS_INSTALLED = -7,
  ERROR_BOARD_NUMBER_OUT_OF_RANGE = -8,
  ERROR_DEVICE_DRIVER_NOT_FUNCTIONING = -9,
  ERROR_I2C_BUS_SELECT_ADDRESS = -10,
  ERROR_I2C_BUS_SELECT_DATA = -11,
  ERROR_I2C_AD5242_ADDRESS = -12,
  ERROR_I2C_AD5242_POT0_INSTRUCTION = -13,
  ERROR_I2C_AD5242_POT0_DATA = -14,
  ERROR_I2C_AD5242_POT1_INSTRUCTION = -15,
  ERROR_I2C_AD5242_POT1_DATA = -16,
  ERROR_I2C_AD5241_ADDRESS = -17,
  ERROR_I2C_AD5241_POT0_INSTRUCTION = -18,
  ERROR_I2C_AD5241_POT0_DATA = -19,
  ERROR_FILE_CREATION_ERROR_FCLOCKTEST = -20,
  ERROR_I2C_EEPROM_WRITE_ERROR = -21,
  ERROR_I2C_EEPROM_READ_ERROR = -22,
  ERROR_OPEN_DEVICE_DRIVER_INVALID_HANDLE_VALUE = -23,
  ERROR_OPEN_DEVICE_DRIVER_INCORRECT_WINDRIVER_VERSION = -24,
  ERROR_OPEN_DEVICE_DRIVER_CANNOT_FIND_PCI_CARD = -25,
  ERROR_OPEN_DEVICE_DRIVER_BOARD_NUMBER_OUT_OF_RANGE = -26,
  ERROR_OPEN_DEVICE_DRIVER_DEVICE_ALREADY_IN_USE = -27,
  ERROR_OPEN_DEVICE_DRIVER_CARD_DOES_NOT_MATCH_LATTIX_FEATURES = -28
};

/* Board sessions. */
BELLMOR_EXPORT int BELLMOR_OpenBoard(int board);
BELLMOR_EXPORT int BELLMOR_OpenBoard_I2C(int board);
BELLMOR_EXPORT int BELLMOR_CloseBoard(int board);

/* Channel settings. */
BELLMOR_EXPORT int BELLMOR_BypassChannel(int channel, int filtered);
BELLMOR_EXPORT int BELLMOR_AC_Couple(int channel, int ac_coupled);
BELLMOR_EXPORT int BELLMOR_GainLevel(int channel, int gain_index);
BELLMOR_EXPORT int BELLMOR_FilterType(int channel, int filter_type_index);
BELLMOR_EXPORT int BELLMOR_ClockSource(int channel, int clock_source_index);
BELLMOR_EXPORT int BELLMOR_BandPassMode(int on);

/* Filter clocks and pacer. A clock frequency is accepted from 0 to 7000000.0 Hz; negative and
 * not-a-number frequencies give ERROR_CLOCK_FREQUENCY_OUT_OF_RANGE. */
BELLMOR_EXPORT int BELLMOR_ClockFrequency(int clock, float frequency);
BELLMOR_EXPORT int BELLMOR_PacerClock(int source, int divider);

/* Calibration and test. BELLMOR_EEPROMRead with a null value pointer gives
 * ERROR_I2C_EEPROM_READ_ERROR without touching the bus. BELLMOR_TestClockFrequency needs no board;
 * it writes "c:\test\fclocktest.txt" (the folder must exist). */
BELLMOR_EXPORT int BELLMOR_CalibrateClockRx(int clock, int r1, int r2, int r3);
BELLMOR_EXPORT int BELLMOR_EEPROMRead(unsigned char address, unsigned char* value);
BELLMOR_EXPORT int BELLMOR_EEPROMWrite(unsigned char address, unsigned char value);
BELLMOR_EXPORT int BELLMOR_TestClockFrequency(void);

/* The calibration table that the last BELLMOR_OpenBoard loaded, as the clock synthesis uses it
 * (erased bytes replaced; an entry whose read failed keeps its former value, 0 before the first
 * load): entry a, the byte of EEPROM address a, goes to table[a] for a = 0..15. Needs no session
 * and touches no bus, so a caller can tell how the clocks it has just set land without reading
 * the EEPROM again. A null table gives ERROR_I2C_EEPROM_READ_ERROR. */
BELLMOR_EXPORT int BELLMOR_CalibrationTable(int32_t table[BELLMOR_CALIBRATION_BYTE_COUNT]);

/* In-process COM server exports (type library registration only). */
typedef int32_t BELLMOR_HRESULT;
typedef struct BELLMOR_GUID {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
} BELLMOR_GUID;

BELLMOR_EXPORT BELLMOR_HRESULT DllRegisterServer(void);
BELLMOR_EXPORT BELLMOR_HRESULT DllUnregisterServer(void);
BELLMOR_EXPORT BELLMOR_HRESULT DllGetClassObject(const BELLMOR_GUID* class_id,
                                                 const BELLMOR_GUID* interface_id, void** object);
BELLMOR_EXPORT BELLMOR_HRESULT DllCanUnloadNow(void);

#ifdef __cplusplus
}
#endif

#endif
