// Calibrating a board's filter clocks against a frequency meter, the way a technician does it in
// the calibration dialog: for each range (R1, R2) of a clock, with the other AD5242 wiper at 0 and
// both range outputs off, the coarse value is moved until the clock is closest above 400 kHz
// (fine at 0), then the fine value (an R3 code) until the clock is closest to 400 kHz. The tool's
// 'calibrate' and the Python module run this procedure; the meter is theirs to read.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "board_calls.h"
#include "calibration_bytes.h"
#include "calibration_history.h"

namespace bellmor::config {

// Sets one clock range's coarse and fine codes and returns what the meter then reads; none when
// the codes could not be sent or the meter not read.
using MeasureRange = std::function<std::optional<double>(int coarse, int fine)>;

struct RangeTrim {
  int coarse = 0;
  int fine = 0;
  double hertz = 0;  // the meter's reading at coarse and fine
};

// Finds coarse and fine by bisection (the clock slows as either code grows); none when a
// measurement failed.
std::optional<RangeTrim> calibrateRange(const MeasureRange& measure);

// What a meter at internal clock `clock`'s (0..3) test point reads; none when it cannot be read.
using ReadMeter = std::function<std::optional<double>(int clock)>;

struct RangeCalibration {
  int clock = 0;  // 0..3
  bool r2 = false;
  RangeTrim before;  // at the codes of the calibration bytes the procedure started from
  RangeTrim after;   // at the codes it found
};

struct ClocksCalibration {
  int result = 0;            // 0, or the first failing result code of the board library
  bool meterFailed = false;  // the meter could not be read (result stays 0)
  std::vector<RangeCalibration> ranges;
  CalibrationBytes bytes{};  // the starting bytes with the codes found put in

  bool ok() const { return result == 0 && !meterFailed; }
};

// Calibrates internal clocks `first` to `last` (0..3) of board `boardNumber` (from 1), starting
// from `bytes` (the board's calibration bytes). Every step opens the board, which resets it.
// `starting` (when set) is told of each range before it is calibrated. Nothing is stored.
ClocksCalibration calibrateClocks(int boardNumber, int first, int last,
                                  const CalibrationBytes& bytes, const ReadMeter& meter,
                                  const std::function<void(int clock, bool r2)>& starting = {},
                                  const BoardCalls& calls = bellmorBoardCalls());

// The note of a write of calibrated bytes: each range at the old codes and at the new ones.
CalibrationNote calibrationNote(const std::string& program,
                                const std::vector<RangeCalibration>& ranges);

}  // namespace bellmor::config
