/*
 * Converts between the set-up fields' text and numbers. Each reader parses into a local and
 * assigns the caller's value only on success, so a failed read changes nothing.
 */
#include "field_numbers.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace bellmor::plugin {
namespace {

// The number starts after leading white space and an optional "+", as the C formats allow.
const char* NumberStart(const std::string& text) {
  const char* p = text.c_str();
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  // from_chars accepts a minus but no plus, so one plus is skipped here. "+-5" keeps its plus and
  // is refused rather than read as -5.
  if (*p == '+' && p[1] != '-') ++p;
  return p;
}

}  // namespace

std::string FrequencyText(float hertz) {
  // The longest float needs 42 characters: a minus, 39 digits, the point and one decimal.
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(hertz),
                                    std::chars_format::fixed, 1);
  return std::string(text, result.ptr);
}

bool ParseFloat(const std::string& text, float& value) {
  const char* start = NumberStart(text);
  float parsed = 0;
  const auto result = std::from_chars(start, text.c_str() + text.size(), parsed);
  if (result.ec != std::errc()) return false;
  value = parsed;
  return true;
}

bool ParseHex(const std::string& text, int32_t& value) {
  unsigned parsed = 0;
  if (std::sscanf(text.c_str(), "%x", &parsed) != 1) return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

bool ParseDecimal(const std::string& text, int32_t& value) {
  int parsed = 0;
  if (std::sscanf(text.c_str(), "%d", &parsed) != 1) return false;
  value = parsed;
  return true;
}

}  // namespace bellmor::plugin
