/*
 * Turns a BoardSetting into JSON and reads it back. Writing lays the object out by hand, while
 * reading walks the table from settingFields and looks up each dotted name, so a key changed on
 * one side must change on the other. Clock frequencies and the pacer output derived from a copy of
 * the setting are written beside the stored values and not read back. Floats pass through
 * jsonFloat and floatFromJson, which must agree on the texts for values that JSON numbers can't
 * keep.
 */
#include "setting_json.h"

#include <QJsonArray>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

#include "bellmor_common.h"
#include "filter_clocks.h"
#include "number_text.h"
#include "setting_fields.h"

namespace bellmor::config {
namespace {

// JSON has no numbers for these; they are written as text.
constexpr const char* kNotANumber = "NaN";
constexpr const char* kInfinity = "Infinity";
constexpr const char* kMinusInfinity = "-Infinity";
// A JSON number -0 reads back as 0, so the sign would be lost.
constexpr const char* kMinusZero = "-0";

QJsonObject listJson(const char* (*lookup)(int), int index) {
  QJsonObject object{{"index", index}};
  const char* text = lookup(index);
  object["text"] = text ? QJsonValue(QString::fromUtf8(text)) : QJsonValue(QJsonValue::Null);
  return object;
}

// The value at a field's name: object keys, with numbers indexing arrays ("channels.3.fc").
std::optional<QJsonValue> valueAt(const QJsonObject& json, const std::string& name) {
  // "channels.3.fc" steps from the object to its "channels" array, to the element at position 3,
  // then to that object's "fc". A numeric part is accepted only on an array and within its size,
  // any other part only on an object that has the key.
  QJsonValue value = json;
  std::istringstream parts(name);
  for (std::string part; std::getline(parts, part, '.');) {
    const auto index = wholeNumber(part);
    if (index && value.isArray() && *index >= 0 && *index < value.toArray().size())
      value = value.toArray()[static_cast<qsizetype>(*index)];
    else if (!index && value.isObject() && value.toObject().contains(QString::fromStdString(part)))
      value = value.toObject()[QString::fromStdString(part)];
    else
      return std::nullopt;
  }
  return value;
}

std::optional<int32_t> wholeJsonNumber(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  // The range is tested before the cast, since converting a double that doesn't fit an int32_t is
  // undefined. 12.0 is taken as 12, while 12.5 and 2147483648 are refused.
  if (number != std::floor(number) || number < std::numeric_limits<int32_t>::min() ||
      number > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(number);
}

}  // namespace

QJsonValue jsonFloat(float value) {
  if (std::isnan(value)) return QString::fromLatin1(kNotANumber);
  if (std::isinf(value)) return QString::fromLatin1(value > 0 ? kInfinity : kMinusInfinity);
  if (value == 0 && std::signbit(value)) return QString::fromLatin1(kMinusZero);
  // Going through the shortest text keeps the JSON short: 0.1f widened directly would be
  // 0.10000000149011612, but its text "0.1" reads as the double 0.1, which still narrows to the
  // same float.
  return QJsonValue(leadingNumber(frequencyText(value)));
}

std::optional<float> floatFromJson(const QJsonValue& value) {
  if (value.isDouble()) return finiteFloat(value.toDouble());
  // toString gives an empty string for a value that isn't a string, so null, booleans, arrays and
  // objects match none of the texts and end as none.
  const QString text = value.toString();
  if (text == QLatin1String(kNotANumber)) return std::numeric_limits<float>::quiet_NaN();
  if (text == QLatin1String(kInfinity)) return std::numeric_limits<float>::infinity();
  if (text == QLatin1String(kMinusInfinity)) return -std::numeric_limits<float>::infinity();
  if (text == QLatin1String(kMinusZero)) return -0.0f;
  return std::nullopt;
}

// Works on its own copy, so the caller keeps the stored clock frequencies.
BoardSetting asApplied(BoardSetting setting) {
  deriveClockFrequencies(setting);
  return setting;
}

std::optional<double> pacerOutputHertz(const BoardSetting& applied) {
  const int source = applied.m_pacerClockSource;
  // The source doubles as an index into the clock array, so it is checked first; a file may hold
  // any number here. With a 100000 Hz clock and divider 4 the result is 25000.
  if (source < 0 || source >= kClockCount) return std::nullopt;
  const int divider = applied.m_pacerClockDivider;
  return divider == 0 ? 0.0 : applied.m_clockFrequency[source] / static_cast<double>(divider);
}

QJsonObject settingJson(const BoardSetting& s) {
  QJsonArray channels;
  for (int ch = 0; ch < kChannelCount; ++ch)
    channels.append(
        QJsonObject{{"channel", ch},
                    {"bypass", s.m_bypass[ch]},
                    {"acCouple", s.m_acCouple[ch]},
                    {"gain", listJson(bellmor_gain_text, s.m_gain[ch])},
                    {"filterType", listJson(bellmor_filter_type_text, s.m_filterType[ch])},
                    {"clockSource", listJson(bellmor_clock_source_text, s.m_clockSource[ch])},
                    {"fc", jsonFloat(s.m_fc[ch])}});
  // Both sets of clocks are written: the stored ones, which settingFromJson reads, and the derived
  // ones, which also feed the pacer output.
  const BoardSetting applied = asApplied(s);
  QJsonArray clocks, appliedClocks;
  for (float frequency : s.m_clockFrequency) clocks.append(jsonFloat(frequency));
  for (float frequency : applied.m_clockFrequency) appliedClocks.append(jsonFloat(frequency));
  QJsonObject pacer{{"source", listJson(pacerSourceText, s.m_pacerClockSource)},
                    {"divider", s.m_pacerClockDivider}};
  const auto pacerHertz = pacerOutputHertz(applied);
  pacer["output"] = pacerHertz ? QJsonValue(*pacerHertz) : QJsonValue(QJsonValue::Null);
  return QJsonObject{{"boardNumber", s.m_boardNumber},
                     {"channels", channels},
                     {"clockFrequencies", clocks},
                     {"appliedClockFrequencies", appliedClocks},
                     {"pacer", pacer},
                     {"bandPassMode", s.m_bandPassMode}};
}

std::optional<std::string> settingFromJson(const QJsonObject& json, BoardSetting& setting) {
  // Values are collected in a local setting and copied out only after the last field succeeds,
  // which is what leaves the caller's setting unchanged on an error.
  BoardSetting read;
  for (const SettingField& field : settingFields()) {
    // Channels are found by their position in the array; the "channel" number written beside the
    // values is not consulted.
    const auto found = valueAt(json, field.name);
    if (!found) return field.name + ": missing";
    // A list entry is written as {"index": ..., "text": ...}; the index is the value.
    const QJsonValue value = field.kind == FieldKind::List && found->isObject()
                                 ? (*found)[QStringLiteral("index")]
                                 : *found;
    // Neither branch applies the limits setField does: a negative frequency or an index past the
    // end of its list is stored as it stands.
    if (field.kind == FieldKind::Frequency) {
      const auto hertz = floatFromJson(value);
      if (!hertz)
        return field.name +
               ": not a frequency (a number within the range of a 32-bit float, or one of the "
               "texts \"NaN\", \"Infinity\", \"-Infinity\" and \"-0\")";
      *field.frequency(read, field.element) = *hertz;
    } else {
      // A list field may also be given as a bare number. An object without "index" yields an
      // undefined value, which is refused here.
      const auto number = wholeJsonNumber(value);
      if (!number) return field.name + ": not a whole 32-bit number";
      *field.integer(read, field.element) = *number;
    }
  }
  setting = read;
  return std::nullopt;
}

}  // namespace bellmor::config
