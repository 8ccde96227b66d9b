/*
 * Keeps calibration writes as single lines of JSON, one kind for an entry and one for its outcome,
 * and joins the two by id when reading. Both append functions take the same path: open and lock
 * the file, read all of it, add one line, flush. The lock lasts as long as their HistoryFile, so
 * writers take turns. The reader takes no lock, and relies on the parser passing over a line that
 * is still being written.
 */
#include "calibration_history.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "platform/user_folders.h"

namespace bellmor::config {
namespace {

// A descriptor that closes itself.
class HistoryFile {
 public:
  explicit HistoryFile(int fd) : fd_(fd) {}
  ~HistoryFile() {
    // Closing also gives up the lock that openLocked took on this descriptor, so the object's
    // scope is the length of the locked section.
    if (fd_ >= 0) close(fd_);
  }
  HistoryFile(const HistoryFile&) = delete;
  HistoryFile& operator=(const HistoryFile&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Returns false in every case so that a caller can report and leave in one statement; a null
// reason is allowed.
bool failed(std::string* reason, const std::string& what) {
  if (reason) *reason = what;
  return false;
}

// Call it straight after the failing system call, since another call in between may change errno.
bool failedWithErrno(std::string* reason) {
  return failed(reason, std::strerror(errno));
}

QJsonArray bytesJson(const CalibrationByteArray& bytes) {
  QJsonArray array;
  for (uint8_t b : bytes) array.append(b);
  return array;
}

// A missing or non-array value becomes an empty array and fails the size check. On failure the
// target may already be partly overwritten, so the caller has to discard it.
bool bytesFrom(const QJsonValue& value, CalibrationByteArray& bytes) {
  const QJsonArray array = value.toArray();
  if (array.size() != static_cast<qsizetype>(bytes.size())) return false;
  for (size_t a = 0; a < bytes.size(); ++a) {
    // Anything that is not a whole number turns into -1 and is refused by the range check, as is
    // 256.
    const int b = array[static_cast<qsizetype>(a)].toInt(-1);
    if (b < 0 || b > 255) return false;
    bytes[a] = static_cast<uint8_t>(b);
  }
  return true;
}

}  // namespace

QJsonObject calibrationEntryJson(const CalibrationEntry& e) {
  QJsonArray readings;
  for (const MeterReading& r : e.readings)
    readings.append(QJsonObject{{"clock", r.clock + 1},
                                {"range", r.r2 ? "R2" : "R1"},
                                {"coarse", r.coarse},
                                {"fine", r.fine},
                                {"frequency", r.hertz},
                                {"errorPercent", r.errorPercent}});
  QJsonObject object{{"id", e.id},
                     {"time", QString::fromStdString(e.time)},
                     {"program", QString::fromStdString(e.program)},
                     {"board", e.board},
                     {"card", QString::fromStdString(e.card)},
                     {"before", bytesJson(e.before)},
                     {"after", bytesJson(e.after)},
                     {"readings", readings}};
  // The key is written only for a restore, because entryFrom takes its mere presence as the sign
  // of one.
  if (e.restoredFrom) object["restoredFrom"] = *e.restoredFrom;
  return object;
}

namespace {

std::optional<CalibrationEntry> entryFrom(const QJsonObject& o) {
  CalibrationEntry e;
  e.id = o["id"].toInt(0);
  e.time = o["time"].toString().toStdString();
  e.program = o["program"].toString().toStdString();
  e.board = o["board"].toInt(0);
  e.card = o["card"].toString().toStdString();
  // The id and both byte arrays are what an entry cannot do without; other missing fields just
  // take default values. An absent id reads as 0 and is refused here.
  if (e.id <= 0 || !bytesFrom(o["before"], e.before) || !bytesFrom(o["after"], e.after))
    return std::nullopt;
  for (const QJsonValue& value : o["readings"].toArray()) {
    const QJsonObject r = value.toObject();
    // Undoes the shift made in calibrationEntryJson: clock 0 is stored as 1 and comes back as 0.
    e.readings.push_back({r["clock"].toInt() - 1, r["range"].toString() == QLatin1String("R2"),
                          r["coarse"].toInt(), r["fine"].toInt(), r["frequency"].toDouble(),
                          r["errorPercent"].toDouble()});
  }
  if (o.contains("restoredFrom")) e.restoredFrom = o["restoredFrom"].toInt();
  return e;
}

// The complete lines of the history: entries by id and their outcomes. A line that does not parse
// (one a killed writer left half-written) is skipped.
struct Parsed {
  std::map<int, CalibrationEntry> entries;
  // Stays 0 when no entry parses, which makes 1 the first id given out.
  int highestId = 0;
};

Parsed parse(const QByteArray& text) {
  Parsed parsed;
  for (const QByteArray& line : text.split('\n')) {
    // Text that ends in a newline yields an empty last piece, and appendLine may leave blank
    // lines.
    if (line.isEmpty()) continue;
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject()) continue;
    const QJsonObject o = document.object();
    if (o.contains("outcomeOf")) {
      const auto it = parsed.entries.find(o["outcomeOf"].toInt());
      // An outcome counts only after its entry has been seen, so the order of lines matters; one
      // for an unknown id is dropped.
      if (it == parsed.entries.end()) continue;
      const int result = o["result"].toInt();
      it->second.outcome = result == 0 ? CalibrationOutcome::Written : CalibrationOutcome::Failed;
      it->second.result = result;
      it->second.failedAddress = o["failedAddress"].toInt(-1);
      continue;
    }
    if (auto entry = entryFrom(o)) {
      parsed.highestId = std::max(parsed.highestId, entry->id);
      // Should an id occur twice, the later line replaces the earlier one together with any
      // outcome already joined to it.
      parsed.entries[entry->id] = std::move(*entry);
    }
  }
  return parsed;
}

bool readAll(int fd, QByteArray& text, std::string* reason) {
  text.clear();
  char buffer[65536];
  for (off_t at = 0;;) {
    // Reads at an explicit offset, so the descriptor's own position is neither used nor moved.
    const ssize_t got = pread(fd, buffer, sizeof buffer, at);
    if (got < 0) {
      if (errno == EINTR) continue;
      return failedWithErrno(reason);
    }
    if (got == 0) return true;
    text.append(buffer, got);
    at += got;
  }
}

bool writeAll(int fd, const QByteArray& bytes, std::string* reason) {
  // A write may take fewer bytes than offered, so the loop carries on from what is done. If it
  // fails midway, part of a line can remain in the file, which the next appendLine ends.
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t wrote = write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return failedWithErrno(reason);
    }
    done += wrote;
  }
  return true;
}

// Opens the history for appending under an exclusive lock, creating it and its folders; the
// history lives in a folder of the user's own (the state folder of the user or of the simulated
// machine), so a link at its name is refused rather than followed.
int openLocked(const std::string& file, std::string* reason) {
  const std::filesystem::path path(file);
  if (!platform::createFolders(path.parent_path().string(), reason)) return -1;
  // Has to be asked before the open, which creates the file and does not tell whether it did.
  const bool existed = access(file.c_str(), F_OK) == 0;
  // Read access is needed as well because the append functions read the existing lines through
  // this descriptor. O_APPEND puts each write at the current end of the file.
  const int fd = open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    failedWithErrno(reason);
    return -1;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    failed(reason, "not a regular file");
    close(fd);
    return -1;
  }
  // Waits until another writer has finished. The lock must be held before the file is read, or two
  // writers could find the same highest id.
  while (flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    failedWithErrno(reason);
    close(fd);
    return -1;
  }
  if (!existed) {
    // The new name itself must survive a power loss, not only the lines written to it.
    const int folder = open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is passed over: the append goes on without this extra flush.
    if (folder >= 0) {
      fsync(folder);
      close(folder);
    }
  }
  return fd;
}

