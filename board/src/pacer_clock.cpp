// The pacer clock: one of the four filter clocks through a programmable divider, in the low bits of
// the filter/pacer word.
#include <array>

#include "bellmor.h"
#include "board_state.h"

namespace bellmor {
namespace {

constexpr uint32_t kSources = 8;
constexpr uint32_t kHighestDivider = 129;
// Source select, divider field and the divider 0 and 1 bits; bit 9 and the filter-type bits stay.
constexpr uint32_t kPacerMask = 0x0DFF;
constexpr uint32_t kDividerShift = 2;
constexpr uint32_t kDividerZeroBit = 1u << 10;
constexpr uint32_t kDividerOneBit = 1u << 11;
// Only bits 0 and 1 of a source's select value reach the word, so sources 4 to 7 alias 1, 2, 0, 0.
constexpr std::array<uint32_t, kSources> kSourceSelect = {0, 1, 2, 3, 1, 2, 4, 8};
constexpr uint32_t kSourceSelectMask = 0x3;

constexpr uint32_t dividerBits(uint32_t divider) {
  if (divider == 0) return kDividerZeroBit;
  if (divider == 1) return kDividerOneBit;
  return (divider - 2) << kDividerShift;
}

}  // namespace
}  // namespace bellmor

using namespace bellmor;

int BELLMOR_PacerClock(int source, int divider) {
  if (static_cast<uint32_t>(source) >= kSources) return ERROR_CLOCK_SOURCE_OUT_OF_RANGE;
  if (static_cast<uint32_t>(divider) > kHighestDivider) return ERROR_CLOCK_DIVIDER_OUT_OF_RANGE;
  // The board has no divide-by-two; the code returned for it is the clock source one.
  if (divider == 2) return ERROR_CLOCK_SOURCE_OUT_OF_RANGE;
  if (!sessionHeld()) return ERROR_NO_BOARDS_INSTALLED;

  ShadowWord& word = boardState().filterPacer;
  const uint32_t bits =
      (kSourceSelect[source] & kSourceSelectMask) | dividerBits(static_cast<uint32_t>(divider));
  writeShadow(word, replaceBits(word.value, kPacerMask, bits));
  return SUCCESSFUL;
}
