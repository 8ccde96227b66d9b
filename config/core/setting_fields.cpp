/*
 * Ties dotted names to the members of a BoardSetting through one table, and converts those members
 * from and to text. fieldsNamed picks table entries by name; setField and fieldText then branch on
 * an entry's kind to choose the conversion. An entry holds no value, just a function pointer and
 * an element number, so the caller passes in the setting to work on. The pointer that matches the
 * kind has to be filled in, because both functions call it without a check.
 */
#include "setting_fields.h"

#include <strings.h>

#include <charconv>
#include <cmath>

#include "bellmor_common.h"
#include "filter_clocks.h"
#include "number_text.h"
#include "typed_values.h"

namespace bellmor::config {
namespace {

// A field held as a 32-bit integer: a flag, or the base of the other whole-number kinds.
SettingField flagField(std::string name, FieldKind kind, int32_t* (*member)(BoardSetting&, int),
                       int element = 0) {
  SettingField field{std::move(name), kind};
  field.integer = member;
  // The member functions passed in are plain function pointers and can't capture an index, so the
  // array index is kept here and handed back on each call.
  field.element = element;
  return field;
}

SettingField integerField(std::string name, long least, long most,
                          int32_t* (*member)(BoardSetting&, int)) {
  // Reuses the integer accessor set up by flagField; the kind is what makes setField compare a
  // value with these bounds.
  SettingField field = flagField(std::move(name), FieldKind::Integer, member);
  field.least = least;
  field.most = most;
  return field;
}

// `text` has to return null for an index outside the list, because fieldText uses that null to
// recognise a stored index that names no entry.
SettingField listField(std::string name, const char* (*text)(int), int count,
                       int32_t* (*member)(BoardSetting&, int), int element = 0) {
  SettingField field = flagField(std::move(name), FieldKind::List, member, element);
  field.listText = text;
  field.listCount = count;
  return field;
}

SettingField frequencyField(std::string name, float* (*member)(BoardSetting&, int), int element) {
  SettingField field{std::move(name), FieldKind::Frequency};
  field.frequency = member;
  field.element = element;
  return field;
}

// Runs once, from settingFields. The order of the entries shows outside: settingFromJson walks
// them and reports the first one that fails.
std::vector<SettingField> makeFields() {
  // A settings file may hold any board number; one the user types counts from 1.
  constexpr long kMostBoards = 0x7FFFFFFF;
  std::vector<SettingField> fields;
  fields.push_back(integerField("boardNumber", 1, kMostBoards,
                                [](BoardSetting& s, int) { return &s.m_boardNumber; }));
  for (int k = 0; k < kClockCount; ++k)
    fields.push_back(frequencyField(
        "clockFrequencies." + std::to_string(k),
        [](BoardSetting& s, int e) { return &s.m_clockFrequency[e]; }, k));
  for (int ch = 0; ch < kChannelCount; ++ch) {
    // For channel 3 the prefix is "channels.3.", which gives names such as "channels.3.fc".
    // settingFromJson splits these names at the dots to find its way through the JSON, so they
    // must match the keys settingJson writes.
    const std::string prefix = "channels." + std::to_string(ch) + ".";
    fields.push_back(flagField(
        prefix + "bypass", FieldKind::Flag, [](BoardSetting& s, int e) { return &s.m_bypass[e]; },
        ch));
    fields.push_back(flagField(
        prefix + "acCouple", FieldKind::Coupling,
        [](BoardSetting& s, int e) { return &s.m_acCouple[e]; }, ch));
    fields.push_back(listField(
        prefix + "gain", bellmor_gain_text, BELLMOR_GAIN_COUNT,
        [](BoardSetting& s, int e) { return &s.m_gain[e]; }, ch));
    fields.push_back(listField(
        prefix + "filterType", bellmor_filter_type_text, BELLMOR_FILTER_TYPE_COUNT,
        [](BoardSetting& s, int e) { return &s.m_filterType[e]; }, ch));
    fields.push_back(listField(
        prefix + "clockSource", bellmor_clock_source_text, BELLMOR_CLOCK_SOURCE_COUNT,
        [](BoardSetting& s, int e) { return &s.m_clockSource[e]; }, ch));
    fields.push_back(frequencyField(
        prefix + "fc", [](BoardSetting& s, int e) { return &s.m_fc[e]; }, ch));
  }
  fields.push_back(listField("pacer.source", pacerSourceText, BELLMOR_PACER_SOURCE_COUNT,
                             [](BoardSetting& s, int) { return &s.m_pacerClockSource; }));
  // The bounds apply to values typed through setField; settingFromJson takes any 32-bit number
  // here.
  fields.push_back(integerField("pacer.divider", 0, 255,
                                [](BoardSetting& s, int) { return &s.m_pacerClockDivider; }));
  fields.push_back(flagField("bandPassMode", FieldKind::Flag,
                             [](BoardSetting& s, int) { return &s.m_bandPassMode; }));
  return fields;
}

bool is(const std::string& value, const char* word) {
  return strcasecmp(value.c_str(), word) == 0;
}

// Words match in any letter case. AC and DC count only when `coupling` is set, so "ac" gives 1 for
// a coupling field and none for a plain flag.
std::optional<int> flagValue(const std::string& value, bool coupling) {
  if (value == "1" || is(value, "yes") || is(value, "on") || is(value, "true")) return 1;
  if (value == "0" || is(value, "no") || is(value, "off") || is(value, "false")) return 0;
  if (coupling && is(value, "AC")) return 1;
  if (coupling && is(value, "DC")) return 0;
  return std::nullopt;
}

EntryList entriesOf(const SettingField& field) {
  return {field.listText, field.listCount};
}

// What a frequency field takes; a cut-off also names its filter type's range, which the range
// check holds it to.
std::string frequencyWanted(const SettingField& field, const BoardSetting& setting) {
  std::string wanted = "wants a frequency of 0 Hz or more, " + std::string(kFrequencyForms);
  if (!field.name.ends_with(".fc")) return wanted;
  // For a cut-off, `element` is the channel, so "channels.3.fc" looks up the filter type of
  // channel 3. Clock frequencies have returned by now; their element is a clock number and must
  // not index this array. A stored type that names no entry leaves the range out of the message.
  const int type = setting.m_filterType[field.element];
  const char* typeText = bellmor_filter_type_text(type);
  if (!typeText) return wanted;
  return wanted + "; its filter type '" + typeText + "' takes cut-offs from " + hertzText(kMinFc) +
         " to " + hertzText(maxFc(type)) + " Hz";
}

// The field's name with its channel or clock number replaced by "*": "channels.*.gain".
std::string anyElement(const std::string& name) {
  constexpr const char* kDigits = "0123456789";
  const size_t digit = name.find_first_of(kDigits);
  if (digit == std::string::npos) return name;
  // In "channels.3.gain" the digit is at 9 and the next dot at 10, giving "channels.*.gain".
  // "clockFrequencies.2" has no later dot, so nothing follows the star.
  const size_t end = name.find_first_of('.', digit);
  return name.substr(0, digit) + "*" + (end == std::string::npos ? "" : name.substr(end));
}

// The shortest digits that read back as the same float, without an exponent.
std::string shortestFixed(float value) {
  char text[64];
  // to_chars writes no terminating null, so the string is built from the end pointer. Even the
  // smallest floats need only about fifty characters in fixed form, which fits the buffer.
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
  return std::string(text, end);
}

}  // namespace

const char* pacerSourceText(int index) {
  return index >= 0 && index < BELLMOR_PACER_SOURCE_COUNT ? bellmor_clock_source_text(index)
                                                          : nullptr;
}

const std::vector<SettingField>& settingFields() {
  // Built on the first call and constant from then on, so the pointers that fieldsNamed hands out
  // stay valid.
  static const std::vector<SettingField> fields = makeFields();
  return fields;
}

std::vector<const SettingField*> fieldsNamed(const std::string& name) {
  std::vector<const SettingField*> found;
  // The starred form is compared only when the name itself has a star. "channels.*.gain" then
  // matches the gain of each channel, while "channels.3.gain" matches one entry by its exact name.
  const bool everyElement = name.find('*') != std::string::npos;
  for (const SettingField& field : settingFields())
    if (field.name == name || (everyElement && anyElement(field.name) == name))
      found.push_back(&field);
  return found;
}

std::optional<std::string> setField(const SettingField& field, BoardSetting& setting,
                                    const std::string& value) {
  switch (field.kind) {
    case FieldKind::Integer: {
      const auto number = wholeNumber(value);
      // The bounds are checked while the number is still a long. Both integer fields have bounds
      // within 32 bits, so the cast that follows can't change the value.
      if (!number || *number < field.least || *number > field.most)
        return "wants a whole number " + std::to_string(field.least) + ".." +
               std::to_string(field.most);
      *field.integer(setting, field.element) = static_cast<int32_t>(*number);
      return std::nullopt;
    }
    case FieldKind::Flag:
    case FieldKind::Coupling: {
      const bool coupling = field.kind == FieldKind::Coupling;
      const auto flag = flagValue(value, coupling);
      if (!flag)
        return coupling ? "wants AC or DC (also 1 or 0, yes or no, on or off)"
                        : "wants 1 or 0 (also yes or no, on or off, true or false)";
      *field.integer(setting, field.element) = *flag;
      return std::nullopt;
    }
    case FieldKind::List: {
      const auto index = parseListEntry(value, entriesOf(field));
      if (!index) return "wants " + listChoices(entriesOf(field));
      *field.integer(setting, field.element) = *index;
      return std::nullopt;
    }
    case FieldKind::Frequency: {
      // The text is parsed as a double and then narrowed: "1e39" is a finite double but lies
      // beyond the float range, so it is refused. The sign is tested after narrowing, so a tiny
      // negative number that rounds to minus zero passes and is stored as plain 0.
      const auto number = parseFrequency(value);
      const std::optional<float> hertz = number ? finiteFloat(*number) : std::nullopt;
      if (!hertz || *hertz < 0) return frequencyWanted(field, setting);
      *field.frequency(setting, field.element) = *hertz == 0 ? 0.0f : *hertz;  // no minus zero
      return std::nullopt;
    }
  }
  return "cannot be set";
}

// Takes its own copy of the setting because the accessors need a BoardSetting they could modify.
std::string fieldText(const SettingField& field, BoardSetting setting) {
  if (field.kind == FieldKind::Frequency)
    return shortestFixed(*field.frequency(setting, field.element));
  const int32_t value = *field.integer(setting, field.element);
  if (field.kind == FieldKind::List) {
    const char* text = field.listText(value);
    return text ? text : "(no entry " + std::to_string(value) + ")";
  }
  // A settings file can hold other numbers in a coupling field; a 5 falls through and is shown as
  // "5" instead of being passed off as AC.
  if (field.kind == FieldKind::Coupling && (value == 0 || value == 1)) return value ? "AC" : "DC";
  return std::to_string(value);
}

}  // namespace bellmor::config
