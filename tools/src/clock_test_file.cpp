/*
 * Works out where the board library's clock test sweep puts its file, prepares that place and runs
 * the sweep. Both steps resolve the same fixed path through nativeTestFile, so a caller that wants
 * the folder made calls prepareClockTestFile before runClockTestSweep.
 */
#include "clock_test_file.h"

#include <unistd.h>

#include <filesystem>

#include "bellmor.h"
#include "command.h"
#include "platform/files.h"
#include "platform/user_folders.h"
#include "platform/winpath.h"

namespace bellmor::tool {
namespace {

constexpr const char* kTestFile = "c:\\test\\fclocktest.txt";

std::string nativeTestFile() {
  char native[4096];
  // A 0 from platform_native_path becomes an empty string, which both callers test for.
  return platform_native_path(kTestFile, native, sizeof native) != 0 ? native : "";
}

}  // namespace

int runClockTestSweep(std::string& file) {
  file = nativeTestFile();
  if (file.empty()) file = "(no native path)";
  // The library returns a negated result index, so the sign is turned to suit resultMessage.
  return -BELLMOR_TestClockFrequency();
}

bool prepareClockTestFile(std::string& file) {
  file = nativeTestFile();
  if (file.empty()) {
    fail(kFailure, std::string(kTestFile) + " has no native path (no drive root and no home folder)");
    return false;
  }
  std::string reason;
  const std::string folder = std::filesystem::path(file).parent_path().string();
  if (!platform::createFolders(folder, &reason)) {
    fail(kFailure, "cannot create the folder " + folder + ": " + reason);
    return false;
  }
  const int fd = platform::openFileForWriting(file, false, &reason);
  if (fd < 0) {
    fail(kFailure, "cannot write " + file + ": " + reason);
    return false;
  }
  close(fd);
  return true;
}

std::string clockTestFailure(int index, const std::string& file) {
  return resultMessage(index) + ": could not create " + file +
         " (its folder must exist; BELLMOR_DRIVE_ROOT moves the drive root)";
}

}  // namespace bellmor::tool
