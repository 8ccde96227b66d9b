// show: the simulated board as a frequency meter and a look at its control words would show it.
// The board knows only one bit of each pair's filter type; the exact type, and with it the
// cut-off that a clock gives, comes from the last applied setting (the profile) when that
// setting was for the board shown and its type agrees with the board's bit.
#include <QJsonArray>
#include <QJsonObject>
#include <array>
#include <cstdio>
#include <iostream>
#include <optional>

#include "bellmor_common.h"
#include "board_numbers.h"
#include "output.h"
#include "profile.h"
#include "simulated_machine.h"
#include "subcommands.h"

namespace bellmor::tool {
namespace {

namespace sb = sim::bellmor;
namespace sf = sim::frontend;

// Joins what the board itself shows for a channel with what only the profile can add. The two -1
// values stay unless measure can establish the type and the cut-off, and both outputs test for >=
// 0 before they use them.
struct ChannelReport {
  sb::ChannelView view;
  unsigned clockSource = 0;
  bool filterTypeBit = false;
  int filterType = -1;  // from the profile; -1 when unknown
  double fc = -1;       // -1 when no cut-off follows (external clock, unknown type)
};

// Filled once by measure and then read by either printReport or reportJson, so the text and the
// JSON rest on the same values.
struct BoardReport {
  sim::PciLocation location;
  sb::ControlWords words;
  sb::AnalogView analog;
  ChannelReport channels[sb::kChannels];
  std::array<sf::ClockReading, sb::kClocks> clocks;
  double pacerHertz = 0;
};

// The filter types of the last applied setting, when it went to this board; none otherwise.
std::optional<config::BoardSetting> lastAppliedTo(int boardNumber) {
  // The profile holds one setting, so an apply to board 2 replaces what was remembered for board
  // 1, and a later show of board 1 gets nothing from here.
  const config::BoardSetting lastApplied = config::readProfile();
  if (lastApplied.m_boardNumber != boardNumber) return std::nullopt;
  return lastApplied;
}

// Copies the board view and then resolves each channel: the pair gives clock source and filter
// bit, the remembered setting proposes a type, and the measured clock divided by that type's ratio
// gives the cut-off. With type 5, ratio 50 and a clock measured at 200000 Hz, fc becomes 4000 Hz.
BoardReport measure(const sf::BoardView& board,
                    const std::optional<config::BoardSetting>& lastApplied) {
  BoardReport report;
  report.location = board.location;
  report.words = board.words;
  report.analog = board.analog;
  report.clocks = board.clocks;
  report.pacerHertz = board.pacerHertz;
  for (unsigned ch = 0; ch < sb::kChannels; ++ch) {
    ChannelReport& c = report.channels[ch];
    // Two neighbouring channels share one pair, so channels 4 and 5 both read pair 2 and always
    // report the same clock source and filter bit.
    const sb::PairView& pair = report.analog.pairs[ch / 2];
    c.view = report.analog.channels[ch];
    c.clockSource = pair.clockSource;
    c.filterTypeBit = pair.filterTypeBit;
    // Comes after the fields that the board alone can supply; without a remembered setting those
    // are still reported, and type and cut-off stay at -1.
    if (!lastApplied) continue;
    const int remembered = lastApplied->m_filterType[ch];
    const double ratio = bellmor_filter_clock_ratio(remembered);
    // The board's bit is compared with the lowest bit of the type number, so type 5 needs a set
    // bit and type 6 a clear one; on a mismatch the type stays unknown. Demanding a positive ratio
    // also keeps the division below away from zero.
    if (ratio > 0 && ((remembered & 1) != 0) == pair.filterTypeBit) c.filterType = remembered;
    // Sources from kClocks upward have no entry in the clock readings, so this test guards the
    // index as well. The measured frequency is used, so fc tells what the board delivers and not
    // what was requested.
    if (c.filterType >= 0 && c.clockSource < sb::kClocks)
      c.fc = report.clocks[c.clockSource].hertz / ratio;
  }
  return report;
}

// Eight digits with leading zeros keep the words aligned with their bit positions: 0x700 prints as
// 0x00000700. That is ten characters and the terminator, which fit the buffer.
std::string hex(uint32_t word) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", word);
  return text;
}

// %g drops needless zeros, so a factor of 10 prints as "10" and one half as "0.5".
std::string gain(double factor) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", factor);
  return text;
}

// divide100 is asked first, so it decides when both flags are set; with neither set the clock is
// not divided and the result is 1.
unsigned divider(const sb::ClockPots& pots) {
  return pots.divide100 ? 100 : pots.divide10 ? 10 : 1;
}

