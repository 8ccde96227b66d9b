// apply: a settings file to its board, as the configuration program's Apply does it.
#include <QJsonArray>
#include <QJsonObject>
#include <bit>
#include <cstdint>
#include <iostream>

#include "apply.h"
#include "board_numbers.h"
#include "filter_clocks.h"
#include "form_rules.h"
#include "library_diagnostics.h"
#include "output.h"
#include "profile.h"
#include "setting_files.h"
#include "subcommands.h"

namespace bellmor::tool {
namespace {

// A channel on the clock of an earlier channel runs at the cut-off that clock gives it, which the
// range check and the profile then take in place of the file's.
void WarnOfDerivedCutOffs(const config::BoardSetting& asFiled,
                          const config::BoardSetting& derived) {
  for (int ch = 0; ch < config::kChannelCount; ++ch)
    if (std::bit_cast<uint32_t>(asFiled.m_fc[ch]) != std::bit_cast<uint32_t>(derived.m_fc[ch]))
      std::cerr << "bellmor: warning: channel " << ch
                << " follows the cut-off of the nearest earlier channel on its clock: "
                << Fixed(derived.m_fc[ch], 2) << " Hz (the file holds "
                << Fixed(asFiled.m_fc[ch], 2) << ")\n";
}

}  // namespace

int RunApply(Arguments& arguments) {
  const Command& command = CommandNamed("apply");
  const bool json = arguments.TakeFlag("--json");
  std::optional<int> board;
  if (const int status = TakeBoardNumber(command, arguments, board)) return status;
  if (const int status = CheckRest(command, arguments, 1, 1)) return status;
  config::BoardSetting setting;
  if (!LoadSettingOrReport(arguments.Rest()[0], setting)) return kFailure;
  if (board) setting.m_boardNumber = *board;
  const config::BoardSetting asFiled = setting;
  config::DeriveForApply(setting);
  WarnOfDerivedCutOffs(asFiled, setting);

  if (const auto range = config::OutOfRangeReport(setting)) {
    if (json) {
      QJsonArray channels;
      for (int ch : config::OutOfRangeChannels(setting)) channels.append(ch);
      PrintJson({{"result", QJsonValue::Null},
                 {"message", config::kFcOutOfRangeMessage},
                 {"outOfRangeChannels", channels}});
    }
    return Fail(kFailure, *range);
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
  if (index != 0) return Fail(kFailure, BoardResultMessage(index, setting.m_boardNumber));
  if (!json) std::cout << ResultMessage(index) << "\n";
  return kSuccess;
}

}  // namespace bellmor::tool
