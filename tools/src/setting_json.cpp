/*
 * Rebuilds a board setting from JSON by walking the table of setting fields rather than the JSON
 * itself. Each field's dotted name is followed through the objects and arrays, and the value found
 * is checked and stored through the field's own accessor. Because the table drives the loop, extra
 * JSON members are ignored and a missing one is an error.
 */
#include "setting_json.h"

#include <QJsonArray>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

#include "command.h"
#include "output.h"
#include "setting_fields.h"

namespace bellmor::tool {
namespace {

// The value at a field's name: object keys, with numbers indexing arrays ("channels.3.fc").
std::optional<QJsonValue> valueAt(const QJsonObject& json, const std::string& name) {
  QJsonValue value = json;
  std::istringstream parts(name);
  for (std::string part; std::getline(parts, part, '.');) {
    const auto index = parseInteger(part);
    // A numeric part must meet an array that has that index, and any other part an object with
    // that key. "channels.3.fc" thus goes from the root to an array, to its element 3, to the
    // member "fc".
    if (index && value.isArray() && *index >= 0 && *index < value.toArray().size())
      value = value.toArray()[static_cast<qsizetype>(*index)];
    else if (!index && value.isObject() && value.toObject().contains(QString::fromStdString(part)))
      value = value.toObject()[QString::fromStdString(part)];
    else
      return std::nullopt;
  }
  return value;
}

std::optional<int32_t> wholeNumber(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  // The range test must come before the cast, since converting a double that int32_t can't hold is
  // undefined. 2.5 fails the floor test and 3000000000 the upper limit.
  if (number != std::floor(number) || number < std::numeric_limits<int32_t>::min() ||
      number > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(number);
}

}  // namespace

std::optional<std::string> settingFromJson(const QJsonObject& json, config::BoardSetting& setting) {
  // Filled separately and copied out only after the last field succeeds, which keeps the caller's
  // setting intact on failure.
  config::BoardSetting read;
  for (const config::SettingField& field : config::settingFields()) {
    const auto found = valueAt(json, field.name);
    if (!found) return field.name + ": missing";
    // A list entry is written as {"index": ..., "text": ...}; the index is the value.
    const QJsonValue value = field.kind == config::FieldKind::List && found->isObject()
                                 ? (*found)[QStringLiteral("index")]
                                 : *found;
    if (field.kind == config::FieldKind::Frequency) {
      const auto hertz = floatFromJson(value);
      if (!hertz)
        return field.name +
               ": not a frequency (a number within the range of a 32-bit float, or one of the "
               "texts \"NaN\", \"Infinity\", \"-Infinity\" and \"-0\")";
      *field.frequency(read, field.element) = *hertz;
    } else {
      const auto number = wholeNumber(value);
      if (!number) return field.name + ": not a whole 32-bit number";
      *field.integer(read, field.element) = *number;
    }
  }
  setting = read;
  return std::nullopt;
}

}  // namespace bellmor::tool
