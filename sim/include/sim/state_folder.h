// The state folder that holds the default machine: where it is, and listing, adding and
// resetting its cards (the command-line tool uses these).
//
// Folder: $BELLMOR_SIM_STATE_DIR, else "bellmor-sim" in the user's state folder
// (platform/user_folders.h: $XDG_STATE_HOME, else ~/.local/state, with ~ being $HOME or else the
// account's home folder). It is private to the user (0700, its files 0600); a folder of another
// user is refused. It holds
// "machine.txt" (one line per card: kind, vendor and device id in hexadecimal, bus, slot,
// function), "card-<bus>-<slot>-<function>.state" (the card's saveState() text),
// "card-<bus>-<slot>-<function>.lock" (flocked while registered) and "machine.lock" (flocked while
// a program changes the list of cards).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sim/card.h"

namespace sim {

// Where a new default machine starts its single Bellmor card.
inline constexpr PciLocation kDefaultCardLocation{0, 10, 0};

std::filesystem::path defaultStateFolder();

class Machine;
// The machine kept in defaultStateFolder(), opened on first use and again whenever the folder's
// path has changed since.
std::shared_ptr<Machine> defaultMachine();

struct CardEntry {
  std::string kind;
  uint32_t vendorId = 0;
  uint32_t deviceId = 0;
  PciLocation location;
};

// The cards of the default machine.
std::vector<CardEntry> listDefaultCards();
// Adds a card of a registered kind at a free location; false with a message in *error otherwise.
bool addDefaultCard(const std::string& kind, const PciLocation& location, std::string* error);
// Replaces every card of the default machine with one fresh Bellmor card at
// kDefaultCardLocation (also mends a corrupt folder); false with a message in *error otherwise.
bool resetDefaultMachine(std::string* error);

}  // namespace sim
