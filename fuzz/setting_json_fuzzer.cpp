// The bellmor tool's reading of a setting from the JSON that "print --json" writes: a setting it
// reads goes through print's JSON and back byte for byte.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "setting_json.h"
#include "setting_report.h"
#include "settings_file.h"

using bellmor::config::BoardSetting;
using bellmor::config::encodeSettings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QJsonDocument document = QJsonDocument::fromJson(
      QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  if (!document.isObject()) return 0;
  BoardSetting setting;
  if (bellmor::tool::settingFromJson(document.object(), setting)) return 0;
  BoardSetting again;
  if (bellmor::tool::settingFromJson(bellmor::tool::settingJson(setting), again) ||
      encodeSettings(again) != encodeSettings(setting)) {
    std::abort();
  }
  return 0;
}
