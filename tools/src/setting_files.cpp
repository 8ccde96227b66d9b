#include "setting_files.h"

#include <QFile>

#include "command.h"
#include "settings_file.h"

namespace bellmor::tool {

bool LoadSettingOrReport(const std::string& path, config::BoardSetting& setting) {
  const config::FileStatus status =
      config::LoadSettingsFile(QFile::decodeName(path.c_str()), setting);
  if (status == config::FileStatus::Ok) return true;
  Fail(kFailure, path + ": " + config::FileStatusMessage(status));
  return false;
}

}  // namespace bellmor::tool
