#include "setting_files.h"

#include <QFile>

#include "command.h"
#include "settings_file.h"

namespace bellmor::tool {
namespace {

bool Report(const std::string& path, config::FileStatus status, const std::string& reason) {
  if (status == config::FileStatus::Ok) return true;
  std::string message = path + ": " + config::FileStatusMessage(status);
  if (status == config::FileStatus::UnexpectedFormat)
    message += " (shorter than the " + std::to_string(config::kSettingsFileSize) +
               " bytes of a settings file)";
  else if (!reason.empty())
    message += " (" + reason + ")";
  Fail(kFailure, message);
  return false;
}

}  // namespace

bool LoadSettingOrReport(const std::string& path, config::BoardSetting& setting) {
  std::string reason;
  const config::FileStatus status =
      config::LoadSettingsFile(QFile::decodeName(path.c_str()), setting, &reason);
  return Report(path, status, reason);
}

bool SaveSettingOrReport(const std::string& path, const config::BoardSetting& setting) {
  std::string reason;
  const config::FileStatus status =
      config::SaveSettingsFile(QFile::decodeName(path.c_str()), setting, &reason);
  return Report(path, status, reason);
}

}  // namespace bellmor::tool
