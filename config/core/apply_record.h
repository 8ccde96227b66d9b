// The record of the last apply that this software made to a board: the setting (the 224 bytes of
// a settings file), the program, the time, and the board's state that the apply produced (its
// control words, pots and dividers, read back once the apply was done). The board itself keeps
// only one bit of each pair's filter type, so the record is what tells the full type; it counts
// only while the board still holds what the apply produced. It lives where the machine keeps
// board state (board_places.h), so it lasts exactly as long as that state does.
#pragma once

#include <optional>
#include <string>

#include "board_places.h"
#include "board_setting.h"

namespace bellmor::config {

struct ApplyRecord {
  BoardSetting setting;
  std::string program;
  std::string time;                    // UTC, ISO 8601
  std::optional<BoardState> produced;  // none when the board could not be read back
};

std::string encodeApplyRecord(const ApplyRecord& record);
std::optional<ApplyRecord> decodeApplyRecord(const std::string& text);

// The name that records give this program ("bellmor", "Dunmore"); the process's own name until set.
void setRecordingProgram(std::string name);
const std::string& recordingProgram();

// One apply to board `boardNumber` (from 1) as the record sees it: constructed before the board
// is opened, it keeps other appliers of this software from recording in between; `finish` then
// reads back what the apply produced and writes the record (atomically), or removes an older
// record when the apply changed the board without completing.
class ApplyRecording {
 public:
  explicit ApplyRecording(int boardNumber);
  ~ApplyRecording();
  ApplyRecording(const ApplyRecording&) = delete;
  ApplyRecording& operator=(const ApplyRecording&) = delete;

  // `reachedBoard`: the board was opened (and so reset); `succeeded`: every call succeeded.
  // Returns why no record could be kept; none when it was (or none is kept on this machine).
  std::optional<std::string> finish(const BoardSetting& applied, bool reachedBoard, bool succeeded);

 private:
  int boardNumber_;
  std::string file_;
  int folderLock_ = -1;
};

// What a front end may say of board `boardNumber`: a field from the record only when the record
// matches `now`, the board's state as read.
enum class RecordStanding {
  Matches,  // the board holds what the recorded apply produced
  NoRecord,
  Changed,  // the board holds something else now
  Unread,   // the board could not be read back after the apply, so nothing can be checked
};

struct RecordCheck {
  RecordStanding standing = RecordStanding::NoRecord;
  std::optional<ApplyRecord> record;  // the record, also when it no longer matches
};

RecordCheck checkApplyRecord(int boardNumber, const BoardState& now);

// A channel's filter type as far as it is known: the record's while the board matches it, else
// unknown with the reason.
struct KnownFilterType {
  int filterType = -1;                 // -1 when unknown
  const char* unknownBecause = nullptr;  // set when unknown
};
KnownFilterType knownFilterType(const RecordCheck& check, int channel);

// Why a field that only the record could give is unknown: "no record", "changed since by another
// program", "not read back after the apply"; null for Matches.
const char* unknownReason(RecordStanding standing);

}  // namespace bellmor::config
