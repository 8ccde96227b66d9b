/*
 * Works out what a shell can offer for the last of the words typed so far and prints it, one
 * candidate to a line. printCompletions hands the words to candidates, which chooses between
 * subcommand names, option values, options and operands, reading the command table and the list of
 * setting fields. Those helpers may return too much, since printCompletions drops what does not
 * start with the typed word.
 */
#include "completion.h"

#include <iostream>
#include <set>

#include "command.h"
#include "setting_fields.h"

namespace bellmor::tool {
namespace {

// Stands for file names in the output, so the reader of the list must look them up itself.
constexpr const char* kFiles = "@files";

using Words = std::vector<std::string>;

const Command* findCommand(const std::string& name) {
  for (const Command& command : commands())
    if (name == command.name) return &command;
  return nullptr;
}

// The option that `word` names ("--board", "-b"); null for any other word.
const Option* optionSpelled(const Command& command, const std::string& word) {
  for (const Option& option : command.options)
    if (word == std::string("--") + option.name ||
        (option.letter != 0 && word == std::string("-") + option.letter))
      return &option;
  return nullptr;
}

Words optionValues(const Option& option) {
  if (option.fileValue) return {kFiles};
  return option.choices ? option.choices() : Words{};
}

// "channels.3.gain" also as "channels.*.gain": a number among a name's parts stands for all.
std::string withWildcard(const std::string& name) {
  // In "channels.3.gain" the dots are at 8 and 10 and the part between is "3";
  // "clockFrequencies.2" has no second dot and becomes "clockFrequencies.*".
  const size_t first = name.find('.');
  if (first == std::string::npos) return name;
  const size_t end = name.find('.', first + 1);
  const std::string part = name.substr(first + 1, end - first - 1);
  if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return name;
  return name.substr(0, first + 1) + "*" + (end == std::string::npos ? "" : name.substr(end));
}

// The values a field takes as the settings core writes them: a list's entries, a flag's two.
Words fieldValues(const config::SettingField& field) {
  Words values;
  if (field.kind == config::FieldKind::List) {
    for (int i = 0; i < field.listCount; ++i)
      if (const char* text = field.listText(i)) values.emplace_back(text);
  } else if (field.kind == config::FieldKind::Flag || field.kind == config::FieldKind::Coupling) {
    // A scratch setting: each value is stored in it only so that fieldText can spell it.
    config::BoardSetting setting;
    for (int32_t value : {1, 0}) {
      *field.integer(setting, field.element) = value;
      values.push_back(config::fieldText(field, setting));
    }
  }
  return values;
}

// NAME= for every field (and its "*" form), or NAME=VALUE once the name is complete.
Words assignments(const std::string& word) {
  const size_t equals = word.find('=');
  Words candidates;
  if (equals == std::string::npos) {
    // The numbered fields of one kind share a wildcard name, and an unnumbered field gives its
    // name twice; the set lets each through once, in field order.
    std::set<std::string> seen;
    for (const config::SettingField& field : config::settingFields())
      for (const std::string& name : {withWildcard(field.name), field.name})
        if (seen.insert(name).second) candidates.push_back(name + "=");
    return candidates;
  }
  const std::string name = word.substr(0, equals + 1);
  const std::vector<const config::SettingField*> fields = config::fieldsNamed(word.substr(0, equals));
  if (fields.empty()) return {};
  // One name may stand for several fields; the first supplies the values.
  for (const std::string& value : fieldValues(*fields.front())) candidates.push_back(name + value);
  return candidates;
}

// The operands before the word being completed, skipping options and their values.
size_t operandPosition(const Command& command, const Words& words) {
  size_t operands = 0;
  bool onlyOperands = false;
  for (size_t i = 1; i + 1 < words.size(); ++i) {
    const std::string& word = words[i];
    // A lone "-" counts as an operand. "--board=2" does not match optionSpelled, so no word after
    // it is skipped.
    if (onlyOperands || word.size() < 2 || word[0] != '-') {
      ++operands;
    } else if (word == "--") {
      onlyOperands = true;
    } else if (const Option* option = optionSpelled(command, word); option && option->valueName) {
      ++i;  // its value
    }
  }
  return operands;
}

Words operandCandidates(const Command& command, const Words& words) {
  size_t position = operandPosition(command, words);
  if (!command.actions.empty()) {
    if (position == 0) {
      Words names;
      for (const Action& action : command.actions) names.emplace_back(action.name);
      return names;
    }
    // The action word is not counted, so positions start again at 0 after it.
    --position;
  }
  switch (command.operands) {
    case Operands::Files:
      return {kFiles};
    case Operands::None:
      return {};
    case Operands::Assignments:
      return position == 0 ? Words{kFiles} : assignments(words.back());
  }
  return {};
}

Words optionCandidates(const Command& command, const std::string& word) {
  const size_t equals = word.find('=');
  if (equals != std::string::npos) {
    const Option* option = optionSpelled(command, word.substr(0, equals));
    if (option == nullptr || option->valueName == nullptr) return {};
    Words values = optionValues(*option);
    // The marker stays bare, while other values get the "--kind=" part back because the filter
    // compares whole words.
    if (values == Words{kFiles}) return values;
    for (std::string& value : values) value = word.substr(0, equals + 1) + value;
    return values;
  }
  Words names{"--help"};
  for (const Option& option : command.options) names.push_back(std::string("--") + option.name);
  return names;
}

Words candidates(const Words& words) {
  const std::string& word = words.back();
  if (words.size() == 1 || (words.size() == 2 && words[0] == "help")) {
    Words names;
    for (const Command& command : commands()) names.emplace_back(command.name);
    if (words.size() == 1) names.insert(names.end(), {"help", "--help", "--version"});
    return names;
  }
  const Command* command = findCommand(words[0]);
  if (command == nullptr) return {};
  // With fewer than three words, the word before the last is the subcommand itself.
  if (words.size() >= 3)
    if (const Option* option = optionSpelled(*command, words[words.size() - 2]);
        option && option->valueName)
      return optionValues(*option);
  if (word.size() > 0 && word[0] == '-') return optionCandidates(*command, word);
  return operandCandidates(*command, words);
}

}  // namespace

int printCompletions(const std::vector<std::string>& words) {
  // No words at all count as one empty word, which keeps back() valid and lists every subcommand.
  const Words typed = words.empty() ? Words{""} : words;
  // The marker skips the prefix test, as it is not itself a candidate.
  for (const std::string& candidate : candidates(typed))
    if (candidate == kFiles || candidate.starts_with(typed.back())) std::cout << candidate << "\n";
  return kSuccess;
}

}  // namespace bellmor::tool
