// Synthesising one filter clock from the loaded calibration and writing it to the card.
#include <cmath>

#include "bellmor.h"
#include "board_state.h"
#include "clock_pots.h"
#include "bellmor_clock_synthesis.h"

namespace bellmor {
namespace {

ClockCalibration calibrationOf(int clock) {
  const auto& table = boardState().calibration;
  const int base = clock * kCalibrationEntriesPerClock;
  return {table[base], table[base + 1], table[base + 2], table[base + 3]};
}

// Requests up to the highest frequency are accepted, 0 Hz included. Negative and not-a-number
// requests have no meaning for an oscillator and would turn into undefined pot codes.
bool validFrequency(float frequency) {
  return !std::isnan(frequency) && frequency >= 0.0f && frequency <= kHighestClockFrequency;
}

}  // namespace
}  // namespace bellmor

using namespace bellmor;

int BELLMOR_ClockFrequency(int clock, float frequency) {
  if (!validClock(clock)) return ERROR_CLOCK_NUMBER_OUT_OF_RANGE;
  if (!validFrequency(frequency)) return ERROR_CLOCK_FREQUENCY_OUT_OF_RANGE;
  if (!sessionHeld()) return ERROR_NO_BOARDS_INSTALLED;
  // -0.0 passes the range check but would aim at a resistance of minus infinity; it is 0 Hz.
  if (frequency == 0.0f) frequency = 0.0f;
  const ClockSettings settings = ComputeClockSettings(frequency, calibrationOf(clock));
  return WriteClockPots(boardState().session, settings, clockBusSelect(clock));
}
