// The analogue side of the four filter clocks. Each oscillator runs at 2e11 / (N x R) Hz, R being
// the series resistance of three pot wipers on its I2C branch: R1 and R2 (the AD5242's two
// wipers, nominal 1 MOhm end to end in 256 steps) and R3 (the AD5241, nominal 10 kOhm in 255
// steps), each plus its wiper resistance. N is 10 with the AD5241's O1 output set, 100 with O2
// set (O2 wins when both are), else 1; the AD5242's O1 output divides the output by a further 200.
// A real board's pots differ from nominal: the tolerances are drawn once per board.
#pragma once

#include <array>
#include <cstdint>

#include "bellmor_board_facts.h"
#include "sim/bellmor/control_words.h"

namespace sim::bellmor {

inline constexpr unsigned kClocks = 4;
inline constexpr double kOscillatorConstant = BELLMOR_OSCILLATOR_CONSTANT;
inline constexpr double kAd5242NominalOhms = 1e6;
inline constexpr double kAd5241NominalOhms = 1e4;

struct PotTolerance {
  double endToEndOhms = 0;
  double wiperOhms = 0;
  bool operator==(const PotTolerance&) const = default;
};

struct ClockTolerances {
  PotTolerance r1{kAd5242NominalOhms, 0};
  PotTolerance r2{kAd5242NominalOhms, 0};
  PotTolerance r3{kAd5241NominalOhms, 0};
  bool operator==(const ClockTolerances&) const = default;
};

// Default-constructed: every pot exactly nominal with no wiper resistance.
using BoardTolerances = std::array<ClockTolerances, kClocks>;

// A board's tolerances drawn from a seed (the same seed always gives the same board): each pot's
// end-to-end resistance 5 % to 30 % above or below nominal, each wiper 20 to 60 Ohm.
BoardTolerances drawTolerances(uint64_t seed);

// What one clock's pots are set to.
struct ClockPots {
  uint8_t r1 = 128;
  uint8_t r2 = 128;
  uint8_t r3 = 128;
  bool x200 = false;       // AD5242 output O1
  bool divide10 = false;   // AD5241 output O1
  bool divide100 = false;  // AD5241 output O2
};

double ad5242Ohms(const PotTolerance& pot, uint8_t code);
double ad5241Ohms(const PotTolerance& pot, uint8_t code);
double clockResistance(const ClockTolerances& tolerances, const ClockPots& pots);
// Output frequency in Hz; 0 when the pots realise no resistance at all.
double clockFrequency(const ClockTolerances& tolerances, const ClockPots& pots);
// Pacer output: the source clock divided by the divider; 0 Hz with the output disabled.
double pacerFrequency(const PacerView& pacer, const std::array<double, kClocks>& clocks);

}  // namespace sim::bellmor
