// The Bellmor card's persistent state and its text form: the board's pot tolerances, the EEPROM
// contents, each pot's wipers and outputs, the bus switch and the three control words.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "sim/bellmor/calibration_eeprom.h"
#include "sim/bellmor/clock_model.h"
#include "sim/bellmor/control_words.h"

namespace sim::bellmor {

struct PotState {
  std::array<uint8_t, 2> wipers = {128, 128};
  bool output1 = false;
  bool output2 = false;
  bool operator==(const PotState&) const = default;
};

struct CardState {
  BoardTolerances tolerances;
  std::array<uint8_t, CalibrationEeprom::kSize> eeprom{};
  std::array<PotState, kClocks> ad5242;
  std::array<PotState, kClocks> ad5241;
  uint8_t switchControl = 0;
  ControlWords words;
  // A control word was written since the card was made or its local bus was last reset. States
  // written before the flag was kept count as programmed when any word is non-zero.
  bool programmed = false;
  bool operator==(const CardState&) const = default;
};

std::string formatCardState(const CardState& state);
// Null when the text is not a complete, well-formed state.
std::optional<CardState> parseCardState(const std::string& text);

}  // namespace sim::bellmor
