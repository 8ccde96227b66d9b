#include "typed_values.h"

#include <strings.h>

#include <cctype>
#include <charconv>
#include <cmath>

namespace bellmor::config {
namespace {

bool sameText(std::string_view a, const char* b) {
  const std::string_view other(b);
  if (a.size() != other.size()) return false;
  return strncasecmp(a.data(), b, a.size()) == 0;
}

// "#N" with N a plain decimal index.
std::optional<int> positionIndex(std::string_view typed) {
  if (typed.size() < 2 || typed[0] != '#') return std::nullopt;
  int index = 0;
  const char* first = typed.data() + 1;
  const char* last = typed.data() + typed.size();
  const auto [end, error] = std::from_chars(first, last, index);
  if (error != std::errc() || end != last || !std::isdigit(static_cast<unsigned char>(*first)))
    return std::nullopt;
  return index;
}

// The decimal number at the start of `text`: digits with an optional point and exponent, no sign
// of hexadecimal, infinity or not-a-number. Sets `used` to the characters it took.
std::optional<double> leadingDecimal(std::string_view text, size_t& used) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t digitsStart = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  size_t digits = i - digitsStart;
  if (i < text.size() && text[i] == '.') {
    ++i;
    const size_t fractionStart = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    digits += i - fractionStart;
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const size_t exponentStart = j;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
    if (j > exponentStart) i = j;  // "2e" leaves the "e" for the suffix, which refuses it
  }
  double value = 0;
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  const auto [end, error] = std::from_chars(first, text.data() + i, value);
  if (end != text.data() + i) return std::nullopt;
  // Out of range: from_chars leaves the value alone; such a number is no frequency.
  if (error != std::errc()) return std::nullopt;
  used = i;
  return value;
}

// The factor of an SI prefix before "Hz" (or alone); none for an unknown one.
std::optional<double> prefixFactor(std::string_view prefix) {
  if (prefix.empty()) return 1.0;
  if (prefix == "m") return 1e-3;
  if (prefix == "k" || prefix == "K") return 1e3;
  if (prefix == "M") return 1e6;
  return std::nullopt;
}

}  // namespace

std::optional<int> parseListEntry(std::string_view typed, const EntryList& list) {
  for (int i = 0; i < list.count; ++i)
    if (sameText(typed, list.text(i))) return i;
  const auto index = positionIndex(typed);
  if (index && *index < list.count) return index;
  return std::nullopt;
}

std::string listChoices(const EntryList& list) {
  std::string choices;
  for (int i = 0; i < list.count; ++i)
    choices += (i ? ", " : "") + ("'" + std::string(list.text(i)) + "'");
  return "one of " + choices + " (or #0..#" + std::to_string(list.count - 1) + " by position)";
}

std::optional<double> parseFrequency(std::string_view typed) {
  size_t used = 0;
  const auto number = leadingDecimal(typed, used);
  if (!number) return std::nullopt;
  std::string_view suffix = typed.substr(used);
  if (suffix.starts_with(' ')) {  // "2 kHz": one blank before the prefix or unit
    suffix.remove_prefix(1);
    if (suffix.empty()) return std::nullopt;
  }
  if (suffix.size() >= 2 && sameText(suffix.substr(suffix.size() - 2), "Hz"))
    suffix.remove_suffix(2);
  const auto factor = prefixFactor(suffix);
  if (!factor) return std::nullopt;
  const double hertz = *number * *factor;
  if (!std::isfinite(hertz)) return std::nullopt;
  return hertz;
}

std::string hertzText(double hertz) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, hertz, std::chars_format::fixed).ptr;
  return std::string(text, end);
}

std::string hertzText(float hertz) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, hertz, std::chars_format::fixed).ptr;
  return std::string(text, end);
}

}  // namespace bellmor::config
