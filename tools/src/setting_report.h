// A board setting in readable form (its JSON is config/core/setting_json.h), with the list texts
// beside the indexes. Indexes that name no list entry are shown as such, never looked up. Beside
// the file's clock frequencies stand those that apply works out from the cut-offs and sends; the
// pacer output follows from the latter.
#pragma once

#include <ostream>

#include "board_setting.h"

namespace bellmor::tool {

void printSetting(const config::BoardSetting& setting, std::ostream& out);

}  // namespace bellmor::tool
