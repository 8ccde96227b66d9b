// bellmor: the command-line tool for the Bellmor board, for headless machines and scripts.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "apply_record.h"
#include "bellmor_version.h"
#include "command.h"
#include "completion.h"
#include "machine_places.h"

namespace bellmor::tool {
namespace {

// The stream is the caller's choice: standard output when the overview was asked for, standard
// error when it follows a usage mistake.
void printOverview(std::ostream& out) {
  out << "usage: bellmor COMMAND [ARGUMENTS]\n\ncommands:\n";
  for (const Command& command : commands())
    out << "  " << command.usage << "\n      " << command.summary << "\n";
  out << "\nbellmor COMMAND --help describes a command; bellmor --version shows the version.\n"
         "Options take their value as \"--board 2\", \"--board=2\" or \"-b 2\". After \"--\" every\n"
         "word is an argument, not an option. Exit status: 0 on success, 1 when the operation\n"
         "failed, 2 for bad usage.\n";
}

// An option without a letter gets four spaces, the width of "-b, ", so that the long names line
// up.
std::string optionSpelling(const Option& option) {
  std::string text = option.letter != 0 ? std::string("-") + option.letter + ", " : "    ";
  text += std::string("--") + option.name;
  if (option.valueName != nullptr) text += std::string(" ") + option.valueName;
  return text;
}

void printHelp(const Command& command) {
  std::cout << "usage: bellmor " << command.usage << "\n\n" << command.summary << "\n";
  if (command.details[0] != '\0') std::cout << "\n" << command.details;
  // A copy, because --help is not in the command's own list: Arguments answers it through
  // helpAsked().
  std::vector<Option> options = command.options;
  options.push_back({"help", 'h', nullptr, "show this help"});
  size_t width = 0;
  for (const Option& option : options) width = std::max(width, optionSpelling(option).size());
  std::cout << "\noptions:\n";
  for (const Option& option : options) {
    const std::string spelling = optionSpelling(option);
    // The width is that of the longest spelling, so the subtraction cannot go below zero. The
    // longest gets two spaces before its help, one five characters shorter gets seven.
    std::cout << "  " << spelling << std::string(width - spelling.size() + 2, ' ') << option.help
              << "\n";
  }
}

const Command* findCommand(const std::string& name) {
  for (const Command& command : commands())
    if (name == command.name) return &command;
  return nullptr;
}

// Tries the special first words before the command names. Completion comes first and passes its
// words on unread, since a half-typed line may hold anything, "--help" included.
int run(int argc, char** argv) {
  if (argc < 2) {
    printOverview(std::cerr);
    return kUsage;
  }
  const std::string first = argv[1];
  if (first == "--complete") return printCompletions(std::vector<std::string>(argv + 2, argv + argc));
  if (first == "--version" && argc == 2) {
    std::cout << "bellmor " BELLMOR_VERSION "\n";
    return kSuccess;
  }
  // With two arguments the overview is printed and the function returns, so argv[2] exists when it
  // is read below.
  const bool askedForHelp = first == "--help" || first == "-h" || first == "help";
  if (askedForHelp && argc == 2) {
    printOverview(std::cout);
    return kSuccess;
  }
  // "bellmor help COMMAND" is "bellmor COMMAND --help".
  const std::string name = askedForHelp ? argv[2] : first;
  const Command* command = findCommand(name);
  if (command == nullptr) {
    std::cerr << "bellmor: unknown command '" << name << "'\n\n";
    printOverview(std::cerr);
    return kUsage;
  }
  if (askedForHelp) {
    printHelp(*command);
    return kSuccess;
  }
  Arguments arguments(*command, std::vector<std::string>(argv + 2, argv + argc));
  // Help is looked at before problems, so a line with a bad option and --help still shows the help
  // and succeeds.
  if (arguments.helpAsked()) {
    printHelp(*command);
    return kSuccess;
  }
  if (arguments.problem()) return usageError(*command, *arguments.problem());
  // A command with actions, such as eeprom with read and write, goes through runAction; one
  // without is run directly.
  return command->actions.empty() ? command->run(arguments) : runAction(*command, arguments);
}

}  // namespace
}  // namespace bellmor::tool

int main(int argc, char** argv) {
  // Both calls come before run(), so they are in force for whichever command is chosen.
  bellmor::machine::installMachinePlaces();
  bellmor::config::setRecordingProgram("bellmor");
  return bellmor::tool::run(argc, argv);
}
