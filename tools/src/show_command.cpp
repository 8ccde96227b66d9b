// show: the simulated board as a frequency meter and a look at its control words would show it.
// The board knows only one bit of each pair's filter type; the exact type, and with it the
// cut-off that a clock gives, comes from the record of the last apply by this software, and only
// while the board still holds what that apply produced. Otherwise they are unknown, with why.
#include <QJsonArray>
#include <QJsonObject>
#include <array>
#include <cstdio>
#include <iostream>
#include <optional>

#include "apply_record.h"
#include "bellmor_common.h"
#include "board_numbers.h"
#include "machine_places.h"
#include "output.h"
#include "simulated_machine.h"
#include "subcommands.h"

namespace bellmor::tool {
namespace {

namespace sb = sim::bellmor;
namespace sf = sim::frontend;

// One channel's row in the report, joining its own analog view with the settings it shares with
// the other channel of its pair.
struct ChannelReport {
  sb::ChannelView view;
  // Values below kClocks index the measured clocks; anything from kClocks up is treated as an
  // external clock, whose frequency is not known here.
  unsigned clockSource = 0;
  bool filterTypeBit = false;
  config::KnownFilterType filterType;  // from the apply record
  double fc = -1;                      // -1 when no cut-off follows (external clock, unknown type)
};

// All that the text and JSON reports need, gathered once by measure() so that both outputs show
// the same values.
struct BoardReport {
  sim::PciLocation location;
  sb::ControlWords words;
  sb::AnalogView analog;
  ChannelReport channels[sb::kChannels];
  std::array<sf::ClockReading, sb::kClocks> clocks;
  double pacerHertz = 0;
  config::RecordCheck record;
};

// Copies the board's view into a report, checks it against the apply record, and derives each
// channel's filter type and cut-off from the two.
BoardReport measure(int boardNumber, const sf::BoardView& board) {
  BoardReport report;
  report.location = board.location;
  report.words = board.words;
  report.analog = board.analog;
  report.clocks = board.clocks;
  report.pacerHertz = board.pacerHertz;
  // Must precede the channel loop, which asks this result for every channel's filter type.
  report.record = config::checkApplyRecord(boardNumber, machine::boardState(board));
  for (unsigned ch = 0; ch < sb::kChannels; ++ch) {
    ChannelReport& c = report.channels[ch];
    // Two neighbouring channels share one pair: channels 0 and 1 read pair 0, channels 6 and 7
    // read pair 3. They therefore report the same clock source and filter bit.
    const sb::PairView& pair = report.analog.pairs[ch / 2];
    c.view = report.analog.channels[ch];
    c.clockSource = pair.clockSource;
    c.filterTypeBit = pair.filterTypeBit;
    c.filterType = config::knownFilterType(report.record, static_cast<int>(ch));
    const double ratio = bellmor_filter_clock_ratio(c.filterType.filterType);
    // The cut-off is the measured clock divided by the filter's ratio; a clock of 100000 Hz and a
    // ratio of 100 would give 1000 Hz. Without a positive ratio or an internal clock, fc keeps its
    // -1, and the bound on clockSource also protects the array index.
    if (ratio > 0 && c.clockSource < sb::kClocks) c.fc = report.clocks[c.clockSource].hertz / ratio;
  }
  return report;
}

std::string gain(double factor) {
  char text[32];
  // %g drops trailing zeros, so 10 prints as "10" and 0.5 as "0.5".
  std::snprintf(text, sizeof text, "%g", factor);
  return text;
}

unsigned divider(const sb::ClockPots& pots) {
  // divide100 is tested first and wins when both switches are set; with neither, the clock is
  // undivided and the result is 1.
  return pots.divide100 ? 100 : pots.divide10 ? 10 : 1;
}

// Where the filter types and cut-offs come from, or why they are unknown.
std::string recordLine(const config::RecordCheck& check) {
  // Left empty when there is no record; the branch for NoRecord below uses its own wording and
  // doesn't need this text.
  const std::string last = check.record
                               ? "the last apply by this software (" + check.record->program +
                                     " at " + check.record->time + ")"
                               : "";
  if (check.standing == config::RecordStanding::Matches)
    return "Filter types and cut-offs: from " + last + ", which the board still holds.";
  const std::string why = config::unknownReason(check.standing);
  const std::string record = check.standing == config::RecordStanding::NoRecord
                                 ? "no apply by this software is on record for it"
                                 : "what it holds cannot be checked against " + last;
  // Three endings are possible: the board has changed since the record, there is no record at all,
  // or the two can't be compared. Only Changed claims that the board no longer holds the last
  // apply.
  return "Filter types and cut-offs are unknown (" + why +
         "): the board holds only one filter bit per pair, and " +
         (check.standing == config::RecordStanding::Changed ? "it no longer holds " + last
                                                            : record) +
         ".";
}

void printReport(int boardNumber, const BoardReport& r) {
  std::cout << "Board " << boardNumber << " (simulated, PCI " << pciLocationText(r.location)
            << ")\n"
            << "Control words: gain " << hexText(r.words.gain, 8) << "  switch "
            << hexText(r.words.switches, 8) << "  filter/pacer " << hexText(r.words.filterPacer, 8)
            << "\n\n";
  TextTable channels({"Channel", "Path", "Coupling", "Gain", "Filter bit", "Filter type",
                      "Clock source", "Fc (Hz)"},
                     {true, false, false, true, true, false, false, true});
  for (unsigned ch = 0; ch < sb::kChannels; ++ch) {
    const ChannelReport& c = r.channels[ch];
    // Null when the type is not known, which the row below prints as "unknown"; the filter bit is
    // still shown since it comes from the board itself.
    const char* type = bellmor_filter_type_text(c.filterType.filterType);
    const std::string unknown = "unknown";
    // Separates the two reasons for a missing cut-off: an external clock prints "-", while an
    // internal clock with an unknown filter type prints "unknown".
    const bool external = c.clockSource >= sb::kClocks;
    channels.addRow({std::to_string(ch), c.view.filtered ? "filtered" : "bypassed",
                     c.view.acCoupled ? "AC" : "DC", gain(c.view.gain), c.filterTypeBit ? "1" : "0",
                     type ? type : unknown, bellmor_clock_source_text(c.clockSource),
                     c.fc >= 0  ? fixed(c.fc, 2)
                     : external ? "-"
                                : unknown});
  }
  channels.print(std::cout);
  std::cout << recordLine(r.record) << "\n";
  std::cout << "\n";
  TextTable clocks(
      {"Internal clock", "Test point", "Measured (Hz)", "R1", "R2", "R3", "Divider", "x200"},
      {false, false, true, true, true, true, true, false});
  // These are the frequencies measured on the simulated board, beside the pot positions and
  // switches that were set for them, not values read from a settings file.
  for (unsigned k = 0; k < sb::kClocks; ++k) {
    const sf::ClockReading& c = r.clocks[k];
    clocks.addRow({bellmor_clock_source_text(k), c.testPoint, fixed(c.hertz, 1),
                   std::to_string(c.pots.r1), std::to_string(c.pots.r2), std::to_string(c.pots.r3),
                   std::to_string(divider(c.pots)), c.pots.x200 ? "on" : "off"});
  }
  clocks.print(std::cout);
  std::cout << "\nPacer clock: source "
            << bellmor_clock_source_text(static_cast<int>(r.analog.pacer.source)) << ", divider "
            << r.analog.pacer.divider << ", output " << fixed(r.pacerHertz, 1)
            << " Hz\nBand-pass mode: " << (r.analog.bandPass ? "on" : "off") << "\n";
}

QJsonValue lastApplyJson(const config::RecordCheck& check) {
  // JSON null means no apply is on record. When there is one, boardHoldsIt is true only for a full
  // match, so a changed board and one that can't be checked both give false.
  if (!check.record) return QJsonValue::Null;
  return QJsonObject{{"program", QString::fromStdString(check.record->program)},
                     {"time", QString::fromStdString(check.record->time)},
                     {"boardHoldsIt", check.standing == config::RecordStanding::Matches}};
}

// Carries the same report as printReport, but with codes and indexes as numbers, and null where
// the table prints "-" or "unknown".
QJsonObject reportJson(int boardNumber, const BoardReport& r) {
  QJsonArray channels;
  for (unsigned ch = 0; ch < sb::kChannels; ++ch) {
    const ChannelReport& c = r.channels[ch];
    QJsonObject channel{
        {"channel", static_cast<int>(ch)},
        {"filtered", c.view.filtered},
        {"acCoupled", c.view.acCoupled},
        {"gainCode", static_cast<int>(c.view.gainCode)},
        {"gain", c.view.gain},
        {"filterTypeBit", c.filterTypeBit ? 1 : 0},
        {"filterType", c.filterType.unknownBecause ? QJsonValue(QJsonValue::Null)
                                                   : QJsonValue(c.filterType.filterType)},
        {"clockSource", static_cast<int>(c.clockSource)},
        {"fc", c.fc >= 0 ? QJsonValue(c.fc) : QJsonValue(QJsonValue::Null)}};
    // Each field that only the record could give says why it is unknown.
    if (c.filterType.unknownBecause) {
      QJsonObject unknown{{"filterType", c.filterType.unknownBecause}};
      // With an external clock, fc is null whatever the filter type is, so the missing record is
      // not given as its reason.
      if (c.clockSource < sb::kClocks) unknown["fc"] = c.filterType.unknownBecause;
      channel["unknown"] = unknown;
    }
    channels.append(channel);
  }
  QJsonArray clocks;
  // The entries carry no number of their own; a clock's position in this array is the index that a
  // channel's clockSource refers to.
  for (const sf::ClockReading& c : r.clocks)
    clocks.append(QJsonObject{{"testPoint", c.testPoint},
                              {"frequency", c.hertz},
                              {"r1", c.pots.r1},
                              {"r2", c.pots.r2},
                              {"r3", c.pots.r3},
                              {"divider", static_cast<int>(divider(c.pots))},
                              {"x200", c.pots.x200}});
  // "programmed" can be a constant because runShow answers for an unprogrammed board before it
  // gets here. The control words are widened to qint64 so that a word with its top bit set stays
  // positive.
  return QJsonObject{
      {"board", boardNumber},
      {"programmed", true},
      {"lastApply", lastApplyJson(r.record)},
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

// Reads the board's state first and builds a report only if the board has been programmed. A
// failed read returns its status with nothing written to standard output here.
int runShow(Arguments& arguments) {
  const Command& command = commandNamed("show");
  const bool json = arguments.takeFlag("--json");
  std::optional<int> board;
  if (const int status = takeBoardNumber(command, arguments, board)) return status;
  // The options are taken out before this check, which then accepts no remaining words; moving it
  // up would make it count "--json" and the board option as well.
  if (const int status = checkRest(command, arguments, 0, 0)) return status;
  // Board numbers start at 1, and the first board is shown when none is named.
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
    // An unprogrammed board is a valid answer, not a failure, so scripts must look at "programmed"
    // rather than at the exit status.
    return kSuccess;
  }
  const BoardReport report = measure(boardNumber, view);
  if (json)
    printJson(reportJson(boardNumber, report));
  else
    printReport(boardNumber, report);
  return kSuccess;
}

}  // namespace bellmor::tool