void printReport(int boardNumber, const BoardReport& r) {
  std::cout << "Board " << boardNumber << " (simulated, PCI " << pciLocationText(r.location)
            << ")\n"
            << "Control words: gain " << hex(r.words.gain) << "  switch " << hex(r.words.switches)
            << "  filter/pacer " << hex(r.words.filterPacer) << "\n\n";
  TextTable channels({"Channel", "Path", "Coupling", "Gain", "Filter bit",
                      "Filter type (last applied)", "Clock source", "Fc (Hz)"},
                     {true, false, false, true, true, false, false, true});
  for (unsigned ch = 0; ch < sb::kChannels; ++ch) {
    const ChannelReport& c = r.channels[ch];
    // The type text is looked up only for a type that measure accepted, so the -1 marker never
    // reaches the lookup.
    const char* type = c.filterType >= 0 ? bellmor_filter_type_text(c.filterType) : "?";
    channels.addRow({std::to_string(ch), c.view.filtered ? "filtered" : "bypassed",
                     c.view.acCoupled ? "AC" : "DC", gain(c.view.gain), c.filterTypeBit ? "1" : "0",
                     type, bellmor_clock_source_text(c.clockSource),
                     c.fc >= 0 ? fixed(c.fc, 2) : "-"});
  }
  channels.print(std::cout);
  std::cout << "\n";
  TextTable clocks(
      {"Internal clock", "Test point", "Measured (Hz)", "R1", "R2", "R3", "Divider", "x200"},
      {false, false, true, true, true, true, true, false});
  for (unsigned k = 0; k < sb::kClocks; ++k) {
    const sf::ClockReading& c = r.clocks[k];
    clocks.addRow({"Internal Clock " + std::to_string(k + 1), c.testPoint, fixed(c.hertz, 1),
                   std::to_string(c.pots.r1), std::to_string(c.pots.r2), std::to_string(c.pots.r3),
                   std::to_string(divider(c.pots)), c.pots.x200 ? "on" : "off"});
  }
  clocks.print(std::cout);
  std::cout << "\nPacer clock: source "
            << bellmor_clock_source_text(static_cast<int>(r.analog.pacer.source)) << ", divider "
            << r.analog.pacer.divider << ", output " << fixed(r.pacerHertz, 1)
            << " Hz\nBand-pass mode: " << (r.analog.bandPass ? "on" : "off") << "\n";
}

// Unknown type and cut-off go out as null and not as -1, so a program cannot take the marker for a
// value. Unlike the text table, this form also carries the raw gain code.
QJsonObject reportJson(int boardNumber, const BoardReport& r) {
  QJsonArray channels;
  for (unsigned ch = 0; ch < sb::kChannels; ++ch) {
    const ChannelReport& c = r.channels[ch];
    channels.append(QJsonObject{
        {"channel", static_cast<int>(ch)},
        {"filtered", c.view.filtered},
        {"acCoupled", c.view.acCoupled},
        {"gainCode", static_cast<int>(c.view.gainCode)},
        {"gain", c.view.gain},
        {"filterTypeBit", c.filterTypeBit ? 1 : 0},
        {"filterType", c.filterType >= 0 ? QJsonValue(c.filterType) : QJsonValue(QJsonValue::Null)},
        {"clockSource", static_cast<int>(c.clockSource)},
        {"fc", c.fc >= 0 ? QJsonValue(c.fc) : QJsonValue(QJsonValue::Null)}});
  }
  QJsonArray clocks;
  for (const sf::ClockReading& c : r.clocks)
    clocks.append(QJsonObject{{"testPoint", c.testPoint},
                              {"frequency", c.hertz},
                              {"r1", c.pots.r1},
                              {"r2", c.pots.r2},
                              {"r3", c.pots.r3},
                              {"divider", static_cast<int>(divider(c.pots))},
                              {"x200", c.pots.x200}});
  // The control words are unsigned 32-bit numbers. Widening them to qint64 keeps a word with its
  // top bit set positive: 0x80000000 goes out as 2147483648, where an int would turn negative.
  return QJsonObject{
      {"board", boardNumber},
      {"programmed", true},
      {"controlWords", QJsonObject{{"gain", static_cast<qint64>(r.words.gain)},
                                   {"switch", static_cast<qint64>(r.words.switches)},
                                   {"filterPacer", static_cast<qint64>(r.words.filterPacer)}}},
      {"channels", channels},
      {"clocks", clocks},
      {"pacer", QJsonObject{{"source", static_cast<int>(r.analog.pacer.source)},
                            {"divider", static_cast<int>(r.analog.pacer.divider)},
                            {"output", r.pacerHertz}}},
      {"bandPassMode", r.analog.bandPass}};
}

}  // namespace

// Takes the options, reads the board, and measures only when the board is programmed. Each helper
// returns a non-zero status on failure, which ends the command at once with that exit code.
int runShow(Arguments& arguments) {
  const Command& command = commandNamed("show");
  const bool json = arguments.takeFlag("--json");
  std::optional<int> board;
  if (const int status = takeBoardNumber(command, arguments, board)) return status;
  // Must follow the two option steps above: they take their words out of the arguments, so
  // whatever is left here is unexpected, and the limits 0 and 0 allow none.
  if (const int status = checkRest(command, arguments, 0, 0)) return status;
  const int boardNumber = board.value_or(1);
  sf::BoardView view;
  if (const int status = readSimulatedBoard(boardNumber, view)) return status;
  if (!view.programmed) {
    // Its words are those of a reset board: showing them as a setting would invent one.
    if (json)
      printJson({{"board", boardNumber}, {"programmed", false}});
    else
      std::cout << "Board " << boardNumber << " (simulated, PCI " << pciLocationText(view.location)
                << ") holds no setting: it has not been programmed since the machine started\n"
                   "or since its last reset (every open of the board resets it). 'bellmor apply "
                   "FILE' programs it.\n";
    // A board without a setting is a valid answer and not a failure, so the exit code is that of
    // success; programs tell the cases apart by "programmed".
    return kSuccess;
  }
  const BoardReport report = measure(view, lastAppliedTo(boardNumber));
  if (json)
    printJson(reportJson(boardNumber, report));
  else
    printReport(boardNumber, report);
  return kSuccess;
}

}  // namespace bellmor::tool
