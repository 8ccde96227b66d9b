// new and print: settings files without a board.
#include <iostream>

#include "output.h"
#include "profile.h"
#include "setting_files.h"
#include "setting_report.h"
#include "subcommands.h"

namespace bellmor::tool {

int RunNew(Arguments& arguments) {
  const Command& command = CommandNamed("new");
  if (const int status = CheckRest(command, arguments, 1, 1)) return status;
  const std::string& path = arguments.Rest()[0];
  const config::BoardSetting setting = config::ReadProfile();
  if (!SaveSettingOrReport(path, setting)) return kFailure;
  std::cout << "Created " << path << " from the profile (board " << setting.m_boardNumber << ").\n";
  return kSuccess;
}

int RunPrint(Arguments& arguments) {
  const Command& command = CommandNamed("print");
  const bool json = arguments.TakeFlag("--json");
  if (const int status = CheckRest(command, arguments, 1, 1)) return status;
  config::BoardSetting setting;
  if (!LoadSettingOrReport(arguments.Rest()[0], setting)) return kFailure;
  if (json)
    PrintJson(SettingJson(setting));
  else
    PrintSetting(setting, std::cout);
  return kSuccess;
}

}  // namespace bellmor::tool
