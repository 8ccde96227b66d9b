/*
 * Wraps the settings file calls so that a subcommand gets a plain bool and the user gets the
 * message. Load and save both pass their status through one helper, which decides between success
 * and a report.
 */
#include "setting_files.h"

#include <QFile>

#include "command.h"
#include "settings_file.h"

namespace bellmor::tool {
namespace {

bool report(const std::string& path, config::FileStatus status, const std::string& reason) {
  if (status == config::FileStatus::Ok) return true;
  std::string message = path + ": " + config::fileStatusMessage(status);
  // A wrong format is explained by the expected size, and any reason passed in is then left out.
  if (status == config::FileStatus::UnexpectedFormat)
    message += " (shorter than the " + std::to_string(config::kSettingsFileSize) +
               " bytes of a settings file)";
  else if (!reason.empty())
    message += " (" + reason + ")";
  fail(kFailure, message);
  return false;
}

}  // namespace

bool loadSettingOrReport(const std::string& path, config::BoardSetting& setting) {
  std::string reason;
  // decodeName turns the command line's bytes into the QString file name that Qt expects.
  const config::FileStatus status =
      config::loadSettingsFile(QFile::decodeName(path.c_str()), setting, &reason);
  return report(path, status, reason);
}

bool saveSettingOrReport(const std::string& path, const config::BoardSetting& setting) {
  std::string reason;
  const config::FileStatus status =
      config::saveSettingsFile(QFile::decodeName(path.c_str()), setting, &reason);
  return report(path, status, reason);
}

}  // namespace bellmor::tool
