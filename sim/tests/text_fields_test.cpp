// The state folder's line reader against the input stream in the C locale whose rules it follows:
// over a table of lines, each sequence of reads succeeds and fails where the stream's does and
// gives the same words and numbers, and leaves the same rest.
#include <gtest/gtest.h>

#include <cstdio>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "text_fields.h"

namespace {

// Runs the same reads over a line twice, through std::istringstream and through sim::LineFields,
// and turns each outcome into a list of strings that can be compared and printed. Any failed read
// reduces the whole list to "fail", so values read before it are not compared. The second test
// checks sim::takeLine in the same spirit, against both a written list and std::getline.
enum class Read { Word, Decimal, Hex, Double };

// Seventeen significant digits tell any two finite doubles apart, so equal text means equal values
// and a last-bit difference still shows.
std::string doubleText(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// Each read's word or number, "fail" for the first that fails (and nothing after it), else
// "more" or "end" for what is left.
std::vector<std::string> byStream(const std::string& line, const std::vector<Read>& reads) {
  std::istringstream in(line);
  // A new stream takes the global locale, so the C locale is set here to keep the reference
  // independent of it.
  in.imbue(std::locale::classic());
  std::vector<std::string> seen;
  for (const Read read : reads) {
    std::string word;
    uint32_t number = 0;
    double real = 0;
    switch (read) {
      case Read::Word:
        in >> word;
        break;
      // The base stays set on the stream after a read, so every numeric read sets its own;
      // otherwise the "10" after the hex fields of a card line would read as 16.
      case Read::Decimal:
        in >> std::dec >> number;
        break;
      case Read::Hex:
        in >> std::hex >> number;
        break;
      case Read::Double:
        in >> real;
        break;
    }
    if (!in) return {"fail"};
    seen.push_back(read == Read::Word     ? word
                   : read == Read::Double ? doubleText(real)
                                          : std::to_string(number));
  }
  std::string rest;
  // Extraction skips blanks first, so trailing white space counts as "end": after 12 is read from
  // " \t12\r", only the carriage return is left.
  seen.push_back(in >> rest ? "more" : "end");
  return seen;
}

std::vector<std::string> byFields(const std::string& line, const std::vector<Read>& reads) {
  sim::LineFields in(line);
  std::vector<std::string> seen;
  for (const Read read : reads) {
    std::string_view word;
    uint32_t number = 0;
    double real = 0;
    bool ok = false;
    switch (read) {
      case Read::Word:
        ok = in.word(word);
        break;
      case Read::Decimal:
        ok = in.number(number);
        break;
      case Read::Hex:
        ok = in.number(number, 16);
        break;
      case Read::Double:
        ok = in.number(real);
        break;
    }
    if (!ok) return {"fail"};
    seen.push_back(read == Read::Word     ? std::string(word)
                   : read == Read::Double ? doubleText(real)
                                          : std::to_string(number));
  }
  seen.push_back(in.atEnd() ? "end" : "more");
  return seen;
}

TEST(LineFields, ReadsAsTheCLocaleStreamDoes) {
  using enum Read;
  // Numbers are compared in decimal text, so "card bellmor 11b0 0200 0 10 0" gives card, bellmor,
  // 4528, 512, 0, 10, 0, end.
  const std::vector<Read> machineLine = {Word, Word, Hex, Hex, Decimal, Decimal, Decimal};
  // The stream wraps a minus sign into the unsigned type, so "-1" reads as 4294967295, while
  // 4294967296 does not fit and fails.
  const std::vector<Read> numbers(4, Decimal);
  const std::vector<Read> reals(6, Double);
  const struct {
    const char* line;
    std::vector<Read> reads;
  } cases[] = {
      {"card bellmor 11b0 0200 0 10 0", machineLine},
      {"card bellmor 0x11B0 0X200 1 2 3 extra", machineLine},
      {"card bellmor 11b0", machineLine},
      {" \t12\r", {Decimal}},
      {"", {Word}},
      {"+5 -1 -0 007", numbers},
      {"4294967295 4294967296", numbers},
      {"+-5", {Decimal}},
      {"12abc", {Decimal, Word}},
      {"0x 0", {Hex}},
      {"0xg", {Hex}},
      {"0 ff -0x10 FF", {Hex, Hex, Hex, Hex}},
      {"1e-05 -0.5 .5 5. 1.5e5.3 1.e5", reals},
      {"+1.5 -.5 0x10 1e308 3", reals},
      {"1e309", {Double}},
      {"inf", {Double}},
      {"nan", {Double}},
      {"+-1", {Double}},
      {"-.", {Double}},
      {".e1", {Double}},
      {"1e 5", {Double, Double}},
      {"1e+", {Double}},
      {"1.5e5e", {Double, Word}},
      {"1239368.600770093 27.5149971823047", {Double, Double}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(byFields(c.line, c.reads), byStream(c.line, c.reads)) << '"' << c.line << '"';
  }
}

TEST(LineFields, LinesAreSplitAtLineEnds) {
  // A final line end closes its line without starting an empty one, and a carriage return stays
  // part of the line.
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}}, {"a", {"a"}}, {"a\n", {"a"}}, {"a\n\nb", {"a", "", "b"}}, {"a\r\n\n", {"a\r", ""}},
  };
  for (const auto& c : cases) {
    std::string_view text = c.text;
    std::vector<std::string> lines;
    for (std::string_view line; sim::takeLine(text, line);) lines.emplace_back(line);
    EXPECT_EQ(lines, c.lines) << '"' << c.text << '"';

    std::istringstream in(c.text);
    std::vector<std::string> byGetline;
    for (std::string line; std::getline(in, line);) byGetline.push_back(line);
    EXPECT_EQ(lines, byGetline) << '"' << c.text << '"';
  }
}

}  // namespace
