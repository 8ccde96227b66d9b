// Loading and saving a settings file for a subcommand, with a failure reported on standard error
// as the framework message, followed by the reason.
#pragma once

#include <string>

#include "board_setting.h"

namespace bellmor::tool {

bool loadSettingOrReport(const std::string& path, config::BoardSetting& setting);
bool saveSettingOrReport(const std::string& path, const config::BoardSetting& setting);

}  // namespace bellmor::tool
