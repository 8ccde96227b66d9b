// What every subcommand of the bellmor tool shares: its arguments, how it reports, and the exit
// statuses it returns.
#pragma once

#include <QJsonObject>
#include <optional>
#include <string>
#include <vector>

namespace bellmor::tool {

enum ExitStatus { kSuccess = 0, kFailure = 1, kUsage = 2 };

// The arguments after the subcommand's name. Options ("--json", "--board N") are taken out as
// they are asked for; whatever is left must be positional.
class Arguments {
 public:
  // Words after a "--" are operands only, so a file whose name starts with "-" can be given.
  explicit Arguments(std::vector<std::string> words);

  // True when the flag was given; a flag given twice counts once.
  bool takeFlag(const std::string& name);
  // The value after `name`; a missing value leaves `missingValue` set.
  std::optional<std::string> takeOption(const std::string& name);
  bool missingValue() const { return missingValue_; }
  // The remaining words; an unknown option among them is reported by `Unknown`.
  const std::vector<std::string>& rest() const { return words_; }
  std::optional<std::string> unknownOption() const;

 private:
  using Words = std::vector<std::string>;
  Words::iterator optionsEnd() { return words_.begin() + static_cast<ptrdiff_t>(options_); }

  Words words_;
  size_t options_;  // the leading words that may be options: those before a "--"
  bool missingValue_ = false;
};

struct Command {
  const char* name;
  const char* usage;    // "apply FILE [--json]"
  const char* summary;  // one line
  const char* details;  // the rest of the --help text
  int (*run)(Arguments& arguments);
};

// Prints "bellmor: <message>" on standard error and returns `status`.
int fail(int status, const std::string& message);
// Reports a usage error for `command` on standard error and returns kUsage.
int usageError(const Command& command, const std::string& message);

// Checks what is left after the options were taken: no unknown option, no missing option value,
// and between `least` and `most` positional words. Returns kUsage after reporting, else kSuccess.
int checkRest(const Command& command, const Arguments& arguments, size_t least, size_t most);

// A subcommand's action word ("eeprom read", "cards add") and what runs it.
struct Action {
  const char* name;
  int (*run)(Arguments& arguments);
};
// Runs the action that the first argument names; a missing or unknown action, or an option given
// before it, is reported as a usage error of `command`.
int runAction(const Command& command, Arguments& arguments, const std::vector<Action>& actions);

// The message of a result index (the negated result code) from the shared table; a code outside
// the table is named by its number.
std::string resultMessage(int index);
// JSON fields "result", "name" and "message" of a result index.
void addResultJson(QJsonObject& object, int index);

// Strict whole-word number parsing for command-line values: an optional sign and decimal digits,
// nothing before or after them.
std::optional<long> parseInteger(const std::string& text);

// The subcommands, in the order the overview lists them.
const std::vector<Command>& commands();

}  // namespace bellmor::tool
