// calibration history / calibration restore: the machine's calibration history, and writing the
// bytes of an earlier entry back (which the history keeps too).
#include <QJsonArray>
#include <QJsonObject>
#include <iostream>

#include "board_numbers.h"
#include "board_places.h"
#include "calibration_history.h"
#include "calibration_writes.h"
#include "output.h"
#include "subcommands.h"

namespace bellmor::tool {
namespace {

using config::CalibrationEntry;
using config::CalibrationOutcome;

// The history of the machine; none after reporting why it cannot be read.
std::optional<std::vector<CalibrationEntry>> readHistory() {
  const std::string file = config::boardPlaces().calibrationHistoryFile();
  std::vector<CalibrationEntry> entries;
  // No file name means that there is no history to read, which counts as an empty history and not
  // as a failure.
  if (file.empty()) return entries;
  std::string reason;
  if (!config::readCalibrationHistory(file, entries, &reason)) {
    // The status that fail returns is dropped, because callers turn the empty optional into
    // kFailure themselves.
    fail(kFailure, "cannot read the calibration history " + file + ": " + reason);
    return std::nullopt;
  }
  return entries;
}

std::string outcomeText(const CalibrationEntry& e) {
  switch (e.outcome) {
    case CalibrationOutcome::Written:
      return "written";
    case CalibrationOutcome::Failed:
      // A negative address means that the failure belongs to no single byte, so only the result's
      // message is given. Result codes are stored with the opposite sign of what resultMessage
      // takes.
      return e.failedAddress < 0 ? "failed: " + resultMessage(-e.result)
                                 : "failed at address " + std::to_string(e.failedAddress) +
                                       ": " + resultMessage(-e.result);
    // Leaves the switch for the text below, which also serves an outcome value outside the three
    // names.
    case CalibrationOutcome::Unknown:
      break;
  }
  return "interrupted (the write may be incomplete)";
}

// "0: 128->131, 1: 0->5", or "none" when the write changed no byte.
std::string changesText(const CalibrationEntry& e) {
  std::string text;
  for (size_t a = 0; a < e.before.size(); ++a)
    if (e.before[a] != e.after[a])
      text += (text.empty() ? "" : ", ") + std::to_string(a) + ": " +
              std::to_string(e.before[a]) + "->" + std::to_string(e.after[a]);
  return text.empty() ? "none" : text;
}

// Builds on the settings core's object and replaces its outcome with the text that the table
// shows, so both outputs use the same words. The explicit null keeps the restoredFrom key present
// in entries that are not restores.
QJsonObject entryJson(const CalibrationEntry& e) {
  QJsonObject object = config::calibrationEntryJson(e);
  object["outcome"] = QString::fromStdString(outcomeText(e));
  if (!e.restoredFrom) object["restoredFrom"] = QJsonValue::Null;
  return object;
}

}  // namespace

int runCalibrationHistory(Arguments& arguments) {
  const Command& command = commandNamed("calibration");
  const bool json = arguments.takeFlag("--json");
  std::optional<int> board;
  if (const int status = takeBoardNumber(command, arguments, board)) return status;
  if (const int status = checkRest(command, arguments, 1, 1)) return status;
  const auto entries = readHistory();
  // Only a history that could not be read ends here; an empty one goes on and is reported as such.
  if (!entries) return kFailure;
  QJsonArray list;
  TextTable table({"ID", "Time (UTC)", "Board", "Program", "Outcome", "Changed bytes"},
                  {true, false, true, false, false, false});
  for (const CalibrationEntry& e : *entries) {
    if (board && e.board != *board) continue;
    // Filled in text mode too, because the test for an empty result below looks at this list and
    // not at the table.
    list.append(entryJson(e));
    // A restore also names its source, for example "bellmor calibration restore (entry 4)".
    const std::string program =
        e.program + (e.restoredFrom ? " (entry " + std::to_string(*e.restoredFrom) + ")" : "");
    table.addRow({std::to_string(e.id), e.time, std::to_string(e.board), program, outcomeText(e),
                  changesText(e)});
  }
  if (json) {
    printJson({{"entries", list}});
  } else if (list.isEmpty()) {
    std::cout << "No calibration bytes were written on this machine yet.\n";
  } else {
    table.print(std::cout);
  }
  return kSuccess;
}

int runCalibrationRestore(Arguments& arguments) {
  const Command& command = commandNamed("calibration");
  const bool before = arguments.takeFlag("--before");
  std::optional<int> board;
  if (const int status = takeBoardNumber(command, arguments, board)) return status;
  // One word is let through as well, so that a missing ID gets the more helpful message below
  // instead of the general one.
  if (const int status = checkRest(command, arguments, 1, 2)) return status;
  if (arguments.rest().size() == 1)
    return usageError(command,
                      "restore wants the ID of a history entry ('bellmor calibration history' "
                      "lists them)");
  // The word count is known to be two here, so the index is valid. Text that is no number and
  // numbers below 1 get the same usage error.
  const auto id = parseInteger(arguments.rest()[1]);
  if (!id || *id < 1) return usageError(command, "restore wants an entry ID from 1");
  const auto entries = readHistory();
  if (!entries) return kFailure;
  const CalibrationEntry* entry = nullptr;
  // The search does not stop at a match, so the last entry with the ID would win. The pointer
  // stays valid because entries is not changed afterwards.
  for (const CalibrationEntry& e : *entries)
    if (e.id == *id) entry = &e;
  if (!entry)
    return fail(kFailure, "the calibration history has no entry " + std::to_string(*id) +
                              " ('bellmor calibration history' lists them)");
  // Without the board option the bytes go back to the board they were written to; with it they can
  // be put on another one.
  const int boardNumber = board.value_or(entry->board);
  // The readings are left empty, since a restore measures nothing. The entry's ID is what the
  // history later shows as restoredFrom.
  config::CalibrationNote note{"bellmor calibration restore", {}, entry->id};
  // For an entry that changed "0: 128->131", --before writes 128 and the plain form 131. The whole
  // set is written, so changes that later entries made to other bytes are undone as well.
  if (const int status =
          writeCalibration(boardNumber, before ? entry->before : entry->after, note))
    return status;
  std::cout << "Wrote back the calibration bytes " << (before ? "from before" : "of")
            << " entry " << entry->id << " to board " << boardNumber
            << "; the board uses them from its next open.\n";
  return kSuccess;
}

}  // namespace bellmor::tool
