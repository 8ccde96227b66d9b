// The calibration history read from any file in its place.
#include <string>
#include <vector>

#include "calibration_history.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path file = fuzz::scratchFolder() / "calibration-history";
  fuzz::writeFile(file, fuzz::bytesOf(data, size));
  std::vector<bellmor::config::CalibrationEntry> entries;
  std::string reason;
  bellmor::config::readCalibrationHistory(file.string(), entries, &reason);
  return 0;
}
