// Frequencies as text, independent of the locale: the shortest text that reads back as the same
// float, and a reader that takes the leading decimal number of a text and ignores the rest
// ("100000.0F" reads 100000; text that does not start with a number reads 0).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bellmor::config {

std::string frequencyText(float value);

double leadingNumber(std::string_view text);

// A double rounded to the nearest float; only values at least half a step beyond the largest
// float become infinities.
float narrowToFloat(double value);

// A typed or read number as a frequency: the nearest float, or none when the number is not finite
// or lies so far beyond the float range that it would round to an infinity. Every editor of a
// setting (set, JSON, Python) takes numbers through this one rule.
std::optional<float> finiteFloat(double value);

// The leading decimal number of a text as the nearest float.
float leadingNumberAsFloat(std::string_view text);

// The leading decimal integer of a text ("12 Hz" is 12, "abc" is 0), clamped to the int range.
int leadingInteger(std::string_view text);

// printf's "%.Nf" with N = `decimals`, always with a '.' whatever the locale.
std::string fixedText(double value, int decimals);

// Strict whole-word parsing for typed values: an optional sign and decimal digits with nothing
// before or after them; none for anything else or a value beyond a long.
std::optional<long> wholeNumber(const std::string& text);

}  // namespace bellmor::config
