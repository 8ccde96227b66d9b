// How near each internal clock lands to the frequency it is asked for, with a board's calibration:
// the pots move in whole steps and add up to a limited resistance, so a board whose pots run low
// cannot reach the lowest frequencies (they run fast). The board library accepts every request
// from 0 to its highest frequency, so this is a warning for the user, not a refusal.
#pragma once

#include <string>
#include <vector>

#include "board_setting.h"
#include "calibration_bytes.h"

namespace bellmor::config {

inline constexpr double kClockTolerancePercent = 1.0;

struct ClockLanding {
  int clock = 0;  // 0..3
  double requested = 0;
  double landed = 0;  // what the synthesised pot codes give with the calibration
  double errorPercent = 0;
};

// The clocks of `setting` that land more than `tolerancePercent` from their request with the
// stored `calibration` bytes. Requests the board refuses or cannot land anywhere (0 Hz, above
// its highest frequency) are left out.
std::vector<ClockLanding> clocksOffTheirRequest(const BoardSetting& setting,
                                                const CalibrationBytes& calibration,
                                                double tolerancePercent = kClockTolerancePercent);

// The same with the calibration bytes read from the setting's board; none when they cannot be read.
std::vector<ClockLanding> clocksOffTheirRequestOnBoard(const BoardSetting& setting);

// "Internal Clock 2 lands at 6.10 Hz, +22.0 % from the 5 Hz asked for, with this board's
// calibration".
std::string clockLandingText(const ClockLanding& landing);

}  // namespace bellmor::config
