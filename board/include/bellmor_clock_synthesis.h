// Filter clock synthesis: from a requested clock frequency and a clock's calibration record to the
// codes of its three pots and its two range outputs. Pure arithmetic, no hardware. C++ and not
// installed: the settings core links its own copy (bellmor_clock_synthesis) to tell how near a
// clock lands to its request, as the library's exports hide it.
#pragma once

#include <cstdint>

namespace bellmor {

// The calibration record of one filter clock, as the calibration table holds it (0..255 each).
struct ClockCalibration {
  int32_t r1Coarse;
  int32_t r1Fine;
  int32_t r2Coarse;
  int32_t r2Fine;
};

inline constexpr ClockCalibration kNominalCalibration{128, 0, 128, 0};

struct ClockSettings {
  float tFclk;  // frequency the oscillator is set for (200 times the request in the x200 range)
  float tR;     // set resistance aimed at after the divider choice
  float tR1;    // resistance for divider 1
  float tR2;    // resistance for divider 10
  float tR3;    // resistance for divider 100
  float aR1;    // resistances realised by the three pots
  float aR2;
  float aR3;
  float err;  // resistance left over
  int32_t sR1;
  int32_t sR2;
  int32_t sR3;
  int32_t x200;  // AD5242 instruction bits: its O1 output selects the x200 range
  int32_t div;   // AD5241 instruction byte: its outputs select divider 1, 10 or 100
};

inline constexpr float kHighestClockFrequency = 7000000.0f;

ClockSettings ComputeClockSettings(float frequency, const ClockCalibration& calibration);

}  // namespace bellmor
