#include "field_edits.h"

#include <set>

namespace bellmor::config {
namespace {

// Why the form's rules changed a field: what it follows.
const char* followsWhat(const std::string& name) {
  if (name.rfind("clockFrequencies.", 0) == 0)
    return "follows from the cut-off of the lowest channel on that clock";
  if (name.ends_with(".fc"))
    return "follows the cut-off of the nearest earlier channel on its clock";
  return "follows the even channel of its pair";
}

// A pair's filter type or clock source: set through the even channel's list in the form.
std::optional<PairList> pairList(const SettingField& field) {
  if (field.kind != FieldKind::List) return std::nullopt;
  if (field.name.ends_with(".filterType")) return PairList::FilterType;
  if (field.name.ends_with(".clockSource")) return PairList::ClockSource;
  return std::nullopt;
}

// The changes from `before` to `after`; a field in `assigned` that `asAssigned` held otherwise
// than `after` was overruled by the rules.
void report(FieldEdit& edit, const BoardSetting& before, const BoardSetting& asAssigned,
            const std::set<const SettingField*>& assigned) {
  for (const SettingField& field : settingFields()) {
    const std::string was = fieldText(field, before), now = fieldText(field, edit.setting);
    const bool set = assigned.count(&field) != 0;
    if (set && fieldText(field, asAssigned) != now)
      edit.overruled.push_back({field.name, followsWhat(field.name), now});
    if (was != now) edit.changes.push_back({field.name, was, now, set});
  }
  edit.outOfRange = FormModel::asTyped(edit.setting).outOfRangeChannels();
}

}  // namespace

FieldEdit editFields(const BoardSetting& setting, const std::vector<FieldAssignment>& assignments) {
  FieldEdit edit;
  BoardSetting edited = setting;
  std::set<const SettingField*> assigned;
  for (const FieldAssignment& a : assignments) {
    if (const auto problem = setField(*a.field, edited, a.value)) {
      edit.problem = a.field->name + "='" + a.value + "' " + *problem;
      edit.setting = setting;
      return edit;
    }
    assigned.insert(a.field);
  }
  const BoardSetting asAssigned = edited;
  FormModel form = FormModel::asTyped(edited);
  for (const SettingField* field : assigned)
    if (const auto list = pairList(*field))
      form.followEvenChannel(*list, field->element & ~1, edited);
  form.recalcClocks(edited);
  edit.setting = form.setting(edited);
  report(edit, setting, asAssigned, assigned);
  return edit;
}

FieldEdit withFormRulesReported(const BoardSetting& setting) {
  FieldEdit edit;
  edit.setting = withFormRules(setting);
  report(edit, setting, setting, {});
  return edit;
}

}  // namespace bellmor::config
