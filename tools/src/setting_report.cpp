#include "setting_report.h"

#include <QJsonArray>
#include <string>

#include "bellmor_common.h"
#include "filter_clocks.h"
#include "output.h"
#include "setting_fields.h"

namespace bellmor::tool {
namespace {

using config::BoardSetting;
using config::kChannelCount;
using config::kClockCount;

std::string listText(const char* (*lookup)(int), int index) {
  const char* text = lookup(index);
  return text ? text : "(no entry " + std::to_string(index) + ")";
}

QJsonObject listJson(const char* (*lookup)(int), int index) {
  QJsonObject object{{"index", index}};
  const char* text = lookup(index);
  object["text"] = text ? QJsonValue(QString::fromUtf8(text)) : QJsonValue(QJsonValue::Null);
  return object;
}

std::string yesNo(int32_t flag) {
  return flag == 0 ? "no" : flag == 1 ? "yes" : std::to_string(flag);
}
std::string couplingText(int32_t flag) {
  return flag == 0 ? "DC" : flag == 1 ? "AC" : std::to_string(flag);
}

// The setting with the clock frequencies that apply sends: worked out from the cut-offs.
BoardSetting asApplied(BoardSetting setting) {
  config::deriveClockFrequencies(setting);
  return setting;
}

// The pacer output as the configuration program shows it: the source clock's frequency divided
// by the divider, 0 for divider 0; false when the source names no internal clock. `applied` holds
// the clock frequencies that apply sends, so this is what the board's pacer will put out.
bool findPacerOutput(const BoardSetting& applied, double& hertz) {
  const int source = applied.m_pacerClockSource;
  if (source < 0 || source >= kClockCount) return false;
  const int divider = applied.m_pacerClockDivider;
  hertz = divider == 0 ? 0.0 : applied.m_clockFrequency[source] / static_cast<double>(divider);
  return true;
}

}  // namespace

void printSetting(const BoardSetting& s, std::ostream& out) {
  out << "Board " << s.m_boardNumber << "\n\n";
  TextTable channels(
      {"Channel", "Bypass", "Coupling", "Gain", "Filter type", "Clock source", "Fc (Hz)"},
      {true, false, false, true, false, false, true});
  for (int ch = 0; ch < kChannelCount; ++ch)
    channels.addRow({std::to_string(ch), yesNo(s.m_bypass[ch]), couplingText(s.m_acCouple[ch]),
                     listText(bellmor_gain_text, s.m_gain[ch]),
                     listText(bellmor_filter_type_text, s.m_filterType[ch]),
                     listText(bellmor_clock_source_text, s.m_clockSource[ch]),
                     fixed(s.m_fc[ch], 2)});
  channels.print(out);
  out << "\n";
  const BoardSetting applied = asApplied(s);
  TextTable clocks({"Internal clock", "Frequency (Hz)", "On apply (Hz)"}, {false, true, true});
  for (int k = 0; k < kClockCount; ++k)
    clocks.addRow({bellmor_clock_source_text(k), fixed(s.m_clockFrequency[k], 1),
                   fixed(applied.m_clockFrequency[k], 1)});
  clocks.print(out);
  double pacerHertz = 0;
  const std::string pacerOutput =
      findPacerOutput(applied, pacerHertz) ? fixed(pacerHertz, 1) + " Hz" : "-";
  out << "\nPacer clock: source " << listText(config::pacerSourceText, s.m_pacerClockSource)
      << ", divider " << s.m_pacerClockDivider << ", output " << pacerOutput << "\n"
      << "Band-pass mode: " << (s.m_bandPassMode == 0 ? "off" : "on") << "\n";
}

QJsonObject settingJson(const BoardSetting& s) {
  QJsonArray channels;
  for (int ch = 0; ch < kChannelCount; ++ch)
    channels.append(
        QJsonObject{{"channel", ch},
                    {"bypass", s.m_bypass[ch]},
                    {"acCouple", s.m_acCouple[ch]},
                    {"gain", listJson(bellmor_gain_text, s.m_gain[ch])},
                    {"filterType", listJson(bellmor_filter_type_text, s.m_filterType[ch])},
                    {"clockSource", listJson(bellmor_clock_source_text, s.m_clockSource[ch])},
                    {"fc", jsonFloat(s.m_fc[ch])}});
  const BoardSetting applied = asApplied(s);
  QJsonArray clocks, appliedClocks;
  for (float frequency : s.m_clockFrequency) clocks.append(jsonFloat(frequency));
  for (float frequency : applied.m_clockFrequency) appliedClocks.append(jsonFloat(frequency));
  QJsonObject pacer{{"source", listJson(config::pacerSourceText, s.m_pacerClockSource)},
                    {"divider", s.m_pacerClockDivider}};
  double pacerHertz = 0;
  pacer["output"] =
      findPacerOutput(applied, pacerHertz) ? QJsonValue(pacerHertz) : QJsonValue(QJsonValue::Null);
  return QJsonObject{{"boardNumber", s.m_boardNumber},
                     {"channels", channels},
                     {"clockFrequencies", clocks},
                     {"appliedClockFrequencies", appliedClocks},
                     {"pacer", pacer},
                     {"bandPassMode", s.m_bandPassMode}};
}

}  // namespace bellmor::tool
