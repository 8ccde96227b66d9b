#include "number_text.h"

#include <locale.h>
#include <stdlib.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace bellmor::config {
namespace {

// The "C" locale, so that the decimal point is '.' whatever the user's locale says.
locale_t classicLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

std::string frequencyText(float value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

double leadingNumber(std::string_view text) {
  const std::string terminated(text);
  return strtod_l(terminated.c_str(), nullptr, classicLocale());
}

float narrowToFloat(double value) {
  // Round to nearest as the hardware does: beyond the largest float, values within half a step
  // of it still round to it (the step there is 2^104), and only the rest overflow.
  constexpr double kLargest = std::numeric_limits<float>::max();
  constexpr double kOverflow = kLargest + 0x1p103;
  if (std::isfinite(value) && std::fabs(value) > kLargest) {
    const float infinity = std::numeric_limits<float>::infinity();
    const float magnitude =
        std::fabs(value) < kOverflow ? std::numeric_limits<float>::max() : infinity;
    return value > 0 ? magnitude : -magnitude;
  }
  return static_cast<float>(value);
}

std::optional<float> finiteFloat(double value) {
  const float nearest = narrowToFloat(value);
  if (!std::isfinite(nearest)) return std::nullopt;
  return nearest;
}

float leadingNumberAsFloat(std::string_view text) {
  // Converted straight to float: one rounding, so every text the writer gives reads back as the
  // float it was written from.
  const std::string terminated(text);
  return strtof_l(terminated.c_str(), nullptr, classicLocale());
}

int leadingInteger(std::string_view text) {
  const std::string terminated(text);
  const long value = std::strtol(terminated.c_str(), nullptr, 10);
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

std::string fixedText(double value, int decimals) {
  char buffer[400];  // room for the largest double in fixed point
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

std::optional<long> wholeNumber(const std::string& text) {
  // strtol would also skip leading white space.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || end == text.c_str()) return std::nullopt;
  return value;
}

}  // namespace bellmor::config
