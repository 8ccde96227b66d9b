/*
 * Runs the board library's clock test sweep and words its failure; the native path is worked out
 * before the sweep, so a failed sweep can still name its file.
 */
#include "clock_test_file.h"

#include "bellmor.h"
#include "command.h"
#include "platform/winpath.h"

namespace bellmor::tool {

int runClockTestSweep(std::string& file) {
  constexpr const char* kTestFile = "c:\\test\\fclocktest.txt";
  char native[4096];
  file = platform_native_path(kTestFile, native, sizeof native) != 0 ? native : "(no native path)";
  return -BELLMOR_TestClockFrequency();
}

std::string clockTestFailure(int index, const std::string& file) {
  return resultMessage(index) + ": could not create " + file +
         " (its folder must exist; BELLMOR_DRIVE_ROOT moves the drive root)";
}

}  // namespace bellmor::tool
