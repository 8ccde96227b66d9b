// The bellmor tool's reading of a setting from the JSON that "print --json" writes.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "fuzz_support.h"
#include "setting_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QJsonDocument document = QJsonDocument::fromJson(
      QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  if (!document.isObject()) return 0;
  bellmor::config::BoardSetting setting;
  bellmor::tool::settingFromJson(document.object(), setting);
  return 0;
}
