// Channel settings: filter path, coupling, gain, filter type, clock source and band-pass mode, each
// a read-modify-write of one shadow word.
#include <array>

#include "bellmor.h"
#include "board_state.h"

namespace bellmor {
namespace {

constexpr uint32_t kChannels = 8;
constexpr uint32_t kClockSources = 8;
constexpr uint32_t kBandPassBit = 1u << 20;

// Gain code of each gain index: bits 0-1 pick x1/x2/x5/x10, bits 2-3 x1/x10/x100/x0.5.
constexpr std::array<uint32_t, 11> kGainCodes = {12, 0, 1, 2, 3, 5, 6, 7, 9, 10, 11};

// The cast turns a negative channel into a huge unsigned number, so one comparison rejects both
// ends. The shifts below rely on this check having passed.
constexpr bool validChannel(int channel) {
  return static_cast<uint32_t>(channel) < kChannels;
}
// Channels 0 and 1 form pair 0, channels 6 and 7 pair 3. A filter type or clock source set for one
// channel therefore also applies to its partner, and the later call wins.
constexpr uint32_t pairOf(int channel) {
  return static_cast<uint32_t>(channel) / 2;
}

// Channels 0 to 7 take bits 22 to 29, which are the bits set in the initial switches shadow
// 0x3FC00000, so each channel starts out filtered.
constexpr uint32_t filterPathBit(int channel) {
  return 1u << (22 + channel);
}
constexpr uint32_t couplingBit(int channel) {
  return 1u << channel;
}
constexpr uint32_t gainShift(int channel) {
  return 4u * static_cast<uint32_t>(channel);
}
constexpr uint32_t filterTypeBit(int channel) {
  return 1u << (12 + pairOf(channel));
}
// Three bits per pair from bit 8 up: channel 5 is in pair 2 and gets bits 14 to 16. The last pair
// ends at bit 19, just below the band-pass bit.
constexpr uint32_t clockSourceShift(int channel) {
  return 8 + 3 * pairOf(channel);
}

// Bits outside the mask keep their shadow value, and the word is sent even when nothing changed.
void writeBits(ShadowWord& word, uint32_t mask, uint32_t bits) {
  writeShadow(word, replaceBits(word.value, mask, bits));
}

}  // namespace
}  // namespace bellmor

using namespace bellmor;

int BELLMOR_BypassChannel(int channel, int filtered) {
  if (!validChannel(channel)) return ERROR_CHANNEL_NUMBER_OUT_OF_RANGE;
  if (!sessionHeld()) return ERROR_NO_BOARDS_INSTALLED;
  const uint32_t bit = filterPathBit(channel);
  writeBits(boardState().switches, bit, filtered ? bit : 0);
  return SUCCESSFUL;
}

int BELLMOR_AC_Couple(int channel, int ac_coupled) {
  if (!validChannel(channel)) return ERROR_CHANNEL_NUMBER_OUT_OF_RANGE;
  if (!sessionHeld()) return ERROR_NO_BOARDS_INSTALLED;
  // The bit set means AC coupling off.
  const uint32_t bit = couplingBit(channel);
  writeBits(boardState().switches, bit, ac_coupled ? 0 : bit);
  return SUCCESSFUL;
}

int BELLMOR_GainLevel(int channel, int gain_index) {
  if (!validChannel(channel)) return ERROR_CHANNEL_NUMBER_OUT_OF_RANGE;
  // This must precede the table lookup below, which has no bounds check of its own.
  if (static_cast<uint32_t>(gain_index) >= kGainCodes.size()) return ERROR_GAIN_OUT_OF_RANGE;
  if (!sessionHeld()) return ERROR_NO_BOARDS_INSTALLED;
  const uint32_t shift = gainShift(channel);
  // Index 5 on channel 2 looks up code 5 (x2 and x10, so x20) and puts 0x500 under the mask 0xF00.
  writeBits(boardState().gain, 0xFu << shift, kGainCodes[gain_index] << shift);
  return SUCCESSFUL;
}

int BELLMOR_FilterType(int channel, int filter_type_index) {
  if (!validChannel(channel)) return ERROR_CHANNEL_NUMBER_OUT_OF_RANGE;
  if (!sessionHeld()) return ERROR_NO_BOARDS_INSTALLED;
  // The board distinguishes filter types by the lowest bit of the index only.
  const uint32_t bit = filterTypeBit(channel);
  writeBits(boardState().filterPacer, bit, (filter_type_index & 1) ? bit : 0);
  return SUCCESSFUL;
}

int BELLMOR_ClockSource(int channel, int clock_source_index) {
  if (!validChannel(channel)) return ERROR_CHANNEL_NUMBER_OUT_OF_RANGE;
  // An index of 0 to 7 fits the three-bit field, so no bit is lost under the mask.
  if (static_cast<uint32_t>(clock_source_index) >= kClockSources) {
    return ERROR_CLOCK_SOURCE_OUT_OF_RANGE;
  }
  if (!sessionHeld()) return ERROR_NO_BOARDS_INSTALLED;
  const uint32_t shift = clockSourceShift(channel);
  writeBits(boardState().switches, 0x7u << shift,
            static_cast<uint32_t>(clock_source_index) << shift);
  return SUCCESSFUL;
}

int BELLMOR_BandPassMode(int on) {
  if (!sessionHeld()) return ERROR_NO_BOARDS_INSTALLED;
  writeBits(boardState().switches, kBandPassBit, on ? kBandPassBit : 0);
  return SUCCESSFUL;
}
