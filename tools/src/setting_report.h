// A board setting in readable form and as JSON, with the list texts beside the indexes. Indexes
// that name no list entry are shown as such, never looked up. Beside the file's clock
// frequencies stand those that apply works out from the cut-offs and sends; the pacer output
// follows from the latter.
#pragma once

#include <QJsonObject>
#include <ostream>

#include "board_setting.h"

namespace bellmor::tool {

void printSetting(const config::BoardSetting& setting, std::ostream& out);
QJsonObject settingJson(const config::BoardSetting& setting);

}  // namespace bellmor::tool
