// What this software keeps about a board beside the board itself, and where: the record of the
// last apply and the calibration history. Also what it can read of a board's state, against which
// an apply record is checked. The machine decides all of these (a simulated card keeps them with
// the simulated machine; a real card's apply record lasts until reboot), so the front ends install
// the places of the machine they run on; a program that installs none keeps nothing (and so
// writes no calibration bytes).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "board_setting.h"

namespace bellmor::config {

// One internal clock's pots and range outputs as the board holds them.
struct ClockPotState {
  int r1 = 0;
  int r2 = 0;
  int r3 = 0;
  bool x200 = false;
  bool divide10 = false;
  bool divide100 = false;
  bool operator==(const ClockPotState&) const = default;
};

// What can be read of a board: its three control words and each clock's pots and dividers.
struct BoardState {
  uint32_t gainWord = 0;
  uint32_t switchWord = 0;
  uint32_t filterPacerWord = 0;
  std::array<ClockPotState, kClockCount> clocks{};
  bool operator==(const BoardState&) const = default;
};

struct BoardPlaces {
  // The file that holds the record of the last apply to board N (from 1); empty when no record
  // can be kept for it.
  std::function<std::string(int boardNumber)> applyRecordFile;
  // The board's state as it can be read now; none when it cannot be read.
  std::function<std::optional<BoardState>(int boardNumber)> readState;
  // The machine's calibration history; empty when none can be kept (calibration writes are then
  // refused).
  std::function<std::string()> calibrationHistoryFile;
  // The card behind board N, for records ("simulated card at PCI 0:10.0").
  std::function<std::string(int boardNumber)> cardName;
};

// The places of a machine with real cards: the apply record in /run/bellmor when that folder
// exists and this user may write it (the package sets it up for the card's users), else in
// $XDG_RUNTIME_DIR/bellmor when that folder is private to the user, both emptied at reboot (the
// user's runtime folder also when the user's last session ends); the history in the user's state
// folder (bellmor/calibration-history); no readable state.
BoardPlaces realMachinePlaces();

// Places kept nowhere: no record, no history (tests that must leave nothing behind).
BoardPlaces nowhere();

// Installs the places for this process; the places in use until then are nowhere().
void installBoardPlaces(BoardPlaces places);
const BoardPlaces& boardPlaces();

}  // namespace bellmor::config
