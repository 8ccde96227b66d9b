#include "bellmor_common.h"

static const char* const kResultNames[BELLMOR_RESULT_COUNT] = {
    "SUCCESSFUL",
    "ERROR_CHANNEL_NUMBER_OUT_OF_RANGE",
    "ERROR_GAIN_OUT_OF_RANGE",
    "ERROR_CLOCK_SOURCE_OUT_OF_RANGE",
    "ERROR_CLOCK_NUMBER_OUT_OF_RANGE",
    "ERROR_CLOCK_FREQUENCY_OUT_OF_RANGE",
    "ERROR_CLOCK_DIVIDER_OUT_OF_RANGE",
    "ERROR_NO_BOARDS_INSTALLED",
    "ERROR_BOARD_NUMBER_OUT_OF_RANGE",
    "ERROR_DEVICE_DRIVER_NOT_FUNCTIONING",
    "ERROR_I2C_BUS_SELECT_ADDRESS",
    "ERROR_I2C_BUS_SELECT_DATA",
    "ERROR_I2C_AD5242_ADDRESS",
    "ERROR_I2C_AD5242_POT0_INSTRUCTION",
    "ERROR_I2C_AD5242_POT0_DATA",
    "ERROR_I2C_AD5242_POT1_INSTRUCTION",
    "ERROR_I2C_AD5242_POT1_DATA",
    "ERROR_I2C_AD5241_ADDRESS",
    "ERROR_I2C_AD5241_POT0_INSTRUCTION",
    "ERROR_I2C_AD5241_POT0_DATA",
    "ERROR_FILE_CREATION_ERROR_FCLOCKTEST",
    "ERROR_I2C_EEPROM_WRITE_ERROR",
    "ERROR_I2C_EEPROM_READ_ERROR",
    "ERROR_OPEN_DEVICE_DRIVER_INVALID_HANDLE_VALUE",
    "ERROR_OPEN_DEVICE_DRIVER_INCORRECT_WINDRIVER_VERSION",
    "ERROR_OPEN_DEVICE_DRIVER_CANNOT_FIND_PCI_CARD",
    "ERROR_OPEN_DEVICE_DRIVER_BOARD_NUMBER_OUT_OF_RANGE",
    "ERROR_OPEN_DEVICE_DRIVER_DEVICE_ALREADY_IN_USE",
    "ERROR_OPEN_DEVICE_DRIVER_CARD_DOES_NOT_MATCH_LATTIX_FEATURES",
};

static const char* const kResultMessages[BELLMOR_RESULT_COUNT] = {
    "BOARD PROGRAMMED SUCCESSFULLY",
    "ERROR CHANNEL NUMBER OUT OF RANGE",
    "ERROR GAIN OUT OF RANGE",
    "ERROR CLOCK SOURCE OUT OF RANGE",
    "ERROR CLOCK NUMBER OUT OF RANGE",
    "ERROR CLOCK FREQUENCY OUT OF RANGE",
    "ERROR CLOCK DIVIDER OUT OF RANGE",
    "ERROR NO BOARDS INSTALLED",
    "ERROR BOARD NUMBER OUT OF RANGE",
    "ERROR DEVICE DRIVER NOT FUNCTIONING",
    "ERROR I2C BUS SELECT ADDRESS",
    "ERROR I2C BUS SELECT DATA",
    "ERROR I2C AD5242 ADDRESS",
    "ERROR I2C AD5242 POT0 INSTRUCTION",
    "ERROR I2C AD5242 POT0 DATA",
    "ERROR I2C AD5242 POT1 INSTRUCTION",
    "ERROR I2C AD5242 POT1 DATA",
    "ERROR I2C AD5241 ADDRESS",
    "ERROR I2C AD5241 POT0 INSTRUCTION",
    "ERROR I2C AD5241 POT0 DATA",
    "ERROR FILE CREATION ERROR FCLOCKTEST",
    "ERROR I2C EEPROM WRITE ERROR",
    "ERROR I2C EEPROM READ ERROR",
    "ERROR OPEN DEVICE DRIVER INVALID HANDLE VALUE",
    "ERROR OPEN DEVICE DRIVER INCORRECT WINDRIVER VERSION",
    "ERROR OPEN DEVICE DRIVER CANNOT FIND PCI CARD",
    "ERROR OPEN DEVICE DRIVER BOARD NUMBER OUT OF RANGE",
    "ERROR OPEN DEVICE DRIVER DEVICE ALREADY IN USE",
    "ERROR OPEN DEVICE DRIVER CARD DOES NOT MATCH LATTIX FEATURES",
};

