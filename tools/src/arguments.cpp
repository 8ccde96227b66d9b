#include <algorithm>
#include <iostream>

#include "command.h"

#include <QJsonObject>

#include "bellmor_common.h"
#include "number_text.h"

namespace bellmor::tool {

Arguments::Arguments(std::vector<std::string> words) : words_(std::move(words)) {
  const auto marker = std::find(words_.begin(), words_.end(), "--");
  options_ = static_cast<size_t>(marker - words_.begin());
  if (marker != words_.end()) words_.erase(marker);
}

bool Arguments::TakeFlag(const std::string& name) {
  const auto kept = std::remove(words_.begin(), OptionsEnd(), name);
  const auto taken = static_cast<size_t>(OptionsEnd() - kept);
  words_.erase(kept, OptionsEnd());
  options_ -= taken;
  return taken > 0;
}

std::optional<std::string> Arguments::TakeOption(const std::string& name) {
  const auto it = std::find(words_.begin(), OptionsEnd(), name);
  if (it == OptionsEnd()) return std::nullopt;
  if (it + 1 == OptionsEnd()) {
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

std::optional<std::string> Arguments::UnknownOption() const {
  for (size_t i = 0; i < options_; ++i) {
    const std::string& word = words_[i];
    if (word.size() > 1 && word[0] == '-' && !ParseInteger(word)) return word;
  }
  return std::nullopt;
}

int Fail(int status, const std::string& message) {
  std::cerr << "bellmor: " << message << "\n";
  return status;
}

int UsageError(const Command& command, const std::string& message) {
  std::cerr << "bellmor " << command.name << ": " << message << "\n"
            << "usage: bellmor " << command.usage << "\n"
            << "(bellmor " << command.name << " --help for more)\n";
  return kUsage;
}

int CheckRest(const Command& command, const Arguments& arguments, size_t least, size_t most) {
  if (arguments.MissingValue()) return UsageError(command, "an option lacks its value");
  if (const auto unknown = arguments.UnknownOption())
    return UsageError(command, "unknown option '" + *unknown + "'");
  const size_t count = arguments.Rest().size();
  if (count < least) return UsageError(command, "too few arguments");
  if (count > most)
    return UsageError(command, "unexpected argument '" + arguments.Rest()[most] + "'");
  return kSuccess;
}

int RunAction(const Command& command, Arguments& arguments, const std::vector<Action>& actions) {
  std::string choices;
  for (size_t i = 0; i < actions.size(); ++i) {
    const char* separator = i == 0 ? "" : i + 1 == actions.size() ? " or " : ", ";
    choices += separator + ("'" + std::string(actions[i].name) + "'");
  }
  if (arguments.Rest().empty()) return UsageError(command, "say " + choices);
  const std::string& word = arguments.Rest()[0];
  for (const Action& action : actions)
    if (word == action.name) return action.run(arguments);
  if (word.size() > 1 && word[0] == '-')
    return UsageError(command, "say " + choices + " before any option");
  return UsageError(command, "unknown action '" + word + "'");
}

std::string ResultMessage(int index) {
  const char* message = bellmor_result_message(index);
  return message ? message : "result code " + std::to_string(-static_cast<long>(index));
}

void AddResultJson(QJsonObject& object, int index) {
  const char* name = bellmor_result_name(index);
  object["result"] = -index;
  object["name"] = name ? QJsonValue(QString::fromUtf8(name)) : QJsonValue(QJsonValue::Null);
  object["message"] = QString::fromStdString(ResultMessage(index));
}

std::optional<long> ParseInteger(const std::string& text) {
  return config::WholeNumber(text);
}

}  // namespace bellmor::tool
