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
void warnOfDerivedCutOffs(const config::BoardSetting& asFiled,
                          const config::BoardSetting& derived) {
  for (int ch = 0; ch < config::kChannelCount; ++ch)
    if (std::bit_cast<uint32_t>(asFiled.m_fc[ch]) != std::bit_cast<uint32_t>(derived.m_fc[ch]))
      std::cerr << "bellmor: warning: channel " << ch
                << " follows the cut-off of the nearest earlier channel on its clock: "
                << fixed(derived.m_fc[ch], 2) << " Hz (the file holds "
                << fixed(asFiled.m_fc[ch], 2) << ")\n";
}

}  // namespace

int runApply(Arguments& arguments) {
  const Command& command = commandNamed("apply");
  const bool json = arguments.takeFlag("--json");
  std::optional<int> board;
  if (const int status = takeBoardNumber(command, arguments, board)) return status;
  if (const int status = checkRest(command, arguments, 1, 1)) return status;
  config::BoardSetting setting;
  if (!loadSettingOrReport(arguments.rest()[0], setting)) return kFailure;
  if (board) setting.m_boardNumber = *board;
  const config::BoardSetting asFiled = setting;
  config::deriveForApply(setting);
  warnOfDerivedCutOffs(asFiled, setting);

  if (const auto range = config::outOfRangeReport(setting)) {
    if (json) {
      QJsonArray channels, ranges;
      for (int ch : config::outOfRangeChannels(setting)) {
        channels.append(ch);
        ranges.append(QJsonObject{{"channel", ch},
                                  {"fc", jsonFloat(setting.m_fc[ch])},
                                  {"filterType", setting.m_filterType[ch]},
                                  {"least", config::kMinFc},
                                  {"most", config::maxFc(setting.m_filterType[ch])}});
      }
      printJson({{"result", QJsonValue::Null},
                 {"message", config::kFcOutOfRangeMessage},
                 {"outOfRangeChannels", channels},
                 {"outOfRange", ranges}});
    }
    return fail(kFailure, *range + "; nothing was sent to the board");
  }

  bool profileStored = false;
  const int index = [&] {
    const DiagnosticsToStandardError diagnostics;
    return config::ApplyToBoard(setting, config::bellmorBoardCalls(), &profileStored);
  }();
  // The board's result decides the exit status; a lost profile only costs the next 'new'.
  if (!profileStored)
    std::cerr << "bellmor: warning: could not store the setting in the profile "
              << config::profileLocation() << "\n";
  if (json) {
    QJsonObject result;
    addResultJson(result, index);
    result["profileStored"] = profileStored;
    QJsonArray clocks;
    for (float frequency : setting.m_clockFrequency) clocks.append(jsonFloat(frequency));
    result["clockFrequencies"] = clocks;
    printJson(result);
  }
  if (index != 0) return fail(kFailure, boardResultMessage(index, setting.m_boardNumber));
  if (!json) std::cout << resultMessage(index) << "\n";
  return kSuccess;
}

}  // namespace bellmor::tool
