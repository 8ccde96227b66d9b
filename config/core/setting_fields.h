// The fields of a board setting by name, as the tool's JSON and the Python module name them:
// "boardNumber", "clockFrequencies.K", "channels.N.bypass" (acCouple, gain, filterType,
// clockSource, fc), "pacer.source", "pacer.divider" and "bandPassMode". Editors set a field from
// text by its name; JSON readers walk the same names, so a setting round-trips unchanged.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board_setting.h"

namespace bellmor::config {

enum class FieldKind {
  Integer,    // a whole number within [least, most]
  Flag,       // 0 or 1; also yes/no, on/off, true/false
  Coupling,   // a flag that also reads AC (1) and DC (0)
  Frequency,  // a float in Hz, finite and not negative
  List,       // an index into a list, by its text or as "#N"
};

struct SettingField {
  std::string name;  // "channels.3.gain"
  FieldKind kind;
  long least = 0;  // Integer: the accepted range
  long most = 0;
  const char* (*listText)(int) = nullptr;  // List: the entry texts (null outside the list)
  int listCount = 0;
  int32_t* (*integer)(BoardSetting&, int) = nullptr;  // every kind but Frequency
  float* (*frequency)(BoardSetting&, int) = nullptr;  // Frequency
  int element = 0;                                    // the array element reached
};

// The pacer source list's text of an index (the first four clock sources); null outside it.
const char* pacerSourceText(int index);

// Every field, in the order of the settings file.
const std::vector<SettingField>& settingFields();

// The fields a name selects: one field, or with "*" for the channel or clock number
// ("channels.*.gain") that field of every channel or clock. Empty for an unknown name.
std::vector<const SettingField*> fieldsNamed(const std::string& name);

// Parses a command-line value for a field and stores it; on a bad value returns why (naming
// what the field accepts) and leaves the setting unchanged. Values are read as typed_values.h
// says: a list entry by its text or as "#N", a frequency as a decimal with an optional prefix
// and unit.
std::optional<std::string> setField(const SettingField& field, BoardSetting& setting,
                                    const std::string& value);

// The field's value as text, as `set` reports a change: list entries by their text.
std::string fieldText(const SettingField& field, BoardSetting setting);

}  // namespace bellmor::config
