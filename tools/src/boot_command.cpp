// boot: the settings that the system applies to its boards at every boot (bellmor-boot.service),
// one settings file per board in the boot folder, which only root may change.
#include <unistd.h>

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "board_backend.h"
#include "board_numbers.h"
#include "form_model.h"
#include "output.h"
#include "setting_apply.h"
#include "setting_files.h"
#include "setting_json.h"
#include "setting_report.h"
#include "subcommands.h"

namespace bellmor::tool {
namespace {

namespace fs = std::filesystem;

// One match of the folder scan. The number comes from the file's name, not from the setting stored
// inside it, and the two can differ.
struct BootSetting {
  int board;  // from 1
  std::string path;
};

// $BELLMOR_BOOT_DIR, else the system's folder under /etc.
std::string bootFolder() {
  // An empty variable counts as unset here, so the path never starts from an empty folder name.
  const char* moved = std::getenv("BELLMOR_BOOT_DIR");
  return moved != nullptr && *moved != '\0' ? moved : BELLMOR_BOOT_FOLDER;
}

// The counterpart of boardOfFileName: board 3 gives "board-3.BMR", which the folder scan reads
// back as 3. A change of the name pattern has to be made in both.
std::string bootFile(int board) {
  return bootFolder() + "/board-" + std::to_string(board) + ".BMR";
}

// The board number of a file named "board-N.BMR" (N from 1, at most nine digits); none for any
// other name.
std::optional<int> boardOfFileName(const std::string& file) {
  static constexpr std::string_view kPrefix = "board-", kSuffix = ".BMR";
  // The size must exceed the ten characters of prefix and suffix together, so at least one
  // character lies between them: "board-.BMR" stops here, and digits.front() below has a character
  // to read.
  if (file.size() <= kPrefix.size() + kSuffix.size() || !file.starts_with(kPrefix) ||
      !file.ends_with(kSuffix))
    return std::nullopt;
  const std::string digits =
      file.substr(kPrefix.size(), file.size() - kPrefix.size() - kSuffix.size());
  // Nine digits make at most 999999999, which fits an int, so std::stoi cannot throw. Refusing a
  // leading zero rules out board 0 and keeps "board-01.BMR" from being a second file for board 1.
  if (digits.size() > 9 || digits.front() == '0' ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoi(digits);
}

// The stored settings in board order; a missing folder holds none.
std::vector<BootSetting> storedSettings() {
  std::vector<BootSetting> found;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an end iterator instead of an
  // exception, so the loop does not run and the list stays empty.
  for (const fs::directory_entry& entry : fs::directory_iterator(bootFolder(), error)) {
    if (const std::optional<int> board = boardOfFileName(entry.path().filename().string()))
      found.push_back({*board, entry.path().string()});
  }
  // A directory is listed in no particular order. Sorting by number rather than by name puts board
  // 2 before board 10.
  std::sort(found.begin(), found.end(),
            [](const BootSetting& a, const BootSetting& b) { return a.board < b.board; });
  return found;
}

// The boot settings are the system's: changing the system's folder takes root. A moved folder
// (BELLMOR_BOOT_DIR) is left to its own permissions.
int refuseUnlessAllowed(const char* action) {
  // The effective user is what counts, so a run under sudo passes. Callers go on when the result
  // is zero and otherwise return it as their exit status.
  if (std::getenv("BELLMOR_BOOT_DIR") != nullptr || geteuid() == 0) return kSuccess;
  return fail(kFailure, std::string("boot ") + action + ": the boot settings in " + bootFolder() +
                            " are the system's; only root may change them (sudo bellmor boot " +
                            action + " ...)");
}

}  // namespace

// Everything that can refuse the setting runs before the folder is made or a file is written, so a
// refused setting leaves the one stored earlier in force.
int runBootSet(Arguments& arguments) {
  const Command& command = commandNamed("boot");
  std::optional<int> board;
  // The board option has to be taken out before checkRest counts the words that remain, which are
  // the action and the settings file.
  if (const int status = takeBoardNumber(command, arguments, board)) return status;
  if (const int status = checkRest(command, arguments, 2, 2)) return status;
  if (const int status = refuseUnlessAllowed("set")) return status;
  config::BoardSetting setting;
  if (!loadSettingOrReport(arguments.rest()[1], setting)) return kFailure;
  // The option wins over the number in the file. It is put into the setting itself, so the stored
  // copy carries the same number as its name.
  if (board) setting.m_boardNumber = *board;
  // Without this check a setting for board 0 would be stored as "board-0.BMR", a name that
  // boardOfFileName rejects, and no later boot would apply it.
  if (setting.m_boardNumber < 1)
    return fail(kFailure, "boot set: the file names no board (board " +
                              std::to_string(setting.m_boardNumber) + "); give --board N");
  // A setting that apply would refuse is refused now, not at the next boot.
  const config::FormModel form = config::FormModel::derivedFrom(setting);
  if (const auto report = config::outOfRangeReport(form.outOfRangeChannels()))
    return fail(kFailure, *report + "; nothing was stored");
  std::error_code error;
  // A folder that exists already is no error here, so the first set and later ones take the same
  // path.
  fs::create_directories(bootFolder(), error);
  if (error) return fail(kFailure, "boot set: cannot make " + bootFolder() + ": " + error.message());
  // The path depends on the board number alone, so setting a board again goes to the same file and
  // a board has one boot setting at most.
  const std::string path = bootFile(setting.m_boardNumber);
  if (!saveSettingOrReport(path, setting)) return kFailure;
  std::cout << "board " << setting.m_boardNumber << " is set at boot from " << path << "\n";
  return kSuccess;
}

int runBootShow(Arguments& arguments) {
  const Command& command = commandNamed("boot");
  const bool json = arguments.takeFlag("--json");
  if (const int status = checkRest(command, arguments, 1, 1)) return status;
  QJsonArray boards;
  // Keeps the blank line between boards away from the first one. If it is still true after the
  // loop, nothing was printed. JSON mode never clears it, which is why json is tested first at the
  // end.
  bool first = true;
  for (const BootSetting& stored : storedSettings()) {
    config::BoardSetting setting;
    // One file that cannot be loaded ends the command. In text mode the boards before it are
    // already printed; in JSON mode nothing is, because the document is printed after the loop.
    if (!loadSettingOrReport(stored.path, setting)) return kFailure;
    if (json) {
      boards.append(QJsonObject{
          {"board", stored.board}, {"file", QString::fromStdString(stored.path)},
          {"setting", config::settingJson(setting)}});
      continue;
    }
    std::cout << (first ? "" : "\n") << "board " << stored.board << " at boot (" << stored.path
              << "):\n";
    printSetting(setting, std::cout);
    first = false;
  }
  if (json)
    printJson({{"folder", QString::fromStdString(bootFolder())}, {"boards", boards}});
  else if (first)
    std::cout << "no boot settings in " << bootFolder() << "\n";
  return kSuccess;
}

int runBootClear(Arguments& arguments) {
  const Command& command = commandNamed("boot");
  // Stays empty without the board option, and then every stored setting is removed.
  std::optional<int> board;
  if (const int status = takeBoardNumber(command, arguments, board)) return status;
  if (const int status = checkRest(command, arguments, 1, 1)) return status;
  if (const int status = refuseUnlessAllowed("clear")) return status;
  int removed = 0;
  // Working from the folder scan means that only files with a valid board name are removed;
  // anything else in the folder stays.
  for (const BootSetting& stored : storedSettings()) {
    if (board && stored.board != *board) continue;
    std::error_code error;
    fs::remove(stored.path, error);
    // The first failure stops the command, and the settings removed before it stay removed.
    if (error) return fail(kFailure, "boot clear: cannot remove " + stored.path + ": " + error.message());
    std::cout << "board " << stored.board << " is no longer set at boot\n";
    ++removed;
  }
  // Finding nothing to remove is still a success, so clearing twice does no harm to a script.
  if (removed == 0)
    std::cout << (board ? "board " + std::to_string(*board) + " has no boot setting"
                        : "no boot settings in " + bootFolder())
              << "\n";
  return kSuccess;
}

// Every line goes to standard error, which the journal keeps for the boot unit.
int runBootApply(Arguments& arguments) {
  const Command& command = commandNamed("boot");
  const bool onlyRealCards = arguments.takeFlag("--real-cards-only");
  if (const int status = checkRest(command, arguments, 1, 1)) return status;
  const std::vector<BootSetting> stored = storedSettings();
  // No stored setting is a normal state: the boot unit gets a success and the back end is not
  // asked for.
  if (stored.empty()) {
    std::cerr << "bellmor: boot: no boot settings in " << bootFolder() << "\n";
    return kSuccess;
  }
  if (onlyRealCards && config::boardBackend() == "sim") {
    std::cerr << "bellmor: boot: no real card answers (only the simulated machine); nothing "
                 "applied\n";
    return kSuccess;
  }
  // A failure is remembered but does not stop the loop. If board 2 of 1, 2 and 3 fails, boards 1
  // and 3 are still tried and the command returns kFailure.
  int status = kSuccess;
  for (const BootSetting& entry : stored) {
    // Made anew for each board, so nothing of the previous board's setting can carry over.
    config::BoardSetting setting;
    std::cerr << "bellmor: boot: board " << entry.board << " from " << entry.path << "\n";
    if (!loadSettingOrReport(entry.path, setting)) {
      status = kFailure;
      continue;
    }
    // The file's name decides the board, whatever a hand-copied file says.
    setting.m_boardNumber = entry.board;
    if (applySettingAndReport(setting, false, std::cerr) != kSuccess) status = kFailure;
  }
  return status;
}

}  // namespace bellmor::tool
