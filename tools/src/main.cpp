// bellmor: the command-line tool for the Bellmor board, for headless machines and scripts.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "apply_record.h"
#include "command.h"
#include "machine_places.h"

namespace bellmor::tool {
namespace {

void printOverview(std::ostream& out) {
  out << "usage: bellmor COMMAND [ARGUMENTS]\n\ncommands:\n";
  for (const Command& command : commands())
    out << "  " << command.usage << "\n      " << command.summary << "\n";
  out << "\nbellmor COMMAND --help describes a command. After \"--\" every word is an argument,\n"
         "not an option. Exit status: 0 on success, 1 when the operation failed, 2 for bad "
         "usage.\n";
}

void printHelp(const Command& command) {
  std::cout << "usage: bellmor " << command.usage << "\n\n" << command.summary << "\n";
  if (command.details[0] != '\0') std::cout << "\n" << command.details;
}

const Command* findCommand(const std::string& name) {
  for (const Command& command : commands())
    if (name == command.name) return &command;
  return nullptr;
}

int run(int argc, char** argv) {
  if (argc < 2) {
    printOverview(std::cerr);
    return kUsage;
  }
  const std::string first = argv[1];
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
  Arguments arguments(std::vector<std::string>(argv + 2, argv + argc));
  if (arguments.takeFlag("--help") || arguments.takeFlag("-h")) {
    printHelp(*command);
    return kSuccess;
  }
  return command->run(arguments);
}

}  // namespace
}  // namespace bellmor::tool

int main(int argc, char** argv) {
  bellmor::machine::installMachinePlaces();
  bellmor::config::setRecordingProgram("bellmor");
  return bellmor::tool::run(argc, argv);
}
