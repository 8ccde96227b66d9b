// The board library's process-wide state: the one board session, the clock calibration table and
// the shadows of the card's three control words. It is created at load, never freed, and shared by
// every board function; callers serialise their calls (the library takes no lock).
#pragma once

#include <array>
#include <cstdint>

#include "bellmor_board_facts.h"
#include "lattix.h"

namespace bellmor {

inline constexpr int kCalibrationEntries = BELLMOR_CALIBRATION_BYTE_COUNT;
inline constexpr int kCalibrationEntriesPerClock = BELLMOR_CALIBRATION_BYTES_PER_CLOCK;
inline constexpr uint32_t kFilterClocks = 4;
// The calibration EEPROM's device number on the bridge's I2C bus (it answers at 0x57).
inline constexpr uint8_t kCalibrationEeprom = BELLMOR_CALIBRATION_EEPROM_DEVICE;
// Route 0: the bridge reaches its I2C and reset lines through its own register window.
inline constexpr int kBridgeRegisterRoute = 0;

constexpr bool validClock(int clock) {
  return static_cast<uint32_t>(clock) < kFilterClocks;
}

// One control word of address space 3 and the last value written to it. The shadow is the only
// source of the word's value: settings change bits of the shadow and write the whole word.
struct ShadowWord {
  uint32_t offset;
  uint32_t value;
};

struct BoardState {
  LATTIX_Session* session = nullptr;
  std::array<int32_t, kCalibrationEntries> calibration{};
  ShadowWord gain{0x100, 0};
  ShadowWord switches{0x200, 0x3FC00000};
  ShadowWord filterPacer{0x300, 0};
};

BoardState& boardState();

// Functions that reach the card check this after their argument checks, so that the bridge
// library never sees a null session.
inline bool sessionHeld() {
  return boardState().session != nullptr;
}

// Stores `value` in the shadow and writes it to its control word on the held session. The write's
// result is not looked at: the card gives no useful answer to a peripheral write.
void writeShadow(ShadowWord& word, uint32_t value);

// Replaces the bits of `mask` in `word` by those of `bits`.
constexpr uint32_t replaceBits(uint32_t word, uint32_t mask, uint32_t bits) {
  return (word & ~mask) | (bits & mask);
}

}  // namespace bellmor
