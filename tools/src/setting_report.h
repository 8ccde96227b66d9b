// A board setting in readable form and as JSON, with the list texts beside the indexes. Indexes
// that name no list entry are shown as such, never looked up. Beside the file's clock
// frequencies stand those that apply works out from the cut-offs and sends; the pacer output
// follows from the latter.
#pragma once

#include <QJsonObject>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "board_setting.h"

namespace bellmor::tool {

void PrintSetting(const config::BoardSetting& setting, std::ostream& out);
QJsonObject SettingJson(const config::BoardSetting& setting);

// The form's message for cut-offs outside their filter types' ranges.
inline constexpr const char* kFcOutOfRangeMessage =
    "ERROR: Fc out of range on at least one channel.";
// The channels whose cut-off is out of range, in order.
std::vector<int> OutOfRangeChannels(const config::BoardSetting& setting);
// The message followed by the channels ("... (channels 2, 5)"); none when every cut-off is in
// range.
std::optional<std::string> OutOfRangeReport(const config::BoardSetting& setting);

}  // namespace bellmor::tool
