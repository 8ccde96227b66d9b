// The settings file loader on any file: it loads exactly 224 bytes or refuses the file, and what it
// loads saves back to the bytes it came from.
#include <QString>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "settings_file.h"

using namespace bellmor::config;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path file = fuzz::scratchFolder() / "input.BMR";
  fuzz::writeFile(file, fuzz::bytesOf(data, size));
  BoardSetting setting;
  const FileStatus status = loadSettingsFile(QString::fromStdString(file.string()), setting);
  if ((status == FileStatus::Ok) != (size >= kSettingsFileSize)) std::abort();
  if (status == FileStatus::Ok &&
      std::memcmp(encodeSettings(setting).data(), data, kSettingsFileSize) != 0) {
    std::abort();
  }
  return 0;
}
