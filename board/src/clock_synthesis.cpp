// The oscillator runs at 2e11 / (N * R): R is the sum of pots R1, R2 (an AD5242) and R3 (an
// AD5241), N a divider of 1, 10 or 100. The pots are filled greedily: R1 takes what it can, R2 the
// rest, R3 the remainder. Intermediates are doubles; every stored field, and the pot steps, are
// rounded to float where the board's tables were computed that way, so the codes match them.
#include "bellmor_clock_synthesis.h"

#include <algorithm>

#include "bellmor_board_facts.h"

namespace bellmor {
namespace {

constexpr double kRangeThreshold = 1000.0;
constexpr double kRangeFactor = BELLMOR_X200_FACTOR;
constexpr double kOscillatorConstant =
    static_cast<double>(static_cast<float>(BELLMOR_OSCILLATOR_CONSTANT));
constexpr double kDecade = static_cast<double>(0.1f);
constexpr double kHighestSetResistance = 2000000.0;
constexpr double kCalibrationResistance =
    BELLMOR_OSCILLATOR_CONSTANT / BELLMOR_CALIBRATION_FREQUENCY;
constexpr int32_t kPotMaximum = 255;
constexpr double kR3FullScale = 10000.0;
constexpr double kR3CodesPerOhm = static_cast<double>(0.0255f);
constexpr double kR3OhmsPerCode = static_cast<double>(39.215687f);
constexpr int32_t kFineStepsPerCode = 8;
constexpr int32_t kRangeOn = 0x10;
constexpr int32_t kDivider10 = 0x10;
constexpr int32_t kDivider100 = 0x08;
// A calibration step is measured as the code at which the pot alone gives the calibration
// resistance, so 0 can only be a corrupt byte (it would make a step infinite and R1 not a number);
// such a value is read as the nominal code, like an erased byte.
constexpr int32_t kNominalCoarse = BELLMOR_CALIBRATION_NOMINAL_COARSE;

constexpr float toFloat(double value) {
  return static_cast<float>(value);
}

int32_t usableCoarse(int32_t coarse) {
  return coarse == 0 ? kNominalCoarse : coarse;
}

// The oscillator frequency and the resistance for each divider in one range.
void setRange(float frequency, bool x200, ClockSettings& s) {
  s.x200 = x200 ? kRangeOn : 0;
  s.tFclk = x200 ? toFloat(frequency * kRangeFactor) : frequency;
  const double t = kOscillatorConstant / s.tFclk;
  s.tR1 = toFloat(t);
  s.tR2 = toFloat(t * kDecade);
  s.tR3 = toFloat(s.tR2 * kDecade);
}

// Divider 1, 10 or 100 (0, 1, 2) by the nominal limit of the set resistance.
int nominalDivider(const ClockSettings& s) {
  if (kOscillatorConstant / s.tFclk < kHighestSetResistance) return 0;
  return s.tR2 < kHighestSetResistance ? 1 : 2;
}

void selectDivider(int divider, ClockSettings& s) {
  const int32_t codes[] = {0, kDivider10, kDivider100};
  const float resistances[] = {s.tR1, s.tR2, s.tR3};
  s.div = codes[divider];
  s.tR = resistances[divider];
}

// Chooses the range and divider and the resistance to aim at. The nominal limit assumes nominal
// pots; on a board whose pots run low the calibrated chain is shorter, and a resistance it cannot
// reach would leave every pot at full code and the clock running fast. Such a request takes the
// next larger divider, then the x200 range with its divider chosen again; only when no range
// reaches, the nominal choice stands.
void chooseRange(float frequency, double reachable, ClockSettings& s) {
  const bool x200 = frequency < kRangeThreshold;
  setRange(frequency, x200, s);
  selectDivider(nominalDivider(s), s);
  if (s.tR <= reachable) return;
  const ClockSettings nominal = s;
  for (const bool range : {x200, true}) {
    setRange(frequency, range, s);
    for (int divider = nominalDivider(s); divider <= 2; ++divider) {
      selectDivider(divider, s);
      if (s.tR <= reachable) return;
    }
  }
  s = nominal;
}

}  // namespace

ClockSettings ComputeClockSettings(float frequency, const ClockCalibration& calibration) {
  ClockSettings s{};
  const float q1 = toFloat(kCalibrationResistance / usableCoarse(calibration.r1Coarse));
  const float q2 = toFloat(kCalibrationResistance / usableCoarse(calibration.r2Coarse));
  const double m1 = static_cast<double>(q1) * kPotMaximum;
  const float m2 = toFloat(static_cast<double>(q2) * kPotMaximum);

  chooseRange(frequency, m1 + m2 + kR3FullScale, s);

  if (m1 <= s.tR) {
    s.sR1 = kPotMaximum;
    s.aR1 = toFloat(m1);
  } else {
    s.sR1 = static_cast<int32_t>(s.tR / static_cast<double>(q1));
    s.aR1 = toFloat(s.sR1 * static_cast<double>(q1));
  }

  double rem = static_cast<double>(s.tR) - s.aR1;
  s.sR3 = calibration.r1Fine / kFineStepsPerCode;

  // R2's fine trim counts only when R2 carries part of the resistance.
  if (rem >= q2) {
    if (rem < m2) {
      s.sR2 = static_cast<int32_t>(rem / q2);
      s.aR2 = toFloat(s.sR2 * static_cast<double>(q2));
    } else {
      s.sR2 = kPotMaximum;
      s.aR2 = m2;
    }
    s.sR2 = std::min(s.sR2, kPotMaximum);
    rem -= s.aR2;
    s.sR3 += calibration.r2Fine / kFineStepsPerCode;
  }

  if (rem >= kR3FullScale) {
    s.aR3 = toFloat(kR3FullScale);
    s.sR3 = kPotMaximum;
    s.err = toFloat(rem - kR3FullScale);
  } else {
    const int32_t n = s.sR3 + static_cast<int32_t>(rem * kR3CodesPerOhm);
    s.aR3 = toFloat(n * kR3OhmsPerCode);
    s.sR3 = std::min(n, kPotMaximum);
    s.err = toFloat(rem - s.aR3);
  }
  return s;
}

}  // namespace bellmor
