/*
 * Prints a board setting as two text tables, channels and internal clocks, followed by the pacer
 * and band-pass lines. The values come from the setting as given, while a second copy, passed
 * through asApplied, supplies the "On apply" column and the pacer output. Small helpers turn
 * stored numbers into words and keep unexpected numbers visible.
 */
#include "setting_report.h"

#include <string>

#include "bellmor_common.h"
#include "output.h"
#include "setting_fields.h"
#include "setting_json.h"

namespace bellmor::tool {
namespace {

using config::BoardSetting;
using config::kChannelCount;
using config::kClockCount;

// The lookup's null result marks an index outside the list, so a damaged index 99 prints as "(no
// entry 99)" instead of building a string from null.
std::string listText(const char* (*lookup)(int), int index) {
  const char* text = lookup(index);
  return text ? text : "(no entry " + std::to_string(index) + ")";
}

// A flag other than 0 or 1 is printed as its number, so 2 shows as "2" and is not passed off as
// "yes".
std::string yesNo(int32_t flag) {
  return flag == 0 ? "no" : flag == 1 ? "yes" : std::to_string(flag);
}
std::string couplingText(int32_t flag) {
  return flag == 0 ? "DC" : flag == 1 ? "AC" : std::to_string(flag);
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
  const BoardSetting applied = config::asApplied(s);
  TextTable clocks({"Internal clock", "Frequency (Hz)", "On apply (Hz)"}, {false, true, true});
  for (int k = 0; k < kClockCount; ++k)
    clocks.addRow({bellmor_clock_source_text(k), fixed(s.m_clockFrequency[k], 1),
                   fixed(applied.m_clockFrequency[k], 1)});
  clocks.print(out);
  // Worked out from the applied copy, so it agrees with the "On apply" column and may differ from
  // what the file's own frequencies would give.
  const auto pacerHertz = config::pacerOutputHertz(applied);
  const std::string pacerOutput = pacerHertz ? fixed(*pacerHertz, 1) + " Hz" : "-";
  out << "\nPacer clock: source " << listText(config::pacerSourceText, s.m_pacerClockSource)
      << ", divider " << s.m_pacerClockDivider << ", output " << pacerOutput << "\n"
      << "Band-pass mode: " << (s.m_bandPassMode == 0 ? "off" : "on") << "\n";
}

}  // namespace bellmor::tool
