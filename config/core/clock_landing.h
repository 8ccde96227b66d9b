// How near each internal clock lands to the frequency it is asked for, with a board's calibration:
// the pots move in whole steps and add up to a limited resistance, so a board whose pots run low
// cannot reach the lowest frequencies (they run fast). The board library accepts every request
// from 0 to its highest frequency, so this is a warning for the user, not a refusal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bellmor_board_facts.h"
#include "board_calls.h"
#include "board_setting.h"

namespace bellmor::config {

inline constexpr double kClockTolerancePercent = 1.0;

struct ClockLanding {
  int clock = 0;  // 0..3
  double requested = 0;
  double landed = 0;  // what the synthesised pot codes give with the calibration
  double errorPercent = 0;
};

// The board library's calibration table: entry a holds the byte of EEPROM address a with erased
// bytes replaced, as the clock synthesis takes it.
using CalibrationTable = std::array<int32_t, BELLMOR_CALIBRATION_BYTE_COUNT>;

// The clocks of `setting` that land more than `tolerancePercent` from their request with the
// calibration `table`. Requests the board refuses or cannot land anywhere (0 Hz, above its
// highest frequency) are left out.
std::vector<ClockLanding> clocksOffTheirRequest(const BoardSetting& setting,
                                                const CalibrationTable& table,
                                                double tolerancePercent = kClockTolerancePercent);

// The same with the calibration that the board library loaded at its last full open: right after
// an apply, the calibration that apply's clocks were programmed with. No second session, so no
// EEPROM read: they cost more than a fifth of the apply. None when the table cannot be had.
std::vector<ClockLanding> clocksOffTheirRequestAsApplied(
    const BoardSetting& setting, const BoardCalls& calls = bellmorBoardCalls());

// "Internal Clock 2 lands at 6.10 Hz, +22.0 % from the 5 Hz asked for, with this board's
// calibration".
std::string clockLandingText(const ClockLanding& landing);

}  // namespace bellmor::config
