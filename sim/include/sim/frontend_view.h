// A read-only look at the simulated machine for front ends (the tool, the configuration program,
// the host): its cards, and for each simulated Bellmor board what a frequency meter at the clock
// test points and a look at the control words would show. Every call reads the state folder
// afresh, since another process (an apply, a calibration) may have changed a card since; none
// changes the machine, and none needs the machine's lock or its drivers.
//
// Front ends do not link the simulator: they reach these calls, and the default machine's card
// list, through the table that frontEnd() gets from the simulated back end's probe
// (platform/backends.h), which loads the simulator at run time as the device layer does.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/backends.h"
#include "sim/bellmor/clock_model.h"
#include "sim/bellmor/control_words.h"
#include "sim/card.h"
#include "sim/state_folder.h"

namespace sim::frontend {

inline constexpr size_t kCalibrationBytes = 16;

struct ClockReading {
  const char* testPoint = "";  // where the meter is put
  double hertz = 0;            // what it reads there
  bellmor::ClockPots pots;     // the pots that give that frequency
};

struct BoardView {
  PciLocation location;
  // False while the board holds no setting: no control word written since the card was made or
  // its local bus was last reset (every open of the board library resets it).
  bool programmed = false;
  bellmor::ControlWords words;  // 0 while the local bus is held in reset
  bellmor::AnalogView analog;   // the words decoded per channel, pair and pacer
  std::array<ClockReading, bellmor::kClocks> clocks;
  double pacerHertz = 0;
  std::array<uint8_t, kCalibrationBytes> calibration{};  // EEPROM bytes 0..15
  // Where front ends keep the record of their last apply to this card, beside its state, which a
  // reset of the machine removes with it; empty for a machine without a state folder.
  std::filesystem::path applyRecordFile;
};

struct CardView {
  std::string kind;
  uint32_t vendorId = 0;
  uint32_t deviceId = 0;
  PciLocation location;
  // 1-based number among the Bellmor boards in the driver's scan order; 0 for other cards.
  int boardNumber = 0;
};

struct MachineView {
  std::filesystem::path stateFolder;  // empty for a machine without one (tests)
  // Where front ends keep the machine's calibration history; empty without a state folder.
  std::filesystem::path calibrationHistoryFile;
  // False when the state folder cannot be read; `problem` then says why and how to mend it.
  bool usable = true;
  std::string problem;
  std::vector<CardView> cards;    // every card, in the driver's scan order (PCI location)
  std::vector<BoardView> boards;  // the Bellmor boards, in the same order: boards[n - 1] is board n
};

// The machine the simulated drivers serve now (the installed one, else the default machine).
MachineView readMachine();

// What the meter reads at `clock`'s (0..3) test point of simulated board `boardNumber` (1-based,
// scan order); none when there is no such simulated board or clock.
std::optional<double> meterReading(int boardNumber, unsigned clock);

// The driver's scan order of PCI locations (bus, then slot, then function).
bool scanOrderBefore(const PciLocation& a, const PciLocation& b);

// The simulated back end's name and the name of its front-end interface.
inline constexpr char kBackendName[] = "sim";
inline constexpr char kInterfaceName[] = "bellmor-sim-frontend-1";

// The simulator's calls for front ends: the view above and the default machine's cards
// (sim/state_folder.h, sim/card_kinds.h).
struct FrontEnd {
  MachineView (*readMachine)();
  std::optional<double> (*meterReading)(int boardNumber, unsigned clock);
  std::vector<CardEntry> (*listCards)();
  bool (*addCard)(const std::string& kind, const PciLocation& location, std::string* error);
  bool (*resetMachine)(std::string* error);
  std::vector<std::string> (*cardKinds)();
};

// The simulator's front-end calls, loading the simulator if need be; null when it is not
// installed (a message on standard error then says why).
inline const FrontEnd* frontEnd() {
  return static_cast<const FrontEnd*>(platform_backend_interface(kBackendName, kInterfaceName));
}

}  // namespace sim::frontend
