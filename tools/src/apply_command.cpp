// apply: a settings file to its board, as the configuration program's Apply does it.
#include <QJsonArray>
#include <QJsonObject>
#include <iostream>

#include "apply.h"
#include "filter_clocks.h"
#include "library_diagnostics.h"
#include "output.h"
#include "profile.h"
#include "setting_files.h"
#include "subcommands.h"

namespace bellmor::tool {
namespace {

constexpr const char* kOutOfRangeMessage = "ERROR: Fc out of range on at least one channel.";

QJsonArray OutOfRangeChannels(const config::BoardSetting& setting) {
  QJsonArray channels;
  for (int ch = 0; ch < config::kChannelCount; ++ch)
    if (config::IsFcOutOfRange(setting.m_filterType[ch], setting.m_fc[ch])) channels.append(ch);
  return channels;
}

}  // namespace

int RunApply(Arguments& arguments) {
  const Command& command = CommandNamed("apply");
  const bool json = arguments.TakeFlag("--json");
  if (const int status = CheckRest(command, arguments, 1, 1)) return status;
  config::BoardSetting setting;
  if (!LoadSettingOrReport(arguments.Rest()[0], setting)) return kFailure;
  config::DeriveClockFrequencies(setting);

  if (config::AnyFcOutOfRange(setting)) {
    const QJsonArray channels = OutOfRangeChannels(setting);
    if (json)
      PrintJson({{"result", QJsonValue::Null},
                 {"message", kOutOfRangeMessage},
                 {"outOfRangeChannels", channels}});
    std::string list;
    for (const auto& ch : channels) list += (list.empty() ? "" : ", ") + std::to_string(ch.toInt());
    const char* noun = channels.size() == 1 ? " (channel " : " (channels ";
    return Fail(kFailure, std::string(kOutOfRangeMessage) + noun + list + ")");
  }

  bool profileStored = false;
  const int index = [&] {
    const DiagnosticsToStandardError diagnostics;
    return config::ApplyToBoard(setting, config::BellmorBoardCalls(), &profileStored);
  }();
  // The board's result decides the exit status; a lost profile only costs the next 'new'.
  if (!profileStored)
    std::cerr << "bellmor: warning: could not store the setting in the profile "
              << config::ProfileLocation() << "\n";
  if (json) {
    QJsonObject result;
    AddResultJson(result, index);
    result["profileStored"] = profileStored;
    QJsonArray clocks;
    for (float frequency : setting.m_clockFrequency) clocks.append(JsonFloat(frequency));
    result["clockFrequencies"] = clocks;
    PrintJson(result);
  }
  if (index != 0) return Fail(kFailure, ResultMessage(index));
  if (!json) std::cout << ResultMessage(index) << "\n";
  return kSuccess;
}

}  // namespace bellmor::tool
