// new and print: settings files without a board.
#include <QFile>
#include <QJsonDocument>
#include <iostream>

#include "board_numbers.h"
#include "output.h"
#include "profile.h"
#include "setting_files.h"
#include "setting_json.h"
#include "setting_report.h"
#include "subcommands.h"

namespace bellmor::tool {
namespace {

// The JSON of one setting is a few kilobytes; a source that gives more (a device, an endless
// pipe) is refused before it fills the memory.
constexpr qint64 kMostJsonBytes = 1 << 20;

// The JSON text from a file, or from standard input for "-"; false after reporting.
bool readJsonText(const std::string& source, QByteArray& text) {
  QFile file(QFile::decodeName(source.c_str()));
  // Only the exact word "-" means standard input; a file of that name can still be given as "./-".
  const bool opened =
      source == "-" ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
  if (!opened) {
    fail(kFailure, source + ": " + file.errorString().toStdString());
    return false;
  }
  const std::string where = source == "-" ? "standard input" : source;
  text.clear();
  // Reads up to one byte past the limit, which tells a source that just fits from one that is too
  // long: 1048576 bytes pass, and the 1048577th ends the loop and is refused below. A read may
  // give less than asked, hence the loop.
  while (text.size() <= kMostJsonBytes) {
    const QByteArray part = file.read(kMostJsonBytes + 1 - text.size());
    if (part.isEmpty()) break;
    text += part;
  }
  // An empty part ends the loop both at the end of the data and on a read error; only the file's
  // error state tells them apart.
  if (file.error() != QFileDevice::NoError) {
    fail(kFailure, where + ": " + file.errorString().toStdString());
    return false;
  }
  if (text.size() > kMostJsonBytes) {
    fail(kFailure, where + ": more than " + std::to_string(kMostJsonBytes / 1024) +
                       " KiB, far more than the JSON of a setting");
    return false;
  }
  return true;
}

// Reads, parses and converts in turn, and each stage reports its own failure, so the caller only
// has to stop. On false the setting must not be used.
bool settingFromJsonSource(const std::string& source, config::BoardSetting& setting) {
  QByteArray text;
  if (!readJsonText(source, text)) return false;
  const std::string where = source == "-" ? "standard input" : source;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError) {
    fail(kFailure, where + ": not JSON (" + error.errorString().toStdString() + " at offset " +
                       std::to_string(error.offset) + ")");
    return false;
  }
  // Well-formed JSON can still have another top level: "[1]" passes the parser and is refused
  // here.
  if (!document.isObject()) {
    fail(kFailure, where + ": not the JSON object that 'bellmor print --json' writes");
    return false;
  }
  // The returned value is the problem's text, so here a value means failure and none means
  // success.
  if (const auto problem = config::settingFromJson(document.object(), setting)) {
    fail(kFailure, where + ": " + *problem);
    return false;
  }
  return true;
}

// The profile remembers the last setting applied, also one that failed because its board was
// missing; a new file from it would silently name that board again.
void warnOfAMissingBoard(int boardNumber) {
  const uint32_t boards = boardCount();
  // With two boards, 1 and 2 return quietly while 0 and 3 warn. The lower bound is needed because
  // 0 would pass the upper one.
  if (boardNumber >= 1 && static_cast<uint32_t>(boardNumber) <= boards) return;
  std::cerr << "bellmor: warning: the profile names board " << boardNumber
            << ", but the machine has " << boards << (boards == 1 ? " board" : " boards")
            << "; set boardNumber or apply with --board N\n";
}

}  // namespace

int runNew(Arguments& arguments) {
  const Command& command = commandNamed("new");
  const bool json = arguments.takeFlag("--json");
  // The flag has to be taken first, since it decides the limit: only with --json may a second word
  // name the source.
  if (const int status = checkRest(command, arguments, 1, json ? 2 : 1)) return status;
  const std::string& path = arguments.rest()[0];
  config::BoardSetting setting;
  std::string from;
  if (json) {
    const std::string source = arguments.rest().size() > 1 ? arguments.rest()[1] : "-";
    if (!settingFromJsonSource(source, setting)) return kFailure;
    from = source == "-" ? "standard input" : source;
  } else {
    bool readable = true;
    // An unreadable profile does not stop the command; the warning goes to standard error and the
    // file is made from what there is.
    setting = config::readProfile(&readable);
    if (!readable)
      std::cerr << "bellmor: warning: could not read the profile "
                << config::profileProblem(false).value_or(config::profileLocation())
                << "; its values that were not read are the defaults\n";
    from = "the profile";
    warnOfAMissingBoard(setting.m_boardNumber);
  }
  if (!saveSettingOrReport(path, setting)) return kFailure;
  std::cout << "Created " << path << " from " << from << " (board " << setting.m_boardNumber
            << ").\n";
  return kSuccess;
}

int runPrint(Arguments& arguments) {
  const Command& command = commandNamed("print");
  const bool json = arguments.takeFlag("--json");
  if (const int status = checkRest(command, arguments, 1, 1)) return status;
  config::BoardSetting setting;
  if (!loadSettingOrReport(arguments.rest()[0], setting)) return kFailure;
  if (json)
    printJson(config::settingJson(setting));
  else
    printSetting(setting, std::cout);
  return kSuccess;
}

}  // namespace bellmor::tool
