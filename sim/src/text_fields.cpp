/*
 * Cuts text into lines, and lines into fields, by moving the front of a string_view, so results
 * are views into the caller's text, which must outlive them. The caller hands a line from takeLine
 * to a LineFields, whose reads skip white space and then take what they match off rest_. A failed
 * number read may already have taken a sign or "0x", so the field cannot be tried again as another
 * type.
 */
#include "text_fields.h"

#include <charconv>
#include <system_error>

namespace sim {

namespace {

// White space of the C locale.
bool isSpace(char c) {
  // The range runs from 9 to 13, so the '\r' of a "\r\n" line end counts as space and atEnd()
  // still holds.
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// True when `next` begins an exponent that `number` lacks: a stream takes "1e" or "1e+" for one
// number it cannot read, where from_chars reads the 1 and stops.
bool startsAnExponent(std::string_view number, char next) {
  return (next == 'e' || next == 'E') && number.find_first_of("eE") == std::string_view::npos;
}

}  // namespace

bool takeLine(std::string_view& text, std::string_view& line) {
  if (text.empty()) return false;
  const size_t end = text.find('\n');
  // Without a '\n', end is npos and substr takes the whole rest. "a\n\nb" gives "a", "" and "b".
  line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return true;
}

void LineFields::skipSpace() {
  while (!rest_.empty() && isSpace(rest_.front())) rest_.remove_prefix(1);
}

bool LineFields::takeSign() {
  if (rest_.empty() || (rest_.front() != '+' && rest_.front() != '-')) return false;
  const bool minus = rest_.front() == '-';
  rest_.remove_prefix(1);
  return minus;
}

void LineFields::continueAt(const char* end) {
  rest_.remove_prefix(static_cast<size_t>(end - rest_.data()));
}

bool LineFields::word(std::string_view& word) {
  skipSpace();
  size_t length = 0;
  while (length < rest_.size() && !isSpace(rest_[length])) ++length;
  if (length == 0) return false;
  word = rest_.substr(0, length);
  rest_.remove_prefix(length);
  return true;
}

bool LineFields::number(uint32_t& value, int base) {
  skipSpace();
  const bool minus = takeSign();
  // Tested after the sign, so "-0x10" is read too; a bare "0x" leaves no digit and fails below.
  if (base == 16 && rest_.size() >= 2 && rest_[0] == '0' && (rest_[1] == 'x' || rest_[1] == 'X')) {
    rest_.remove_prefix(2);
  }
  uint32_t magnitude = 0;
  const auto [end, error] =
      std::from_chars(rest_.data(), rest_.data() + rest_.size(), magnitude, base);
  if (error != std::errc()) return false;
  // "-1" becomes 4294967295.
  value = minus ? 0u - magnitude : magnitude;
  continueAt(end);
  return true;
}

bool LineFields::number(double& value) {
  skipSpace();
  const bool minus = takeSign();
  // from_chars also reads "inf" and "nan", which a stream does not.
  if (rest_.empty() || (!isDigit(rest_.front()) && rest_.front() != '.')) return false;
  double magnitude = 0;
  const char* const last = rest_.data() + rest_.size();
  const auto [end, error] = std::from_chars(rest_.data(), last, magnitude);
  // At the end of the text a space stands in for the next character, so *last is not read.
  if (error != std::errc() || startsAnExponent(std::string_view(rest_.data(), end - rest_.data()),
                                               end != last ? *end : ' ')) {
    return false;
  }
  value = minus ? -magnitude : magnitude;
  continueAt(end);
  return true;
}

bool LineFields::atEnd() {
  skipSpace();
  return rest_.empty();
}

}  // namespace sim
