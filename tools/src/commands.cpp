/*
 * Holds the table that describes the tool's subcommands: help texts, options, the function that
 * runs each and what a shell can offer for its operands. commands() builds the table on its first
 * call and hands out the same one afterwards; commandNamed looks up one entry by its exact name.
 * The handlers are only pointed to from here: the table decides which options a subcommand
 * declares, and the handler then takes the ones it uses. The completion reads the same entries, so
 * a changed option or action word shows up there without further work.
 */
#include <cstring>
#include <stdexcept>

#include "subcommands.h"

namespace bellmor::tool {

// Options are filled by position: long name, letter, value name, help, fileValue, choices. A
// letter of 0 leaves just the long form, as with --bus, and a nullptr value name makes a flag, as
// with --store. --prefix sets fileValue so that the completion offers files; --kind writes false
// there to reach choices, where cardKindNames is stored as a function and called when the values
// are wanted. Arguments looks options up by their long names, so renaming one here must go along
// with its handler. The order of the entries is also the order in which the completion prints the
// names.
const std::vector<Command>& commands() {
  // Entries are filled by position: name, usage, summary, details, options, run, actions,
  // operands. What is left out at the end takes its default, no actions and Operands::Files, so
  // print stops after runPrint and the completion offers it file names. An entry with another
  // operand kind must first write {} for the actions, as show does. A null run goes with a list of
  // actions, as in eeprom, where the first operand picks runEepromRead or runEepromWrite. The
  // texts are bare char pointers, so what they point to must live as long as the table, as string
  // literals do.
  static const std::vector<Command> commands = {
      {"new", "new FILE | new --json FILE [JSON]",
       "Create a settings file from the profile (the last applied setting) or from JSON.",
       "The file is 224 bytes; an existing file is replaced only once the new one is complete.\n"
       "A profile that names a board the machine lacks is warned about.\n"
       "With --json the setting is read from JSON as 'print --json' writes it, from the file\n"
       "JSON or, without it or for \"-\", from standard input; every field must be there.\n"
       "A profile that cannot be read is reported as a warning.\n",
       {{"json", 'j', nullptr, "read the setting as JSON from the file JSON or standard input"}},
       runNew},
      {"set", "set FILE NAME=VALUE...", "Edit fields of a settings file.",
       "Names are those of 'print --json': boardNumber, clockFrequencies.K (K 0..3),\n"
       "channels.N.bypass, channels.N.acCouple, channels.N.gain, channels.N.filterType,\n"
       "channels.N.clockSource, channels.N.fc (N 0..7), pacer.source, pacer.divider and\n"
       "bandPassMode; a \"*\" for N or K sets every channel or clock (channels.*.gain=10).\n"
       "Lists take an entry's text (any letter case), so gain=5 is the gain 5, or its position\n"
       "written #N (filterType=#6); a bare number that is no entry's text is refused. Flags\n"
       "take 1/0, yes/no, on/off, true/false; acCouple also AC/DC. Frequencies are decimal Hz\n"
       "with an optional SI prefix and unit (2000, 2k, 2 kHz, 2.5e3Hz), never hexadecimal.\n"
       "A refused value names the field's range, a cut-off also its filter type's. Then the\n"
       "configuration form's rules apply: a pair's filter type or clock source set on either\n"
       "channel is the even channel's for both, a channel on the clock of an earlier channel\n"
       "takes that channel's cut-off scaled by the filter types' clock ratios, and the\n"
       "internal clock frequencies follow from the cut-offs (the lowest channel on a clock\n"
       "decides). Every changed field is listed; a value the rules overrule and a cut-off\n"
       "outside its filter type's range are warned about.\n",
       {},
       runSet,
       {},
       Operands::Assignments},
      {"print", "print FILE [--json]", "Show a settings file: board, channels, clocks, pacer.",
       "List indexes are shown with their texts; an index that names no entry is marked.\n"
       "Beside the file's clock frequencies stand those that apply sends, worked out from the\n"
       "cut-offs (the lowest channel on a clock decides); the pacer output follows from them.\n",
       {kJsonOption},
       runPrint},
      {"apply", "apply FILE [--board N] [--json]", "Program the board with a settings file.",
       "A channel on the clock of an earlier channel takes the cut-off that the clock gives it\n"
       "(as the configuration form shows it; a warning names it), the internal clock\n"
       "frequencies are worked out from the cut-offs (the lowest channel on a clock decides),\n"
       "every cut-off is checked against its filter type's range, the setting is remembered\n"
       "in the profile and sent to the board named in the file, or to board N (counting from\n"
       "1) with --board, which is then remembered with it. Prints\n"
       "\"BOARD PROGRAMMED SUCCESSFULLY\" or the error. A profile that cannot be written is\n"
       "reported as a warning; the board is programmed all the same. The apply leaves a record\n"
       "for the board (setting, program, time, the words and pots it produced) that show uses.\n"
       "A clock that this board's calibration lands more than 1 % from its request is warned\n"
       "about; the result stands.\n",
       {{"board", 'b', "N", "program board N (from 1) in place of the file's board"}, kJsonOption},
       runApply},
      {"show", "show [--board N] [--json]",
       "Show what the simulated board does: channels, clocks at their test points, pacer, pots.",
       "N counts from 1 as in settings files (default 1). The clock frequencies are what a\n"
       "frequency meter at the test point would read. The board holds one bit of each pair's\n"
       "filter type; the full type, and the cut-off that follows from the clock, come from the\n"
       "record of the last apply by this software (the tool, the configuration program, the\n"
       "plug-in, the Python module) only while the board still holds the words and pots that\n"
       "apply produced. Otherwise they are unknown, and the reason is given: \"no record\" or\n"
       "\"changed since by another program\". A board that holds no setting since the machine\n"
       "started or its last reset (every open of the board resets it) says so instead.\n",
       {kBoardOption, kJsonOption},
       runShow,
       {},
       Operands::None},
      {"eeprom", "eeprom read [--board N] [--json] | eeprom write [--board N] V0 ... V15",
       "Read or write the sixteen clock calibration bytes of a board (default board 1).",
       "Four bytes per internal clock: R1 coarse, R1 fine, R2 coarse, R2 fine. A stored 255 is\n"
       "an erased byte and stands for 128 (coarse) or 0 (fine). Values are bytes 0..255. A\n"
       "write is kept in the calibration history first ('bellmor calibration history').\n",
       {kBoardOption, kJsonOption},
       nullptr,
       {{"read", runEepromRead}, {"write", runEepromWrite}},
       Operands::None},
      {"calibrate", "calibrate [--board N] [--clock K] [--store] [--json]",
       "Calibrate the internal clocks of a simulated board against its frequency meter.",
       "For each range (R1, R2) of each internal clock (or of clock K, 1..4), with the other\n"
       "wiper at 0 and no divider, the coarse value is moved until the clock is closest above\n"
       "400 kHz, then the fine value until it is closest to 400 kHz, as a technician does in\n"
       "the calibration dialog. Shows each range at the stored values (before) and at the new\n"
       "ones (after) with the error at 400 kHz. The sixteen calibration bytes are written to\n"
       "the board's EEPROM only with --store. Only a simulated board has a meter the tool can\n"
       "read; every step opens (and so resets) the board, so apply a setting afterwards.\n",
       {kBoardOption,
        {"clock", 'c', "K", "only internal clock K (1..4)"},
        {"store", 's', nullptr, "write the new calibration bytes to the EEPROM"},
        kJsonOption},
       runCalibrate,
       {},
       Operands::None},
      {"calibration",
       "calibration history [--board N] [--json] | calibration restore ID [--before] [--board N]",
       "List every write of the calibration bytes, or write an earlier entry's bytes back.",
       "Every write of the sixteen calibration bytes (eeprom write, calibrate --store, the\n"
       "calibration dialog's OK, the Python module, restore) first adds an entry to the\n"
       "machine's calibration history: board, time (UTC), program, the bytes before and after\n"
       "and the meter readings where known; its outcome follows once the write is over.\n"
       "history lists the entries (of board N only with --board). restore writes back the\n"
       "bytes that entry ID wrote (with --before: the bytes the board held before it), to the\n"
       "entry's board or to board N; the restore is an entry of its own. The history is kept\n"
       "with the simulated machine, or for a real card in ~/.local/state/bellmor.\n",
       {{"board", 'b', "N", "only board N's entries; restore: to board N (default the entry's)"},
        kJsonOption,
        {"before", 0, nullptr, "restore: the bytes the board held before the entry"}},
       nullptr,
       {{"history", runCalibrationHistory}, {"restore", runCalibrationRestore}},
       Operands::None},
      {"plot", "plot [--board N] [--prefix P]",
       "Draw the clock synthesis accuracy and the simulated board's measured clocks.",
       "P-synthesis.png and .svg: realised against requested clock frequency over the whole\n"
       "range, from the test sweep (as clocktest; plot makes its folder). P-clocks.png and .svg:\n"
       "each internal clock of simulated board N set from 5 Hz to 7 MHz and measured at its\n"
       "test point, with the board's calibration; measuring resets the board. The frequency\n"
       "axis is logarithmic, the error axis follows the data, the +/-1 % tolerance band is\n"
       "shaded. P defaults to \"bellmor\" in the working folder; another user's link at P in a\n"
       "shared sticky folder is not followed.\n",
       {kBoardOption, {"prefix", 'p', "P", "the files' path and name start (default bellmor)", true}},
       runPlot,
       {},
       Operands::None},
      {"clocktest", "clocktest [--json]",
       "Write the clock synthesis table to the test file and say where it went.",
       "The file is c:\\test\\fclocktest.txt under the drive root (BELLMOR_DRIVE_ROOT); its\n"
       "folder is not created.\n",
       {kJsonOption},
       runClockTest,
       {},
       Operands::None},
      {"selftest", "selftest [--board N] [--json]",
       "Check a board without changing its setting: card, I2C lines, pots, EEPROM, clocks.",
       "Each step passes or fails with the result code and a short reason; the exit status is 1\n"
       "when one fails. card: the card opens and gives the bridge's ids. i2c-lines: clock and\n"
       "data idle high, and data follows when driven (with the clock low, so no device sees a\n"
       "transfer). pots: the bus switch and each internal clock's AD5242 and AD5241 answer at\n"
       "their addresses (addressed only, nothing written). eeprom: the sixteen calibration bytes\n"
       "read. calibration: every coarse value lies within 64..192 and none is erased. clocks (a\n"
       "simulated board only): each clock measures within 3 % of what its pots give with the\n"
       "calibration. The board is not reset: control words, pots and EEPROM stay as they were.\n",
       {kBoardOption, kJsonOption},
       runSelfTest,
       {},
       Operands::None},
      {"cards",
       "cards list [--json] | cards add [--kind K] [--bus B] [--slot S] [--function F] | cards "
       "reset",
       "List, add or reset the cards of the simulated machine.",
       "add puts a card (default kind bellmor) at PCI location B:S.F; B and F default to 0,\n"
       "S to the next free slot after the cards already on that bus (numbered after them).\n"
       "reset leaves one fresh Bellmor card, its EEPROM holding the factory calibration. list\n"
       "numbers the Bellmor cards as boards in PCI order and shows their calibration bytes.\n"
       "The machine lives in $BELLMOR_SIM_STATE_DIR, else $XDG_STATE_HOME/bellmor-sim, else\n"
       "~/.local/state/bellmor-sim.\n",
       {kJsonOption,
        {"kind", 'k', "K", "add: the kind of card (default bellmor)", false, cardKindNames},
        {"bus", 0, "B", "add: the PCI bus (default 0)"},
        {"slot", 0, "S", "add: the PCI slot (default the next free one)"},
        {"function", 0, "F", "add: the PCI function (default 0)"}},
       nullptr,
       {{"list", runCardsList}, {"add", runCardsAdd}, {"reset", runCardsReset}},
       Operands::None},
  };
  // Inside this function the name means the static vector, which hides the function of the same
  // name. It must go out by reference: commandNamed and the completion's findCommand return the
  // address of an entry, which would dangle if each call gave them a temporary copy of the table.
  return commands;
}

// Walks the table in order; for "eeprom" it passes new, set, print, apply and show and returns the
// sixth entry. The reference points into the static table, so the caller can keep it and owns
// nothing. The name must not be null, because strcmp reads it. Where the completion's findCommand
// returns null for an unknown word, this throws, so it suits names fixed in the code rather than
// words a user typed, and such a name must change together with the table's.
const Command& commandNamed(const char* name) {
  // The names are C strings, so strcmp compares their characters where == would compare addresses.
  // The match is whole and minds letter case: "cal" finds nothing, and "calibration" passes over
  // calibrate to reach its own entry. Names must be unique, since the first match ends the search
  // and a second entry of that name would be out of reach.
  for (const Command& command : commands())
    if (std::strcmp(command.name, name) == 0) return command;
  // Reached only after the whole table has been passed without a match. A logic_error marks a
  // mistake in the program, a name that differs from the table's, and not bad input. The
  // std::string is needed because two char pointers cannot be added; the exception keeps its own
  // copy of the text.
  throw std::logic_error(std::string("no command named ") + name);
}

}  // namespace bellmor::tool
