// Reading a board setting back from the JSON that "print --json" writes. Every field of the
// setting must be there; the values that print works out (the applied clock frequencies, the
// pacer output, list texts) are not read. Values are taken as they stand, out-of-range indexes
// included, so that any settings file round-trips byte for byte.
#pragma once

#include <QJsonObject>
#include <optional>
#include <string>

#include "board_setting.h"

namespace bellmor::tool {

// Fills `setting` from the JSON; on failure returns what is wrong (naming the field) and leaves
// `setting` unchanged.
std::optional<std::string> settingFromJson(const QJsonObject& json, config::BoardSetting& setting);

}  // namespace bellmor::tool
