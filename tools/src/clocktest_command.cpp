// clocktest: the board library's table of the clock synthesis over its whole range.
#include <QJsonObject>
#include <iostream>

#include "clock_test_file.h"
#include "output.h"
#include "subcommands.h"

namespace bellmor::tool {

int runClockTest(Arguments& arguments) {
  const bool json = arguments.takeFlag("--json");
  if (const int status = checkRest(commandNamed("clocktest"), arguments, 0, 0)) return status;
  std::string file;
  // The file name is set even when the sweep fails, so both kinds of report below can name it.
  const int index = runClockTestSweep(file);
  if (index != 0) {
    // With --json a failure is reported twice: as an object on standard output for scripts, and as
    // the usual message on standard error with the failure status.
    if (json) {
      QJsonObject result{{"file", QString::fromStdString(file)}};
      addResultJson(result, index);
      printJson(result);
    }
    return fail(kFailure, clockTestFailure(index, file));
  }
  if (json)
    printJson({{"result", 0}, {"file", QString::fromStdString(file)}});
  else
    std::cout << "Clock test table written to " << file << "\n";
  return kSuccess;
}

}  // namespace bellmor::tool
