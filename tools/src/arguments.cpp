/*
 * Keeps a command line as one list of words whose first options_ entries may hold options, and
 * reports usage errors and results. Subcommands take the options they know out of the list, and
 * checkRest then judges what remains, so it must run after the last take. Each removal has to
 * shrink options_ too, or words from behind "--" would be searched as options.
 */
#include <algorithm>
#include <iostream>

#include "command.h"

#include <QJsonObject>

#include "bellmor_common.h"
#include "number_text.h"

namespace bellmor::tool {

// Only the first "--" is dropped: "--json -- -x" becomes "--json -x" with options_ at 1, so -x
// stays a plain argument. Without a marker every word is searched.
Arguments::Arguments(std::vector<std::string> words) : words_(std::move(words)) {
  const auto marker = std::find(words_.begin(), words_.end(), "--");
  options_ = static_cast<size_t>(marker - words_.begin());
  if (marker != words_.end()) words_.erase(marker);
}

// Removes every repeat of the flag. The count is taken before the erase, and options_ is lowered
// last because optionsEnd() depends on it.
bool Arguments::takeFlag(const std::string& name) {
  const auto kept = std::remove(words_.begin(), optionsEnd(), name);
  const auto taken = static_cast<size_t>(optionsEnd() - kept);
  words_.erase(kept, optionsEnd());
  options_ -= taken;
  return taken > 0;
}

std::optional<std::string> Arguments::takeOption(const std::string& name) {
  const auto it = std::find(words_.begin(), optionsEnd(), name);
  if (it == optionsEnd()) return std::nullopt;
  // An option with nothing after it returns the same as an absent one; only missingValue_, which
  // checkRest reports, tells them apart.
  if (it + 1 == optionsEnd()) {
    missingValue_ = true;
    words_.erase(it);
    --options_;
    return std::nullopt;
  }
  std::string value = *(it + 1);
  words_.erase(it, it + 2);
  options_ -= 2;
  return value;
}

std::optional<std::string> Arguments::unknownOption() const {
  for (size_t i = 0; i < options_; ++i) {
    const std::string& word = words_[i];
    // A lone "-" and words that parse as whole numbers count as arguments.
    if (word.size() > 1 && word[0] == '-' && !parseInteger(word)) return word;
  }
  return std::nullopt;
}

int fail(int status, const std::string& message) {
  std::cerr << "bellmor: " << message << "\n";
  return status;
}

int usageError(const Command& command, const std::string& message) {
  std::cerr << "bellmor " << command.name << ": " << message << "\n"
            << "usage: bellmor " << command.usage << "\n"
            << "(bellmor " << command.name << " --help for more)\n";
  return kUsage;
}

int checkRest(const Command& command, const Arguments& arguments, size_t least, size_t most) {
  if (arguments.missingValue()) return usageError(command, "an option lacks its value");
  if (const auto unknown = arguments.unknownOption())
    return usageError(command, "unknown option '" + *unknown + "'");
  const size_t count = arguments.rest().size();
  if (count < least) return usageError(command, "too few arguments");
  if (count > most)
    return usageError(command, "unexpected argument '" + arguments.rest()[most] + "'");
  return kSuccess;
}

int runAction(const Command& command, Arguments& arguments, const std::vector<Action>& actions) {
  std::string choices;
  for (size_t i = 0; i < actions.size(); ++i) {
    // Three actions a, b and c read as 'a', 'b' or 'c'.
    const char* separator = i == 0 ? "" : i + 1 == actions.size() ? " or " : ", ";
    choices += separator + ("'" + std::string(actions[i].name) + "'");
  }
  if (arguments.rest().empty()) return usageError(command, "say " + choices);
  const std::string& word = arguments.rest()[0];
  for (const Action& action : actions)
    if (word == action.name) return action.run(arguments);
  if (word.size() > 1 && word[0] == '-')
    return usageError(command, "say " + choices + " before any option");
  return usageError(command, "unknown action '" + word + "'");
}

std::string resultMessage(int index) {
  const char* message = bellmor_result_message(index);
  // An index of -5 without a message gives "result code 5".
  return message ? message : "result code " + std::to_string(-static_cast<long>(index));
}

void addResultJson(QJsonObject& object, int index) {
  const char* name = bellmor_result_name(index);
  object["result"] = -index;
  object["name"] = name ? QJsonValue(QString::fromUtf8(name)) : QJsonValue(QJsonValue::Null);
  object["message"] = QString::fromStdString(resultMessage(index));
}

std::optional<long> parseInteger(const std::string& text) {
  return config::wholeNumber(text);
}

}  // namespace bellmor::tool
