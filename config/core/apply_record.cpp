/*
 * Keeps a JSON record of the last completed apply to a board and later judges whether it still
 * describes that board. An ApplyRecording takes the folder lock when constructed, finish settles
 * the record, and the destructor gives the lock back, so the object must outlive the board calls.
 * checkApplyRecord reads the file back and compares its produced state with the board's present
 * one; knownFilterType turns that standing into an answer. File paths and board state come from
 * boardPlaces(), so the places must be installed before an apply.
 */
#include "apply_record.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>
#include <filesystem>

#include "platform/files.h"
#include "platform/user_folders.h"
#include "settings_file.h"

namespace bellmor::config {
namespace {

std::string& programName() {
  static std::string name = program_invocation_short_name;
  return name;
}

// The words are widened to qint64 because one with its top bit set, such as 0x80000000, does not
// fit an int.
QJsonObject stateJson(const BoardState& s) {
  QJsonArray clocks;
  for (const ClockPotState& c : s.clocks)
    clocks.append(QJsonObject{{"r1", c.r1},
                              {"r2", c.r2},
                              {"r3", c.r3},
                              {"x200", c.x200},
                              {"divide10", c.divide10},
                              {"divide100", c.divide100}});
  return {{"gainWord", static_cast<qint64>(s.gainWord)},
          {"switchWord", static_cast<qint64>(s.switchWord)},
          {"filterPacerWord", static_cast<qint64>(s.filterPacerWord)},
          {"clocks", clocks}};
}

// Only a wrong number of clocks is refused. A missing or mistyped field reads as 0 or false, which
// then has to equal the board's value for the record to match.
std::optional<BoardState> stateFrom(const QJsonObject& o) {
  const QJsonArray clocks = o["clocks"].toArray();
  if (clocks.size() != kClockCount) return std::nullopt;
  BoardState s;
  s.gainWord = static_cast<uint32_t>(o["gainWord"].toInteger());
  s.switchWord = static_cast<uint32_t>(o["switchWord"].toInteger());
  s.filterPacerWord = static_cast<uint32_t>(o["filterPacerWord"].toInteger());
  for (int k = 0; k < kClockCount; ++k) {
    const QJsonObject c = clocks[k].toObject();
    s.clocks[k] = {c["r1"].toInt(),        c["r2"].toInt(),       c["r3"].toInt(),
                   c["x200"].toBool(),     c["divide10"].toBool(), c["divide100"].toBool()};
  }
  return s;
}

// The record's text; nothing when it is missing or unreadable, and without waiting when a pipe or
// device stands in its place (the record's folder may be shared with the cards' other users).
std::optional<std::string> readText(const std::string& path) {
  constexpr size_t kMostRecordBytes = 64 * 1024;  // a record is under 2 KiB
  std::string reason;
  return platform::readRegularFile(path, kMostRecordBytes, /*followLinks=*/true, &reason);
}

// An exclusive lock on the record's folder, held through an apply; -1 when it cannot be had
// (the apply goes ahead: the record then only risks being checked against a later state).
int lockFolder(const std::string& file) {
  const std::string folder = std::filesystem::path(file).parent_path().string();
  std::string reason;
  if (!platform::createFolders(folder, &reason)) return -1;
  // The folder is locked rather than the record, because finish can remove the record, and a lock
  // on a removed file would not hold back whoever opens a new one. O_CLOEXEC keeps a program
  // started meanwhile from inheriting the lock.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  while (flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// The 224 setting bytes become 448 hex digits. A null "produced" says that the board could not be
// read, which decoding keeps apart from a damaged state.
std::string encodeApplyRecord(const ApplyRecord& record) {
  const SettingsImage image = encodeSettings(record.setting);
  const QByteArray setting(reinterpret_cast<const char*>(image.data()),
                           static_cast<qsizetype>(image.size()));
  QJsonObject object{{"program", QString::fromStdString(record.program)},
                     {"time", QString::fromStdString(record.time)},
                     {"setting", QString::fromLatin1(setting.toHex())},
                     {"produced", record.produced ? QJsonValue(stateJson(*record.produced))
                                                  : QJsonValue(QJsonValue::Null)}};
  return QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
}

std::optional<ApplyRecord> decodeApplyRecord(const std::string& text) {
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
  if (!document.isObject()) return std::nullopt;
  const QJsonObject o = document.object();
  const QByteArray setting = QByteArray::fromHex(o["setting"].toString().toLatin1());
  // fromHex skips characters that are not hex digits, so damaged text shows up here as a wrong
  // length. The check also has to come before the fixed-size copy below.
  if (setting.size() != static_cast<qsizetype>(kSettingsFileSize)) return std::nullopt;
  ApplyRecord record;
  SettingsImage image{};
  std::memcpy(image.data(), setting.constData(), image.size());
  record.setting = decodeSettings(image);
  record.program = o["program"].toString().toStdString();
  record.time = o["time"].toString().toStdString();
  // Null or absent leaves produced empty and the record usable; an object that stateFrom refuses
  // discards the whole record, so that damage does not pass for Unread.
  if (o["produced"].isObject()) {
    record.produced = stateFrom(o["produced"].toObject());
    if (!record.produced) return std::nullopt;
  }
  return record;
}

void setRecordingProgram(std::string name) {
  programName() = std::move(name);
}

const std::string& recordingProgram() {
  return programName();
}

ApplyRecording::ApplyRecording(int boardNumber)
    : boardNumber_(boardNumber), file_(boardPlaces().applyRecordFile(boardNumber)) {
  if (!file_.empty()) folderLock_ = lockFolder(file_);
}

ApplyRecording::~ApplyRecording() {
  if (folderLock_ >= 0) close(folderLock_);
}

std::optional<std::string> ApplyRecording::finish(const BoardSetting& applied, bool reachedBoard,
                                                  bool succeeded) {
  if (file_.empty() || !reachedBoard) return std::nullopt;  // a board not reached kept its state
  std::error_code ignored;
  if (!succeeded) {
    // The board holds part of this setting: no record speaks for it any more.
    std::filesystem::remove(file_, ignored);
    return std::nullopt;
  }
  // ApplyToBoard calls finish after the board is closed, so readState sees what the whole apply
  // left. When it returns none the record is still stored, but can only stand as Unread.
  ApplyRecord record{applied, programName(),
                     QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString(),
                     boardPlaces().readState(boardNumber_)};
  std::string reason;
  // The record lives no longer than the board's state, which a power loss takes anyway.
  platform::WriteOptions options;
  options.durability = platform::Durability::Volatile;
  if (platform::writeFileAtomically(file_, encodeApplyRecord(record), options, &reason))
    return std::nullopt;
  std::filesystem::remove(file_, ignored);  // an older record would speak for the wrong setting
  return "cannot keep the record of this apply in " + file_ + ": " + reason;
}

// NoRecord stays the answer for no file place, an unreadable file and undecodable text alike. No
// folder lock is taken, so a check does not wait for an apply in progress.
RecordCheck checkApplyRecord(int boardNumber, const BoardState& now) {
  RecordCheck check;
  const std::string file = boardPlaces().applyRecordFile(boardNumber);
  if (file.empty()) return check;
  const auto text = readText(file);
  if (!text) return check;
  check.record = decodeApplyRecord(*text);
  if (!check.record) return check;
  if (!check.record->produced)
    check.standing = RecordStanding::Unread;
  else
    check.standing =
        *check.record->produced == now ? RecordStanding::Matches : RecordStanding::Changed;
  return check;
}

// Matches guarantees that a record is present, so the dereference is valid. The channel indexes
// the setting directly, so callers must pass one within the board's channels.
KnownFilterType knownFilterType(const RecordCheck& check, int channel) {
  if (check.standing != RecordStanding::Matches) return {-1, unknownReason(check.standing)};
  return {check.record->setting.m_filterType[channel], nullptr};
}

// With no default case, compilers can warn when a standing is added; the last return answers for
// values outside the enum.
const char* unknownReason(RecordStanding standing) {
  switch (standing) {
    case RecordStanding::Matches:
      return nullptr;
    case RecordStanding::NoRecord:
      return "no record";
    case RecordStanding::Changed:
      return "changed since by another program";
    case RecordStanding::Unread:
      return "not read back after the apply";
  }
  return "no record";
}

}  // namespace bellmor::config
