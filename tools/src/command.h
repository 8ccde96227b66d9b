// What every subcommand of the bellmor tool shares: its arguments, how it reports, and the exit
// statuses it returns.
#pragma once

#include <QJsonObject>
#include <optional>
#include <string>
#include <vector>

namespace bellmor::tool {

enum ExitStatus { kSuccess = 0, kFailure = 1, kUsage = 2 };

// An option of a subcommand: "--board N", also "--board=N", "-b N" and "-bN" when it has a
// one-letter form; a flag ("--json", "-j") takes no value.
struct Option {
  const char* name;       // the long name without its dashes: "board"
  char letter;            // the one-letter form, or 0
  const char* valueName;  // "N"; nullptr for a flag
  const char* help;       // one line for --help
  // What the bash completion offers for the value: file names, or the words `choices` gives.
  bool fileValue = false;
  std::vector<std::string> (*choices)() = nullptr;
};

// The options that many subcommands share.
inline const Option kBoardOption{"board", 'b', "N", "the board, counting from 1 (default 1)"};
inline const Option kJsonOption{"json", 'j', nullptr, "write JSON for scripts"};

struct Command;

// The words after the subcommand's name, parsed with the options the subcommand declares
// (QCommandLineParser). Options may stand anywhere among the other words; after a "--" every word
// is an operand, so a file whose name starts with "-" can be given. A subcommand takes the
// options it uses; one that was given and not taken is reported by checkRest.
class Arguments {
 public:
  Arguments(const Command& command, const std::vector<std::string>& words);

  // Why the words do not parse (an unknown option, an option without its value); none if they do.
  const std::optional<std::string>& problem() const { return problem_; }
  bool helpAsked() const { return help_; }
  // True when the word before any operand was an option: an action word ("eeprom read") must
  // come first.
  bool startsWithOption() const { return startsWithOption_; }

  // True when the flag ("--json") was given; a flag given twice counts once.
  bool takeFlag(const std::string& name);
  // The value of the option ("--board"); the last one when it was given twice.
  std::optional<std::string> takeOption(const std::string& name);
  // The operands.
  const std::vector<std::string>& rest() const { return operands_; }
  // An option that was given but that the subcommand did not take.
  std::optional<std::string> untakenOption() const;

 private:
  struct Given {
    std::string name;
    bool taken = false;
    std::vector<std::string> values;
  };
  Given* find(const std::string& spelledName);

  std::vector<Given> given_;
  std::vector<std::string> operands_;
  std::optional<std::string> problem_;
  bool help_ = false;
  bool startsWithOption_ = false;
};

// A subcommand's action word ("eeprom read", "cards add") and what runs it.
struct Action {
  const char* name;
  int (*run)(Arguments& arguments);
};

// What a subcommand's operands are, for the bash completion.
enum class Operands {
  Files,        // file names
  None,         // none, or nothing a shell can offer
  Assignments,  // a settings file, then NAME=VALUE words (set)
};

struct Command {
  const char* name;
  const char* usage;    // "apply FILE [--json]"
  const char* summary;  // one line
  const char* details;  // the rest of the --help text
  std::vector<Option> options;  // besides --help, which every subcommand takes
  // What runs the subcommand; null for one with action words, whose first operand names the
  // action that runs (and is the action's first operand in turn).
  int (*run)(Arguments& arguments);
  std::vector<Action> actions = {};
  Operands operands = Operands::Files;
};

// Prints "bellmor: <message>" on standard error and returns `status`.
int fail(int status, const std::string& message);
// Reports a usage error for `command` on standard error and returns kUsage.
int usageError(const Command& command, const std::string& message);

// Checks what is left after the options were taken: no option that does not apply, and between
// `least` and `most` operands. Returns kUsage after reporting, else kSuccess.
int checkRest(const Command& command, const Arguments& arguments, size_t least, size_t most);

// Runs the action of `command` that the first operand names; a missing or unknown action, or an
// option given before it, is reported as a usage error.
int runAction(const Command& command, Arguments& arguments);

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
