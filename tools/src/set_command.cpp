// set: edit a settings file field by field, with the form's rules applied afterwards.
#include <iostream>
#include <set>

#include "filter_clocks.h"
#include "form_rules.h"
#include "setting_fields.h"
#include "setting_files.h"
#include "subcommands.h"

namespace bellmor::tool {
namespace {

struct Assignment {
  const config::SettingField* field;
  std::string value;
};

// Why the form's rules changed a field: what it follows.
const char* FollowsWhat(const std::string& name) {
  if (name.rfind("clockFrequencies.", 0) == 0)
    return "follows from the cut-off of the lowest channel on that clock";
  if (name.ends_with(".fc"))
    return "follows the cut-off of the nearest earlier channel on its clock";
  return "follows the even channel of its pair";
}

// A pair's filter type or clock source: set through the even channel's list in the form.
bool IsPairList(const config::SettingField& field) {
  return field.kind == config::FieldKind::List &&
         (field.name.ends_with(".filterType") || field.name.ends_with(".clockSource"));
}

// The form's rules after the fields were set: a pair list that was set (on either channel) is
// copied from the even channel to the odd one, as the form does when an even list is changed;
// other pairs stay as the file holds them. Then the cut-offs and clocks follow as on Apply.
void FollowTheFormsRules(const std::set<const config::SettingField*>& assigned,
                         config::BoardSetting& setting) {
  for (const config::SettingField* field : assigned)
    if (IsPairList(*field)) {
      const int even = field->element & ~1;
      *field->integer(setting, even + 1) = *field->integer(setting, even);
    }
  config::DeriveForApply(setting);
}

// Parses NAME=VALUE words; reports the first bad one as a usage error.
int ParseAssignments(const Command& command, const std::vector<std::string>& words,
                     std::vector<Assignment>& assignments) {
  for (const std::string& word : words) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos) return UsageError(command, "'" + word + "' is not NAME=VALUE");
    const std::string name = word.substr(0, equals), value = word.substr(equals + 1);
    const std::vector<const config::SettingField*> fields = config::FieldsNamed(name);
    if (fields.empty()) return UsageError(command, "no field named '" + name + "'");
    for (const config::SettingField* field : fields) assignments.push_back({field, value});
  }
  return kSuccess;
}

}  // namespace

int RunSet(Arguments& arguments) {
  const Command& command = CommandNamed("set");
  if (const int status = CheckRest(command, arguments, 2, SIZE_MAX)) return status;
  const std::string& path = arguments.Rest()[0];
  std::vector<Assignment> assignments;
  const std::vector<std::string> words(arguments.Rest().begin() + 1, arguments.Rest().end());
  if (const int status = ParseAssignments(command, words, assignments)) return status;

  config::BoardSetting setting;
  if (!LoadSettingOrReport(path, setting)) return kFailure;
  const config::BoardSetting before = setting;
  std::set<const config::SettingField*> assigned;
  for (const Assignment& a : assignments) {
    if (const auto problem = config::SetField(*a.field, setting, a.value))
      return UsageError(command, a.field->name + "='" + a.value + "' " + *problem);
    assigned.insert(a.field);
  }
  const config::BoardSetting asAssigned = setting;
  FollowTheFormsRules(assigned, setting);
  if (!SaveSettingOrReport(path, setting)) return kFailure;

  int changes = 0;
  for (const config::SettingField& field : config::SettingFields()) {
    const std::string was = config::FieldText(field, before),
                      now = config::FieldText(field, setting);
    const bool overruled = assigned.count(&field) && config::FieldText(field, asAssigned) != now;
    if (overruled)
      std::cerr << "bellmor: warning: " << field.name << " " << FollowsWhat(field.name)
                << ": it stays " << now << "\n";
    if (was == now) continue;
    std::cout << "  " << field.name << ": " << was << " -> " << now
              << (assigned.count(&field) ? "" : " (follows)") << "\n";
    ++changes;
  }
  std::cout << "Changed " << changes << (changes == 1 ? " field" : " fields") << " in " << path
            << ".\n";
  if (const auto range = config::OutOfRangeReport(setting))
    std::cerr << "bellmor: warning: " << *range << "; apply refuses this setting\n";
  return kSuccess;
}

}  // namespace bellmor::tool
