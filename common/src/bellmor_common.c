/*
 * Turns an index into a shared text, clock ratio or yes/no answer through constant tables, with no
 * state and no set-up call. The result tables expand from one list in the header, which places
 * each entry by its code, while the other tables depend on being written in index order. Text
 * lookups go through pick, which owns the range check; the returned strings are constants that
 * callers must not free.
 */
#include "bellmor_common.h"

/* Each entry lands at its negated code; the array bounds refuse a code outside 0..28 and
 * -Woverride-init a code listed twice. */
#define RESULT_NAME(name, code, message) [-(code)] = #name,
#define RESULT_MESSAGE(name, code, message) [-(code)] = message,
#define COUNT_RESULT(name, code, message) +1

static const char* const kResultNames[BELLMOR_RESULT_COUNT] = {BELLMOR_RESULT_LIST(RESULT_NAME)};
static const char* const kResultMessages[BELLMOR_RESULT_COUNT] = {
    BELLMOR_RESULT_LIST(RESULT_MESSAGE)};
/* Expands to 0 +1 +1 and so on, 29 in all. With each code within bounds and used once, 29 entries
   fill slots 0 to 28, so no valid index finds a null. */
_Static_assert(0 BELLMOR_RESULT_LIST(COUNT_RESULT) == BELLMOR_RESULT_COUNT,
               "every result code has a name and a message");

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

/* Must keep the order of kFilterTypes, since one index serves both; the texts differ at entries 2,
   8, 9, 12 and 13. */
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

/* Ratio times the cut-off named in kFilterTypes comes to about 5 MHz: 50 x 100 kHz for entry 0,
   150 x 33 kHz = 4.95 MHz for entry 6. */
static const double kClockRatios[BELLMOR_FILTER_TYPE_COUNT] = {50, 100, 126.5823, 100, 100, 50, 150,
                                                               75, 100, 50,       100, 50,  50, 25};

/* The cast turns a negative index into a large unsigned one, so -1 fails the same single
   comparison as index == count. */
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
int bellmor_is_internal_clock(int clock_source) {
  return (unsigned)clock_source < (unsigned)BELLMOR_CLOCK_COUNT;
}
int bellmor_is_external_clock(int clock_source) {
  return (unsigned)clock_source < (unsigned)BELLMOR_CLOCK_SOURCE_COUNT &&
         !bellmor_is_internal_clock(clock_source);
}
