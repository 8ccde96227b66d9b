// Reading a setting from the JSON that "bellmor print --json" writes (the tool's new --json, the
// Python module): a setting it reads goes through that JSON and back byte for byte.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "setting_json.h"
#include "settings_file.h"

using namespace bellmor::config;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QJsonDocument document = QJsonDocument::fromJson(
      QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  if (!document.isObject()) return 0;
  BoardSetting setting;
  if (settingFromJson(document.object(), setting)) return 0;
  BoardSetting again;
  if (settingFromJson(settingJson(setting), again) ||
      encodeSettings(again) != encodeSettings(setting)) {
    std::abort();
  }
  return 0;
}
