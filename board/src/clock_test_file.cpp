// The clock synthesis table as a text file at the fixed test path, for checking the synthesis
// without a board. The file's folder must exist; it is not created. The file is created or
// truncated in place; a symbolic link there is followed only as the protected-symlink rule would
// (platform_fopen), as the folder may be one that every user writes to.
#include "bellmor.h"
#include "clock_sweep.h"
#include "platform/winpath.h"

namespace {
constexpr const char* kTestFilePath = "c:\\test\\fclocktest.txt";
}

int BELLMOR_TestClockFrequency(void) {
  std::FILE* out = platform_fopen(kTestFilePath, "w");
  if (out == nullptr) return ERROR_FILE_CREATION_ERROR_FCLOCKTEST;
  bellmor::writeClockSweep(out);
  std::fclose(out);
  return SUCCESSFUL;
}