static const char* const kGains[BELLMOR_GAIN_COUNT] = {"0.5", "1",   "2",   "5",   "10",  "20",
                                                       "50",  "100", "200", "500", "1000"};

static const char* const kFilterTypes[BELLMOR_FILTER_TYPE_COUNT] = {
    "3F Elliptic 100kHz",        "3F Linear Phase 50kHz",
    "BP High Pass 39.5kHz",      "2F Cauer 50kHz",
    "2F Butterworth 50kHz",      "2F Butterworth 100kHz",
    "2F Bessel 33kHz",           "2F Bessel 66kHz",
    "2F Cauer HS 50kHz",         "2F Cauer HS 100kHz",
    "2F Linear Phase 50kHz",     "2F Linear Phase 100kHz",
    "2F Linear Phase HS 100kHz", "2F Linear Phase HS 200kHz"};

static const char* const kPluginFilterTypes[BELLMOR_FILTER_TYPE_COUNT] = {
    "3F Elliptic 100kHz",        "3F Linear Phase 50kHz",
    "HP High Pass 10kHz",        "2F Cauer 50kHz",
    "2F Butterworth 50kHz",      "2F Butterworth 100kHz",
    "2F Bessel 33kHz",           "2F Bessel 66kHz",
    "2F HS Cauer 50kHz",         "2F HS Cauer 100kHz",
    "2F Linear Phase 50kHz",     "2F Linear Phase 100kHz",
    "2F HS Linear Phase 100kHz", "2F HS Linear Phase 200kHz"};

static const char* const kClockSources[BELLMOR_CLOCK_SOURCE_COUNT] = {
    "Internal Clock 1", "Internal Clock 2", "Internal Clock 3", "Internal Clock 4",
    "External Clock 1", "External Clock 2", "External Clock 3", "External Clock 4"};

static const double kClockRatios[BELLMOR_FILTER_TYPE_COUNT] = {50, 100, 126.5823, 100, 100, 50, 150,
                                                               75, 100, 50,       100, 50,  50, 25};

static const char* pick(const char* const* table, int count, int index) {
  return (unsigned)index < (unsigned)count ? table[index] : 0;
}

const char* bellmor_result_name(int index) {
  return pick(kResultNames, BELLMOR_RESULT_COUNT, index);
}
const char* bellmor_result_message(int index) {
  return pick(kResultMessages, BELLMOR_RESULT_COUNT, index);
}
const char* bellmor_gain_text(int index) {
  return pick(kGains, BELLMOR_GAIN_COUNT, index);
}
const char* bellmor_filter_type_text(int index) {
  return pick(kFilterTypes, BELLMOR_FILTER_TYPE_COUNT, index);
}
const char* bellmor_plugin_filter_type_text(int index) {
  return pick(kPluginFilterTypes, BELLMOR_FILTER_TYPE_COUNT, index);
}
const char* bellmor_clock_source_text(int index) {
  return pick(kClockSources, BELLMOR_CLOCK_SOURCE_COUNT, index);
}
double bellmor_filter_clock_ratio(int filter_type) {
  return (unsigned)filter_type < (unsigned)BELLMOR_FILTER_TYPE_COUNT ? kClockRatios[filter_type]
                                                                     : 0.0;
}
