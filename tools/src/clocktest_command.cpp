// clocktest: the board library's table of the clock synthesis over its whole range.
#include <QJsonObject>
#include <iostream>

#include "clock_test_file.h"
#include "output.h"
#include "subcommands.h"

namespace bellmor::tool {

int RunClockTest(Arguments& arguments) {
  const bool json = arguments.TakeFlag("--json");
  if (const int status = CheckRest(CommandNamed("clocktest"), arguments, 0, 0)) return status;
  std::string file;
  const int index = RunClockTestSweep(file);
  if (index != 0) {
    if (json) {
      QJsonObject result{{"file", QString::fromStdString(file)}};
      AddResultJson(result, index);
      PrintJson(result);
    }
    return Fail(kFailure, ClockTestFailure(index, file));
  }
  if (json)
    PrintJson({{"result", 0}, {"file", QString::fromStdString(file)}});
  else
    std::cout << "Clock test table written to " << file << "\n";
  return kSuccess;
}

}  // namespace bellmor::tool
