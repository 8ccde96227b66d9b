/* Names and texts that both front ends share: the result codes' names and messages, the list
 * texts of gains, filter types and clock sources, and the filter clock ratios. Lists are indexed
 * as the board library takes them; result tables by the negated result code (0..28). */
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

/* Name ("ERROR_GAIN_OUT_OF_RANGE") and message ("ERROR GAIN OUT OF RANGE") of result index n,
 * the negated result code; null outside 0..28. */
const char* bellmor_result_name(int index);
const char* bellmor_result_message(int index);

/* List texts; null outside the list. */
const char* bellmor_gain_text(int index);
const char* bellmor_filter_type_text(int index);        /* the configuration program's texts */
const char* bellmor_plugin_filter_type_text(int index); /* the plug-in's texts */
const char* bellmor_clock_source_text(int index);       /* also the pacer source texts 0..3 */

/* Filter clock frequency divided by cut-off frequency for a filter type; 0 outside the list. */
double bellmor_filter_clock_ratio(int filter_type);

#ifdef __cplusplus
}
#endif

#endif
