/*
 * Steps a cut-off frequency geometrically and prints the synthesis result for each clock. Each
 * pass writes the current line first, then derives the next pair, so the starting pair is always
 * printed.
 */
#include "clock_sweep.h"

#include "bellmor_clock_synthesis.h"

namespace bellmor {
namespace {

constexpr float kFirstCutOff = 0.1f;
constexpr float kFirstClock = 5.0f;
// The float 1.03 widened, so products carry its rounding; the second line has cut-off 0.103 and
// clock 5.15.
constexpr double kStep = static_cast<double>(1.03f);
constexpr double kClockRatio = 50.0;

void writeLine(std::FILE* out, float cutOff, const ClockSettings& s) {
  std::fprintf(out,
               "tFc: %11.3f tFclk: %11.3f tR: %9.1f tR1: %11.1f tR2: %10.1f tR3: %9.1f "
               "aR1: %9.1f aR2: %9.1f aR3: %9.1f err: %4.1f sR1: % 4d sR2: % 4d sR3: % 4d "
               "200: %d  div: %d\n",
               cutOff, s.tFclk, s.tR, s.tR1, s.tR2, s.tR3, s.aR1, s.aR2, s.aR3, s.err, s.sR1, s.sR2,
               s.sR3, s.x200, s.div);
}

}  // namespace

void writeClockSweep(std::FILE* out) {
  float cutOff = kFirstCutOff;
  float clock = kFirstClock;
  for (;;) {
    writeLine(out, cutOff, ComputeClockSettings(clock, kNominalCalibration));
    // The next clock follows the unrounded product, the printed cut-off its float rounding.
    const double next = cutOff * kStep;
    cutOff = static_cast<float>(next);
    const double nextClock = next * kClockRatio;
    // Stops before a clock of 7 MHz or more, that is, a cut-off of 140 kHz.
    if (!(nextClock < kHighestClockFrequency)) break;
    clock = static_cast<float>(nextClock);
  }
}

}  // namespace bellmor
