// set: edit a settings file field by field, with the form's rules applied afterwards.
#include <iostream>
#include <set>

#include "form_model.h"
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
const char* followsWhat(const std::string& name) {
  if (name.rfind("clockFrequencies.", 0) == 0)
    return "follows from the cut-off of the lowest channel on that clock";
  if (name.ends_with(".fc"))
    return "follows the cut-off of the nearest earlier channel on its clock";
  return "follows the even channel of its pair";
}

// A pair's filter type or clock source: set through the even channel's list in the form.
std::optional<config::PairList> pairList(const config::SettingField& field) {
  if (field.kind != config::FieldKind::List) return std::nullopt;
  if (field.name.ends_with(".filterType")) return config::PairList::FilterType;
  if (field.name.ends_with(".clockSource")) return config::PairList::ClockSource;
  return std::nullopt;
}

// The form's rules after the fields were set: a pair list that was set (on either channel) is
// copied from the even channel to the odd one, as the form does when an even list is changed;
// other pairs stay as the file holds them. Then the cut-offs and clocks follow as on Apply.
config::FormModel followTheFormsRules(const std::set<const config::SettingField*>& assigned,
                                      config::BoardSetting& setting) {
  config::FormModel form = config::FormModel::asTyped(setting);
  for (const config::SettingField* field : assigned)
    if (const auto list = pairList(*field))
      form.followEvenChannel(*list, field->element & ~1, setting);
  form.recalcClocks(setting);
  setting = form.setting(setting);
  return form;
}

// Parses NAME=VALUE words; reports the first bad one as a usage error.
int parseAssignments(const Command& command, const std::vector<std::string>& words,
                     std::vector<Assignment>& assignments) {
  for (const std::string& word : words) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos) return usageError(command, "'" + word + "' is not NAME=VALUE");
    const std::string name = word.substr(0, equals), value = word.substr(equals + 1);
    const std::vector<const config::SettingField*> fields = config::fieldsNamed(name);
    if (fields.empty()) return usageError(command, "no field named '" + name + "'");
    for (const config::SettingField* field : fields) assignments.push_back({field, value});
  }
  return kSuccess;
}

}  // namespace

int runSet(Arguments& arguments) {
  const Command& command = commandNamed("set");
  if (const int status = checkRest(command, arguments, 2, SIZE_MAX)) return status;
  const std::string& path = arguments.rest()[0];
  std::vector<Assignment> assignments;
  const std::vector<std::string> words(arguments.rest().begin() + 1, arguments.rest().end());
  if (const int status = parseAssignments(command, words, assignments)) return status;

  config::BoardSetting setting;
  if (!loadSettingOrReport(path, setting)) return kFailure;
  const config::BoardSetting before = setting;
  std::set<const config::SettingField*> assigned;
  for (const Assignment& a : assignments) {
    if (const auto problem = config::setField(*a.field, setting, a.value))
      return usageError(command, a.field->name + "='" + a.value + "' " + *problem);
    assigned.insert(a.field);
  }
  const config::BoardSetting asAssigned = setting;
  const config::FormModel form = followTheFormsRules(assigned, setting);
  if (!saveSettingOrReport(path, setting)) return kFailure;

  int changes = 0;
  for (const config::SettingField& field : config::settingFields()) {
    const std::string was = config::fieldText(field, before),
                      now = config::fieldText(field, setting);
    const bool overruled = assigned.count(&field) && config::fieldText(field, asAssigned) != now;
    if (overruled)
      std::cerr << "bellmor: warning: " << field.name << " " << followsWhat(field.name)
                << ": it stays " << now << "\n";
    if (was == now) continue;
    std::cout << "  " << field.name << ": " << was << " -> " << now
              << (assigned.count(&field) ? "" : " (follows)") << "\n";
    ++changes;
  }
  std::cout << "Changed " << changes << (changes == 1 ? " field" : " fields") << " in " << path
            << ".\n";
  if (const auto range = config::outOfRangeReport(form.outOfRangeChannels()))
    std::cerr << "bellmor: warning: " << *range << "; apply refuses this setting\n";
  return kSuccess;
}

}  // namespace bellmor::tool
