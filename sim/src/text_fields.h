// Reading the state folder's line-based files (the machine file, a card's state) without streams,
// by the rules an input stream in the C locale reads them with: fields separated by white space,
// each number read as far as it goes. Building streams and their locale costs a new process
// more than reading the files.
#pragma once

#include <cstdint>
#include <string_view>

namespace sim {

// Takes the next line, without its '\n', from the front of `text`; false when no line is left.
// A last line without a line end counts; an empty text has no lines.
bool takeLine(std::string_view& text, std::string_view& line);

// The fields of one line, read from left to right; once a read fails the line is to be refused.
class LineFields {
 public:
  explicit LineFields(std::string_view line) : rest_(line) {}

  // The next run of characters other than white space.
  bool word(std::string_view& word);
  // The next whole number in base 10 or 16 (then with an optional "0x"), with an optional sign:
  // a minus negates it modulo 2^32, as a stream reads an unsigned number. False when no digit
  // comes first or it does not fit 32 bits.
  bool number(uint32_t& value, int base = 10);
  // The next decimal number ("12", "-0.5", "1e-05"), with an optional sign. False when no digit
  // or point comes first, or when it is out of the range of a double (also when too small for
  // one, which a stream reads as 0).
  bool number(double& value);
  // True when nothing but white space is left.
  bool atEnd();

 private:
  void skipSpace();
  // Takes a leading '+' or '-' from the rest; true for '-'.
  bool takeSign();
  // Makes the characters from `end` on the rest.
  void continueAt(const char* end);

  std::string_view rest_;
};

}  // namespace sim
