// Loading a settings file for a subcommand, with the error reported on standard error.
#pragma once

#include <string>

#include "board_setting.h"

namespace bellmor::tool {

bool LoadSettingOrReport(const std::string& path, config::BoardSetting& setting);

}  // namespace bellmor::tool