// Appends one line, first ending a line that a killed writer left without its end, so the new
// line stands on its own; flushed to the disk before returning.
bool appendLine(int fd, const QByteArray& existing, const QJsonObject& object, std::string* reason) {
  QByteArray line;
  // If the file ends in a cut-off piece such as {"id":3,"ti, the new line starts with a newline;
  // the piece then fails to parse alone instead of spoiling this entry.
  if (!existing.isEmpty() && !existing.endsWith('\n')) line += '\n';
  line += QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
  if (!writeAll(fd, line, reason)) return false;
  // Success is reported only after the flush, since writeCalibrationBytes starts changing the
  // board once it has the entry's id.
  if (fdatasync(fd) != 0) return failedWithErrno(reason);
  return true;
}

}  // namespace

std::optional<int> appendCalibrationEntry(const std::string& file, CalibrationEntry entry,
                                          std::string* reason) {
  const HistoryFile history(openLocked(file, reason));
  if (!history.valid()) return std::nullopt;
  QByteArray existing;
  if (!readAll(history.get(), existing, reason)) return std::nullopt;
  // Whatever id the caller set is replaced. With entries 1 and 2 and a cut-off third line the next
  // id is 3. The lock, held until return, keeps that id free until the line is written.
  entry.id = parse(existing).highestId + 1;
  entry.time = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
  if (!appendLine(history.get(), existing, calibrationEntryJson(entry), reason)) return std::nullopt;
  return entry.id;
}

bool appendCalibrationOutcome(const std::string& file, int id, int result, int failedAddress,
                              std::string* reason) {
  const HistoryFile history(openLocked(file, reason));
  if (!history.valid()) return false;
  QByteArray existing;
  // The old text is needed here only to see whether its last line was ended; the id is not checked
  // against it.
  if (!readAll(history.get(), existing, reason)) return false;
  return appendLine(history.get(), existing,
                    {{"outcomeOf", id}, {"result", result}, {"failedAddress", failedAddress}},
                    reason);
}

bool readCalibrationHistory(const std::string& file, std::vector<CalibrationEntry>& entries,
                            std::string* reason) {
  entries.clear();
  // O_NONBLOCK keeps the open from waiting for a writer if the name belongs to a pipe, which the
  // file type check then refuses.
  const HistoryFile history(open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!history.valid()) {
    // Still the errno of the open above, as the HistoryFile constructor makes no system call. No
    // file simply means that nothing has been recorded yet.
    if (errno == ENOENT) return true;
    return failedWithErrno(reason);
  }
  struct stat status {};
  if (fstat(history.get(), &status) != 0 || !S_ISREG(status.st_mode))
    return failed(reason, "not a regular file");
  QByteArray text;
  if (!readAll(history.get(), text, reason)) return false;
  // The map yields ascending ids whatever the order of the lines. Naming the member directly keeps
  // the temporary Parsed alive for the whole loop.
  for (auto& [id, entry] : parse(text).entries) entries.push_back(std::move(entry));
  return true;
}

}  // namespace bellmor::config
