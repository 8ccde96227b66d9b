// apply: a settings file to its board, as the configuration program's Apply does it.
#include <QJsonArray>
#include <QJsonObject>
#include <bit>
#include <cstdint>
#include <iostream>

#include "apply.h"
#include "board_numbers.h"
#include "clock_landing.h"
#include "form_model.h"
#include "library_diagnostics.h"
#include "number_text.h"
#include "output.h"
#include "profile.h"
#include "setting_apply.h"
#include "setting_files.h"
#include "setting_json.h"
#include "subcommands.h"

namespace bellmor::tool {
namespace {

// A channel on the clock of an earlier channel runs at the cut-off that clock gives it, which the
// range check and the profile then take in place of the file's.
void warnOfDerivedCutOffs(const config::BoardSetting& asFiled,
                          const config::BoardSetting& derived) {
  // The bits are compared, not the values, so a NaN carried over unchanged counts as no
  // difference, where != would report one. Cut-offs that differ only beyond the second decimal
  // still warn, with both numbers printed alike.
  for (int ch = 0; ch < config::kChannelCount; ++ch)
    if (std::bit_cast<uint32_t>(asFiled.m_fc[ch]) != std::bit_cast<uint32_t>(derived.m_fc[ch]))
      std::cerr << "bellmor: warning: channel " << ch
                << " follows the cut-off of the nearest earlier channel on its clock: "
                << fixed(derived.m_fc[ch], 2) << " Hz (the file holds "
                << fixed(asFiled.m_fc[ch], 2) << ")\n";
}

}  // namespace

// Options are taken before checkRest, which reports any option given but not taken as unknown;
// exactly one operand, the settings file, must then remain. Each helper has already reported its
// own failure, so a non-zero status is passed on as it is.
int runApply(Arguments& arguments) {
  const Command& command = commandNamed("apply");
  const bool json = arguments.takeFlag("--json");
  std::optional<int> board;
  if (const int status = takeBoardNumber(command, arguments, board)) return status;
  if (const int status = checkRest(command, arguments, 1, 1)) return status;
  config::BoardSetting setting;
  if (!loadSettingOrReport(arguments.rest()[0], setting)) return kFailure;
  // The --board number goes in before the form is derived, so everything after works from the
  // overridden setting; without the option the file's number stands.
  if (board) setting.m_boardNumber = *board;
  return applySettingAndReport(setting, json, std::cout);
}

// Derives the setting through the form, applies it if the cut-offs pass the range check, then
// reports. Result zero gives kSuccess; a refusal or any other result gives kFailure. Warnings do
// not change the status.
int applySettingAndReport(const config::BoardSetting& setting, bool json, std::ostream& resultOut) {
  const config::FormModel form = config::FormModel::derivedFrom(setting);
  const config::BoardSetting derived = form.setting(setting);
  warnOfDerivedCutOffs(setting, derived);

  std::string recordProblem;
  // The callback is what reaches the board. The diagnostics object lives only for that call;
  // recordProblem is captured by reference, so it is read only afterwards.
  const config::CheckedApply outcome = form.checkAndApply([&](bool* profileStored) {
    const DiagnosticsToStandardError diagnostics;
    return config::ApplyToBoard(derived, config::bellmorBoardCalls(), profileStored,
                                &recordProblem);
  });
  // With --json a refusal is told twice: as an object whose result is null, and as the line on
  // standard error that fail writes.
  if (outcome.refused()) {
    if (json) {
      QJsonArray channels, ranges;
      for (const config::OutOfRangeChannel& c : outcome.outOfRange) {
        channels.append(c.channel);
        ranges.append(QJsonObject{{"channel", c.channel},
                                  {"fc", config::jsonFloat(config::narrowToFloat(c.fc))},
                                  {"filterType", c.filterType},
                                  {"least", config::kMinFc},
                                  {"most", config::maxFc(c.filterType)}});
      }
      printJson({{"result", QJsonValue::Null},
                 {"message", config::kFcOutOfRangeMessage},
                 {"outOfRangeChannels", channels},
                 {"outOfRange", ranges}});
    }
    return fail(kFailure,
                *config::outOfRangeReport(outcome.outOfRange) + "; nothing was sent to the board");
  }

  const int index = outcome.resultIndex;
  // The board's result decides the exit status; a lost profile only costs the next 'new'.
  if (!outcome.profileStored)
    std::cerr << "bellmor: warning: could not store the setting in the profile "
              << config::profileProblem(true).value_or(config::profileLocation()) << "\n";
  if (!recordProblem.empty())
    std::cerr << "bellmor: warning: " << recordProblem
              << "; show reports the board's filter types as unknown\n";
  // The programmed clocks as this board's calibration lands them; the result stands.
  QJsonArray offRequest;
  // Clocks are compared only after result zero. Otherwise offRequest stays an empty array, so the
  // JSON object below keeps the same keys on success and failure.
  if (index == 0) {
    for (const config::ClockLanding& landing : config::clocksOffTheirRequestAsApplied(derived)) {
      std::cerr << "bellmor: warning: " << config::clockLandingText(landing) << "\n";
      offRequest.append(QJsonObject{{"clock", landing.clock + 1},
                                    {"requested", landing.requested},
                                    {"landed", landing.landed},
                                    {"errorPercent", landing.errorPercent}});
    }
  }
  // Printed before the result is tested, so a failure on the board still yields its JSON object,
  // followed by the error line and kFailure.
  if (json) {
    QJsonObject result;
    addResultJson(result, index);
    result["profileStored"] = outcome.profileStored;
    result["clocksOffTheirRequest"] = offRequest;
    QJsonArray clocks;
    for (float frequency : derived.m_clockFrequency) clocks.append(config::jsonFloat(frequency));
    result["clockFrequencies"] = clocks;
    printJson(result);
  }
  if (index != 0) return fail(kFailure, boardResultMessage(index, derived.m_boardNumber));
  if (!json) resultOut << resultMessage(index) << "\n";
  return kSuccess;
}

}  // namespace bellmor::tool
