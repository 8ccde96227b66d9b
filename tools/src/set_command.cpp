// set: edit a settings file field by field, with the form's rules applied afterwards
// (config/core/field_edits.h).
#include <iostream>

#include "field_edits.h"
#include "setting_files.h"
#include "subcommands.h"

namespace bellmor::tool {
namespace {

// Parses NAME=VALUE words; reports the first bad one as a usage error.
int parseAssignments(const Command& command, const std::vector<std::string>& words,
                     std::vector<config::FieldAssignment>& assignments) {
  // Words are taken in command-line order and the first bad one ends the parse; the caller then
  // stops before any file is opened, so a typing mistake can't leave a half-edited setting.
  for (const std::string& word : words) {
    // Only the first '=' splits the word, so a value may contain more: "a=b=c" gives the name "a"
    // and the value "b=c".
    const size_t equals = word.find('=');
    if (equals == std::string::npos) return usageError(command, "'" + word + "' is not NAME=VALUE");
    const std::string name = word.substr(0, equals), value = word.substr(equals + 1);
    const std::vector<const config::SettingField*> fields = config::fieldsNamed(name);
    if (fields.empty()) return usageError(command, "no field named '" + name + "'");
    // One name may select several fields, and each of them gets the same value text. The values
    // themselves are not checked here.
    for (const config::SettingField* field : fields) assignments.push_back({field, value});
  }
  return kSuccess;
}

}  // namespace

int runSet(Arguments& arguments) {
  const Command& command = commandNamed("set");
  // At least two words are needed, the path and one assignment; the indexing and the begin() + 1
  // below rely on it.
  if (const int status = checkRest(command, arguments, 2, SIZE_MAX)) return status;
  const std::string& path = arguments.rest()[0];
  std::vector<config::FieldAssignment> assignments;
  const std::vector<std::string> words(arguments.rest().begin() + 1, arguments.rest().end());
  if (const int status = parseAssignments(command, words, assignments)) return status;

  config::BoardSetting setting;
  if (!loadSettingOrReport(path, setting)) return kFailure;
  const config::FieldEdit edit = config::editFields(setting, assignments);
  // Returning here comes before the save, so a rejected value leaves the file as it was.
  if (!edit.problem.empty()) return usageError(command, edit.problem);
  if (!saveSettingOrReport(path, edit.setting)) return kFailure;

  for (const config::OverruledField& field : edit.overruled)
    std::cerr << "bellmor: warning: " << field.field << " " << field.why << ": it stays "
              << field.stays << "\n";
  for (const config::FieldChange& change : edit.changes)
    std::cout << "  " << change.field << ": " << change.was << " -> " << change.now
              << (change.assigned ? "" : " (follows)") << "\n";
  const size_t changes = edit.changes.size();
  std::cout << "Changed " << changes << (changes == 1 ? " field" : " fields") << " in " << path
            << ".\n";
  // An out-of-range result is only a warning: the file is already saved and the status is still
  // success.
  if (const auto range = config::outOfRangeReport(edit.outOfRange))
    std::cerr << "bellmor: warning: " << *range << "; apply refuses this setting\n";
  return kSuccess;
}

}  // namespace bellmor::tool
