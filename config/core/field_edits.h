// Editing a setting field by field as the tool's 'set' and the Python module do: each value is
// read by the field's rules (setting_fields.h), then the form's rules follow as when the form is
// edited: a pair's filter type or clock source that was set, on either channel, is copied from the
// even channel to the odd one, and the shared cut-offs and the clock frequencies follow as on
// Apply. The outcome lists every field that changed, each field the rules overruled and the
// channels the range check would refuse.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board_setting.h"
#include "form_model.h"
#include "setting_fields.h"

namespace bellmor::config {

struct FieldAssignment {
  const SettingField* field;
  std::string value;  // as typed
};

// A field whose value the edit changed, as texts (list entries by their text).
struct FieldChange {
  std::string field;
  std::string was;
  std::string now;
  bool assigned = false;  // set by the edit; false when it follows from the form's rules
};

// A field that was set and that the form's rules gave another value: why, and what it stays.
struct OverruledField {
  std::string field;
  std::string why;  // "follows the even channel of its pair"
  std::string stays;
};

struct FieldEdit {
  // Not empty when a value was refused ("channels.0.gain='7' ..."): nothing else is filled in
  // and the setting is unchanged.
  std::string problem;
  BoardSetting setting;
  std::vector<FieldChange> changes;
  std::vector<OverruledField> overruled;
  std::vector<OutOfRangeChannel> outOfRange;
};

// The assignments in order, then the form's rules; `setting` is not changed.
FieldEdit editFields(const BoardSetting& setting, const std::vector<FieldAssignment>& assignments);

// Every rule at once (withFormRules), with the fields it changed.
FieldEdit withFormRulesReported(const BoardSetting& setting);

}  // namespace bellmor::config
