// The calibration history: every write of a board's sixteen calibration bytes, kept in one
// append-only file per machine. Each write appends an entry before the bytes go to the board
// (board, time, program, the bytes before and after, the meter readings behind them where known)
// and an outcome line once the write is over, so a write that was cut off shows as such. The file
// is a text file of one JSON object per line; a line that a killed writer left incomplete is
// skipped by readers and closed off by the next writer, so every complete entry stays readable.
#pragma once

#include <QJsonObject>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bellmor_board_facts.h"

namespace bellmor::config {

using CalibrationByteArray = std::array<uint8_t, BELLMOR_CALIBRATION_BYTE_COUNT>;

// The frequency that a calibrated range runs at, and how far a reading lies from it in percent.
inline constexpr double kCalibrationHertz = BELLMOR_CALIBRATION_FREQUENCY;
inline double calibrationErrorPercent(double hertz) {
  return (hertz - kCalibrationHertz) / kCalibrationHertz * 100.0;
}

// One clock range as a meter read it at given codes.
struct MeterReading {
  int clock = 0;  // 0..3
  bool r2 = false;
  int coarse = 0;
  int fine = 0;
  double hertz = 0;
  double errorPercent = 0;  // from the 400 kHz calibration frequency
};

enum class CalibrationOutcome {
  Unknown,  // no outcome line: the writer was stopped during the write
  Written,
  Failed,
};

struct CalibrationEntry {
  int id = 0;  // 1, 2, ... in the order of the file
  std::string time;     // UTC, ISO 8601 ("2027-01-01T01:40:00Z")
  std::string program;  // "bellmor calibrate --store"
  int board = 0;        // from 1
  std::string card;     // which card that board was
  CalibrationByteArray before{};
  CalibrationByteArray after{};
  std::vector<MeterReading> readings;
  std::optional<int> restoredFrom;  // the entry whose bytes a restore wrote back
  CalibrationOutcome outcome = CalibrationOutcome::Unknown;
  int result = 0;          // Failed: the failing result code
  int failedAddress = -1;  // Failed: the address that failed, -1 when the board did not open
};

// An entry as the history file holds it (clocks counted from 1, as users name them), without its
// outcome; also what front ends print for scripts.
QJsonObject calibrationEntryJson(const CalibrationEntry& entry);

// Appends `entry` with the next id and the current time (both filled in) and flushes it to the
// disk; the id, or none with the reason in `*reason`. The file is created (private to the user)
// together with missing folders.
std::optional<int> appendCalibrationEntry(const std::string& file, CalibrationEntry entry,
                                          std::string* reason);

// Appends the outcome of entry `id`.
bool appendCalibrationOutcome(const std::string& file, int id, int result, int failedAddress,
                              std::string* reason);

// Every complete entry in id order, with its outcome; an empty list for a missing file. False
// with the reason when the file exists but cannot be read.
bool readCalibrationHistory(const std::string& file, std::vector<CalibrationEntry>& entries,
                            std::string* reason);

}  // namespace bellmor::config
