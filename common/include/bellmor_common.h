/* Names and texts that both front ends share: the result codes' names and messages, the list
 * texts of gains, filter types and clock sources, the filter clock ratios and the clocks' test
 * points. Lists are indexed as the board library takes them; result tables by the negated result
 * code (0..28). */
#ifndef BELLMOR_COMMON_H
#define BELLMOR_COMMON_H

#ifdef __cplusplus
extern "C" {
#endif

#define BELLMOR_RESULT_COUNT 29
#define BELLMOR_GAIN_COUNT 11
#define BELLMOR_FILTER_TYPE_COUNT 14
#define BELLMOR_CLOCK_SOURCE_COUNT 8
#define BELLMOR_PACER_SOURCE_COUNT 4
#define BELLMOR_CHANNEL_COUNT 8
#define BELLMOR_CLOCK_COUNT 4

/* The result codes as X(name, code, message), in the order of their negated codes. The name and
 * message tables are built from this list, and the board library checks at compile time that each
 * name stands for the same code in its result enum, so the three cannot drift apart. */
#define BELLMOR_RESULT_LIST(X)                                                         \
  X(SUCCESSFUL, 0, "BOARD PROGRAMMED SUCCESSFULLY")                                    \
  X(ERROR_CHANNEL_NUMBER_OUT_OF_RANGE, -1, "ERROR CHANNEL NUMBER OUT OF RANGE")        \
  X(ERROR_GAIN_OUT_OF_RANGE, -2, "ERROR GAIN OUT OF RANGE")                            \
  X(ERROR_CLOCK_SOURCE_OUT_OF_RANGE, -3, "ERROR CLOCK SOURCE OUT OF RANGE")            \
  X(ERROR_CLOCK_NUMBER_OUT_OF_RANGE, -4, "ERROR CLOCK NUMBER OUT OF RANGE")            \
  X(ERROR_CLOCK_FREQUENCY_OUT_OF_RANGE, -5, "ERROR CLOCK FREQUENCY OUT OF RANGE")      \
  X(ERROR_CLOCK_DIVIDER_OUT_OF_RANGE, -6, "ERROR CLOCK DIVIDER OUT OF RANGE")          \
  X(ERROR_NO_BOARDS_INSTALLED, -7, "ERROR NO BOARDS INSTALLED")                        \
  X(ERROR_BOARD_NUMBER_OUT_OF_RANGE, -8, "ERROR BOARD NUMBER OUT OF RANGE")            \
  X(ERROR_DEVICE_DRIVER_NOT_FUNCTIONING, -9, "ERROR DEVICE DRIVER NOT FUNCTIONING")    \
  X(ERROR_I2C_BUS_SELECT_ADDRESS, -10, "ERROR I2C BUS SELECT ADDRESS")                 \
  X(ERROR_I2C_BUS_SELECT_DATA, -11, "ERROR I2C BUS SELECT DATA")                       \
  X(ERROR_I2C_AD5242_ADDRESS, -12, "ERROR I2C AD5242 ADDRESS")                         \
  X(ERROR_I2C_AD5242_POT0_INSTRUCTION, -13, "ERROR I2C AD5242 POT0 INSTRUCTION")       \
  X(ERROR_I2C_AD5242_POT0_DATA, -14, "ERROR I2C AD5242 POT0 DATA")                     \
  X(ERROR_I2C_AD5242_POT1_INSTRUCTION, -15, "ERROR I2C AD5242 POT1 INSTRUCTION")       \
  X(ERROR_I2C_AD5242_POT1_DATA, -16, "ERROR I2C AD5242 POT1 DATA")                     \
  X(ERROR_I2C_AD5241_ADDRESS, -17, "ERROR I2C AD5241 ADDRESS")                         \
  X(ERROR_I2C_AD5241_POT0_INSTRUCTION, -18, "ERROR I2C AD5241 POT0 INSTRUCTION")       \
  X(ERROR_I2C_AD5241_POT0_DATA, -19, "ERROR I2C AD5241 POT0 DATA")                     \
  X(ERROR_FILE_CREATION_ERROR_FCLOCKTEST, -20, "ERROR FILE CREATION ERROR FCLOCKTEST") \
  X(ERROR_I2C_EEPROM_WRITE_ERROR, -21, "ERROR I2C EEPROM WRITE ERROR")                 \
  X(ERROR_I2C_EEPROM_READ_ERROR, -22, "ERROR I2C EEPROM READ ERROR")                   \
  X(ERROR_OPEN_DEVICE_DRIVER_INVALID_HANDLE_VALUE, -23,                                \
    "ERROR OPEN DEVICE DRIVER INVALID HANDLE VALUE")                                   \
  X(ERROR_OPEN_DEVICE_DRIVER_INCORRECT_WINDRIVER_VERSION, -24,                         \
    "ERROR OPEN DEVICE DRIVER INCORRECT WINDRIVER VERSION")                            \
  X(ERROR_OPEN_DEVICE_DRIVER_CANNOT_FIND_PCI_CARD, -25,                                \
    "ERROR OPEN DEVICE DRIVER CANNOT FIND PCI CARD")                                   \
  X(ERROR_OPEN_DEVICE_DRIVER_BOARD_NUMBER_OUT_OF_RANGE, -26,                           \
    "ERROR OPEN DEVICE DRIVER BOARD NUMBER OUT OF RANGE")                              \
  X(ERROR_OPEN_DEVICE_DRIVER_DEVICE_ALREADY_IN_USE, -27,                               \
    "ERROR OPEN DEVICE DRIVER DEVICE ALREADY IN USE")                                  \
  X(ERROR_OPEN_DEVICE_DRIVER_CARD_DOES_NOT_MATCH_LATTIX_FEATURES, -28,                 \
    "ERROR OPEN DEVICE DRIVER CARD DOES NOT MATCH LATTIX FEATURES")

/* Name ("ERROR_GAIN_OUT_OF_RANGE") and message ("ERROR GAIN OUT OF RANGE") of result index n,
 * the negated result code; null outside 0..28. */
const char* bellmor_result_name(int index);
const char* bellmor_result_message(int index);

/* List texts; null outside the list. */
const char* bellmor_gain_text(int index);
const char* bellmor_filter_type_text(int index);        /* the configuration program's texts */
const char* bellmor_plugin_filter_type_text(int index); /* the plug-in's texts */
const char* bellmor_clock_source_text(int index);       /* also the pacer source texts 0..3 */

/* Clock source kinds: 0..3 are the internal filter clocks, 4..7 the external clock inputs; 0 for
 * any other index. */
int bellmor_is_internal_clock(int clock_source);
int bellmor_is_external_clock(int clock_source);

/* Filter clock frequency divided by cut-off frequency for a filter type; 0 outside the list. */
double bellmor_filter_clock_ratio(int filter_type);

#ifdef __cplusplus
}
#endif

#endif
