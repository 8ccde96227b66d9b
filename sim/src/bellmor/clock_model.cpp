/*
 * Turns pot codes and a board's tolerances into clock and pacer frequencies. Each clock's three
 * pots add up to one resistance, which sets an oscillator frequency that the divider and x200
 * switches then scale. The tolerances come from a seeded generator, so a board can be drawn again
 * from its seed.
 */
#include "sim/bellmor/clock_model.h"

#include <random>

namespace sim::bellmor {
namespace {

// Full scale differs: code 255 gives 255/256 of the end-to-end resistance on the AD5242, but all
// of it on the AD5241.
constexpr double kAd5242Steps = 256.0;
constexpr double kAd5241Steps = 255.0;
constexpr double kX200Factor = BELLMOR_X200_FACTOR;
constexpr double kMinDeviation = 0.05;
constexpr double kMaxDeviation = 0.30;
constexpr double kMinWiperOhms = 20.0;
constexpr double kMaxWiperOhms = 60.0;

// A uniform double in [0, 1) from the generator's raw output, so that a seed gives the same
// board whatever the standard library's distributions do.
double unit(std::mt19937_64& generator) {
  // Dropping 11 of 64 bits leaves 53, which a double holds exactly, so the result cannot round up
  // to 1.
  return static_cast<double>(generator() >> 11) * 0x1p-53;
}

// Takes three draws in a fixed order: size, sign, wiper. Reordering them would change the board
// every seed gives. A deviation of 0.2 with a negative sign yields 0.8 times the nominal value.
PotTolerance drawPot(std::mt19937_64& generator, double nominal) {
  const double deviation = kMinDeviation + (kMaxDeviation - kMinDeviation) * unit(generator);
  const double sign = unit(generator) < 0.5 ? -1.0 : 1.0;
  const double wiper = kMinWiperOhms + (kMaxWiperOhms - kMinWiperOhms) * unit(generator);
  return {nominal * (1.0 + sign * deviation), wiper};
}

}  // namespace

BoardTolerances drawTolerances(uint64_t seed) {
  std::mt19937_64 generator(seed);
  BoardTolerances board;
  for (ClockTolerances& clock : board) {
    clock.r1 = drawPot(generator, kAd5242NominalOhms);
    clock.r2 = drawPot(generator, kAd5242NominalOhms);
    clock.r3 = drawPot(generator, kAd5241NominalOhms);
  }
  return board;
}

double ad5242Ohms(const PotTolerance& pot, uint8_t code) {
  return code * pot.endToEndOhms / kAd5242Steps + pot.wiperOhms;
}

double ad5241Ohms(const PotTolerance& pot, uint8_t code) {
  return code * pot.endToEndOhms / kAd5241Steps + pot.wiperOhms;
}

double clockResistance(const ClockTolerances& tolerances, const ClockPots& pots) {
  return ad5242Ohms(tolerances.r1, pots.r1) + ad5242Ohms(tolerances.r2, pots.r2) +
         ad5241Ohms(tolerances.r3, pots.r3);
}

// When both divider switches are on, 100 wins. Non-positive resistance returns 0 rather than
// dividing by it.
double clockFrequency(const ClockTolerances& tolerances, const ClockPots& pots) {
  const double resistance = clockResistance(tolerances, pots);
  if (resistance <= 0) return 0;
  const double divider = pots.divide100 ? 100.0 : pots.divide10 ? 10.0 : 1.0;
  const double oscillator = kOscillatorConstant / (divider * resistance);
  return pots.x200 ? oscillator / kX200Factor : oscillator;
}

// A zero divider means no pacer output. The source wraps modulo kClocks, keeping the index in
// range.
double pacerFrequency(const PacerView& pacer, const std::array<double, kClocks>& clocks) {
  if (pacer.divider == 0) return 0;
  return clocks[pacer.source % kClocks] / pacer.divider;
}

}  // namespace sim::bellmor
