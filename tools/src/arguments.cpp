#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "command.h"

#include <QJsonObject>

#include "bellmor_common.h"

namespace bellmor::tool {

bool Arguments::TakeFlag(const std::string& name) {
  const auto it = std::find(words_.begin(), words_.end(), name);
  if (it == words_.end()) return false;
  words_.erase(it);
  return true;
}

std::optional<std::string> Arguments::TakeOption(const std::string& name) {
  const auto it = std::find(words_.begin(), words_.end(), name);
  if (it == words_.end()) return std::nullopt;
  if (it + 1 == words_.end()) {
    missingValue_ = true;
    words_.erase(it);
    return std::nullopt;
  }
  std::string value = *(it + 1);
  words_.erase(it, it + 2);
  return value;
}

std::optional<std::string> Arguments::UnknownOption() const {
  for (const std::string& word : words_)
    if (word.size() > 1 && word[0] == '-' && !ParseInteger(word)) return word;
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
  if (text.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || end == text.c_str()) return std::nullopt;
  return value;
}

}  // namespace bellmor::tool
