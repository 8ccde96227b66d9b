/*
 * Converts a CardState to lines of text and back. After a fixed header, each line is a record name
 * followed by its values. The formatter writes the records in one order, but the parser takes them
 * in any order and lets a repeated record replace the earlier one. Doubles are written so that
 * they read back unchanged, which lets BellmorCard::holdsState compare a parsed text with the live
 * state.
 */
#include "card_state.h"

#include <charconv>
#include <string_view>

#include "text_fields.h"

namespace sim::bellmor {
namespace {

// The parser accepts exactly this line, so changing it makes state files already written
// unreadable.
constexpr const char* kHeader = "bellmor-card 1";
constexpr char kHexDigits[] = "0123456789abcdef";
// Room for the whole text (about 1.3 kB), so that formatting it allocates once.
constexpr size_t kTextSize = 1536;

void appendNumber(std::string& out, unsigned long long value) {
  // Room for the 20 digits of the largest 64-bit value. to_chars writes no terminating null, so
  // the text ends at the pointer it returns.
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// As printf's "%.17g": enough digits to read back the same double.
void appendDouble(std::string& out, double value) {
  char text[40];
  out.append(text,
             std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17).ptr);
}

void appendPot(std::string& out, const char* name, unsigned clock, const PotState& pot) {
  out += name;
  // The conversions to unsigned give the list one type. Clock 1 with wipers 128 and 64, the first
  // output on and the second off, becomes "ad5242 1 128 64 1 0".
  for (const unsigned field : {clock, unsigned(pot.wipers[0]), unsigned(pot.wipers[1]),
                               unsigned(pot.output1), unsigned(pot.output2)}) {
    out += ' ';
    appendNumber(out, field);
  }
  out += '\n';
}

bool readByte(LineFields& in, uint8_t& byte) {
  uint32_t value = 0;
  // Checked before narrowing: 256 is refused instead of turning into 0.
  if (!in.number(value) || value > 0xFF) return false;
  byte = static_cast<uint8_t>(value);
  return true;
}

bool readFlag(LineFields& in, bool& flag) {
  uint32_t value = 0;
  if (!in.number(value) || value > 1) return false;
  flag = value != 0;
  return true;
}

bool readPot(LineFields& in, PotState& pot) {
  return readByte(in, pot.wipers[0]) && readByte(in, pot.wipers[1]) && readFlag(in, pot.output1) &&
         readFlag(in, pot.output2);
}

bool readTolerance(LineFields& in, PotTolerance& pot) {
  // An end-to-end resistance of zero is refused, a wiper resistance of zero is allowed. A NaN
  // would fail these comparisons too.
  return in.number(pot.endToEndOhms) && in.number(pot.wiperOhms) && pot.endToEndOhms > 0 &&
         pot.wiperOhms >= 0;
}

// Accepts capitals as well, though the formatter writes small letters; -1 cannot be mistaken for a
// digit's value.
int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool readEeprom(LineFields& in, std::array<uint8_t, CalibrationEeprom::kSize>& bytes) {
  std::string_view hex;
  // Exactly two digits per byte are required, so a truncated or overlong dump is refused before
  // any byte is stored.
  if (!in.word(hex) || hex.size() != 2 * bytes.size()) return false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int high = hexDigitValue(hex[2 * i]);
    const int low = hexDigitValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    // For example "3a" gives 3 << 4 | 10, which is 58.
    bytes[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

}  // namespace

std::string formatCardState(const CardState& state) {
  std::string out;
  out.reserve(kTextSize);
  out += kHeader;
  out += '\n';
  for (unsigned k = 0; k < kClocks; ++k) {
    const ClockTolerances& t = state.tolerances[k];
    out += "tolerance ";
    appendNumber(out, k);
    for (const PotTolerance* pot : {&t.r1, &t.r2, &t.r3}) {
      out += ' ';
      appendDouble(out, pot->endToEndOhms);
      out += ' ';
      appendDouble(out, pot->wiperOhms);
    }
    out += '\n';
  }
  out += "eeprom ";
  for (uint8_t byte : state.eeprom) {
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
  }
  out += '\n';
  for (unsigned k = 0; k < kClocks; ++k) appendPot(out, "ad5242", k, state.ad5242[k]);
  // These lines have the same five fields as the ad5242 ones, because both come from a PotState.
  for (unsigned k = 0; k < kClocks; ++k) appendPot(out, "ad5241", k, state.ad5241[k]);
  out += "switch ";
  appendNumber(out, state.switchControl);
  out += "\nwords ";
  appendNumber(out, state.words.gain);
  out += ' ';
  appendNumber(out, state.words.switches);
  out += ' ';
  appendNumber(out, state.words.filterPacer);
  out += "\nprogrammed ";
  out += state.programmed ? '1' : '0';
  out += '\n';
  return out;
}

std::optional<CardState> parseCardState(const std::string& text) {
  std::string_view rest = text;
  std::string_view line;
  if (!takeLine(rest, line) || line != kHeader) return std::nullopt;

  CardState state;
  // Every record must be present, the per-clock ones once for each clock.
  unsigned tolerances = 0, ad5242 = 0, ad5241 = 0;
  bool eeprom = false, busSwitch = false, words = false;
  // Stays empty when the record is absent, which is different from a recorded 0.
  std::optional<bool> programmed;
  while (takeLine(rest, line)) {
    if (line.empty()) continue;
    LineFields fields(line);
    std::string_view name;
    fields.word(name);
    uint32_t clock = 0;
    // Stays false when no branch below matches, so an unknown name or a clock number out of range
    // refuses the whole text.
    bool ok = false;
    if (name == "tolerance" && fields.number(clock) && clock < kClocks) {
      ClockTolerances& t = state.tolerances[clock];
      ok =
          readTolerance(fields, t.r1) && readTolerance(fields, t.r2) && readTolerance(fields, t.r3);
      // Marks the clock as seen, even if its values were bad; the check after the branches refuses
      // the text in that case.
      tolerances |= 1u << clock;
    } else if (name == "ad5242" && fields.number(clock) && clock < kClocks) {
      ok = readPot(fields, state.ad5242[clock]);
      ad5242 |= 1u << clock;
    } else if (name == "ad5241" && fields.number(clock) && clock < kClocks) {
      ok = readPot(fields, state.ad5241[clock]);
      ad5241 |= 1u << clock;
    } else if (name == "eeprom") {
      ok = readEeprom(fields, state.eeprom);
      eeprom = true;
    } else if (name == "switch") {
      ok = readByte(fields, state.switchControl);
      busSwitch = true;
    } else if (name == "words") {
      ok = fields.number(state.words.gain) && fields.number(state.words.switches) &&
           fields.number(state.words.filterPacer);
      words = true;
    } else if (name == "programmed") {
      bool flag = false;
      ok = readFlag(fields, flag);
      programmed = flag;
    }
    // Extra fields after a valid record are refused as well.
    if (!ok || !fields.atEnd()) return std::nullopt;
  }
  // One bit per clock: three clocks would give (1 << 3) - 1 = 7. A repeated clock sets the same
  // bit again, so it cannot stand in for a missing one.
  constexpr unsigned kAllClocks = (1u << kClocks) - 1;
  if (tolerances != kAllClocks || ad5242 != kAllClocks || ad5241 != kAllClocks || !eeprom ||
      !busSwitch || !words) {
    return std::nullopt;
  }
  // The programmed record alone may be missing; the flag is then inferred from the words, so
  // "words 0 0 0" gives false and any nonzero word gives true. A record that is present wins, even
  // with all words zero.
  state.programmed = programmed.value_or(state.words.gain != 0 || state.words.switches != 0 ||
                                         state.words.filterPacer != 0);
  return state;
}

}  // namespace sim::bellmor
