// A board setting as JSON and back, under the field names of setting_fields.h: what 'bellmor
// print --json' writes and what 'bellmor new --json' and the Python module read. List fields are
// written as {"index", "text"} with the text null for an index that names no entry; beside the
// file's clock frequencies stand those that apply works out from the cut-offs, and the pacer
// output that follows from them. Reading takes every stored field as it stands, out-of-range
// indexes included, and ignores what was worked out, so any settings file round-trips byte for
// byte.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <optional>
#include <string>

#include "board_setting.h"

namespace bellmor::config {

// A float as JSON with the shortest decimal form that reads back as the same float; not-a-number,
// the infinities and minus zero, which JSON numbers do not keep, as the texts "NaN", "Infinity",
// "-Infinity" and "-0".
QJsonValue jsonFloat(float value);
// The float that jsonFloat wrote; none for anything else. A number goes through the rule of every
// typed frequency: one beyond the float range is refused, not read as an infinity.
std::optional<float> floatFromJson(const QJsonValue& value);

// The setting with the clock frequencies that apply sends: worked out from the cut-offs.
BoardSetting asApplied(BoardSetting setting);

// The pacer output as the configuration program shows it: the source clock's frequency of
// `applied` (asApplied) divided by the divider, 0 for divider 0; none when the source names no
// internal clock.
std::optional<double> pacerOutputHertz(const BoardSetting& applied);

QJsonObject settingJson(const BoardSetting& setting);

// Fills `setting` from the JSON; on failure returns what is wrong (naming the field) and leaves
// `setting` unchanged. Every field of the setting must be there.
std::optional<std::string> settingFromJson(const QJsonObject& json, BoardSetting& setting);

}  // namespace bellmor::config
