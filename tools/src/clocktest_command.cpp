// clocktest: the board library's table of the clock synthesis over its whole range.
#include <QJsonObject>
#include <iostream>

#include "bellmor.h"
#include "output.h"
#include "platform/winpath.h"
#include "subcommands.h"

namespace bellmor::tool {

int RunClockTest(Arguments& arguments) {
  const bool json = arguments.TakeFlag("--json");
  if (const int status = CheckRest(CommandNamed("clocktest"), arguments, 0, 0)) return status;
  constexpr const char* kTestFile = "c:\\test\\fclocktest.txt";
  char native[4096];
  const bool mapped = platform_native_path(kTestFile, native, sizeof native) != 0;
  const std::string where = mapped ? native : "(no native path)";
  const int index = -BELLMOR_TestClockFrequency();
  if (index != 0) {
    if (json) {
      QJsonObject result{{"file", QString::fromStdString(where)}};
      AddResultJson(result, index);
      PrintJson(result);
    }
    return Fail(kFailure, ResultMessage(index) + ": could not create " + where +
                              " (its folder must exist; BELLMOR_DRIVE_ROOT moves the drive root)");
  }
  if (json)
    PrintJson({{"result", 0}, {"file", QString::fromStdString(where)}});
  else
    std::cout << "Clock test table written to " << where << "\n";
  return kSuccess;
}

}  // namespace bellmor::tool
