// The fields of a board setting by the names that "print --json" gives them: "boardNumber",
// "clockFrequencies.K", "channels.N.bypass" (acCouple, gain, filterType, clockSource, fc),
// "pacer.source", "pacer.divider" and "bandPassMode". `set` edits them by these names and
// "new --json" reads them back, so a setting round-trips through JSON unchanged.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board_setting.h"

namespace bellmor::tool {

enum class FieldKind {
  Integer,    // a whole number within [least, most]
  Flag,       // 0 or 1; also yes/no, on/off, true/false
  Coupling,   // a flag that also reads AC (1) and DC (0)
  Frequency,  // a float in Hz, finite and not negative
  List,       // an index into a list, by its text or its index
};

struct SettingField {
  std::string name;  // "channels.3.gain"
  FieldKind kind;
  long least = 0;  // Integer: the accepted range
  long most = 0;
  const char* (*listText)(int) = nullptr;  // List: the entry texts (null outside the list)
  int listCount = 0;
  int32_t* (*integer)(config::BoardSetting&, int) = nullptr;  // every kind but Frequency
  float* (*frequency)(config::BoardSetting&, int) = nullptr;  // Frequency
  int element = 0;                                            // the array element reached
};

// Every field, in the order of the settings file.
const std::vector<SettingField>& SettingFields();

// The fields a name selects: one field, or with "*" for the channel or clock number
// ("channels.*.gain") that field of every channel or clock. Empty for an unknown name.
std::vector<const SettingField*> FieldsNamed(const std::string& name);

// Parses a command-line value for a field and stores it; on a bad value returns why (naming
// what the field accepts) and leaves the setting unchanged. A list field takes an entry's text
// (any letter case) or its index; a text wins over an index ("5" is the gain 5, not index 5).
std::optional<std::string> SetField(const SettingField& field, config::BoardSetting& setting,
                                    const std::string& value);

// The field's value as text, as `set` reports a change: list entries by their text.
std::string FieldText(const SettingField& field, config::BoardSetting setting);

}  // namespace bellmor::tool
