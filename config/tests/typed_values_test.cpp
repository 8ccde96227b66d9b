/*
 * Runs tables of typed text through the list-entry and frequency parsers and compares the index or
 * value each row gives, an empty optional standing for refused text. The last test covers the way
 * back, from a frequency to text.
 */
#include "typed_values.h"

#include <gtest/gtest.h>

#include <cmath>

#include "bellmor_common.h"

namespace bellmor::config {
namespace {

const EntryList kGains{bellmor_gain_text, BELLMOR_GAIN_COUNT};

TEST(TypedValues, AListEntryIsItsTextOrAnExplicitPositionNeverABareNumber) {
  // "10" is the text of the fifth gain and gives 4, while "#10" gives position 10, the last; "7"
  // would be a valid position but is no gain's text.
  struct Case {
    const char* typed;
    std::optional<int> index;
  } cases[] = {
      {"10", 4},      {"0.5", 0},       {"#0", 0},         {"#10", 10},      {"7", std::nullopt},
      {"3", std::nullopt}, {"#11", std::nullopt}, {"#", std::nullopt}, {"#-1", std::nullopt},
      {"#+1", std::nullopt}, {"# 1", std::nullopt}, {"#1x", std::nullopt}, {"", std::nullopt},
      {" 10", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseListEntry(c.typed, kGains), c.index) << c.typed;
  const EntryList types{bellmor_filter_type_text, BELLMOR_FILTER_TYPE_COUNT};
  EXPECT_EQ(parseListEntry("2f BESSEL 33khz", types), 6);
  EXPECT_EQ(listChoices(kGains).substr(0, 20), "one of '0.5', '1', '");
  EXPECT_TRUE(listChoices(kGains).ends_with("'1000' (or #0..#10 by position)"));
}

TEST(TypedValues, AFrequencyIsDecimalWithAnOptionalPrefixAndUnit) {
  // The prefix depends on case (500mHz is 0.5, 1.5M is 1500000), the unit does not. A negative
  // number parses; 1e400 is beyond a double.
  struct Case {
    const char* typed;
    std::optional<double> hertz;
  } cases[] = {
      {"2000", 2000},        {"2k", 2000},         {"2 kHz", 2000},     {"2kHz", 2000},
      {"2.5e3Hz", 2500},     {"2.5E3 hz", 2500},   {"1.5M", 1.5e6},     {"500mHz", 0.5},
      {".5", 0.5},           {"7.", 7},            {"+3", 3},           {"-1", -1},
      {"0x10", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"", std::nullopt},
      {"2 ", std::nullopt},  {" 2", std::nullopt}, {"2  kHz", std::nullopt}, {"2e", std::nullopt},
      {"2G", std::nullopt},  {"2 kHzz", std::nullopt}, {"1e400", std::nullopt}, {"k", std::nullopt},
      {"2,5k", std::nullopt}, {"Hz", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto hertz = parseFrequency(c.typed);
    // Ends the test on a mismatch, so that an empty expected value is never dereferenced below.
    ASSERT_EQ(hertz.has_value(), c.hertz.has_value()) << c.typed;
    if (hertz) {
      EXPECT_DOUBLE_EQ(*hertz, *c.hertz) << c.typed;
    }
  }
}

TEST(TypedValues, HertzTextIsShortAndHasNoExponent) {
  EXPECT_EQ(hertzText(333333.3), "333333.3");
  EXPECT_EQ(hertzText(100000.0), "100000");
  EXPECT_EQ(hertzText(0.0), "0");
  // The float literal holds 100000.0078125, yet the text has to come out as 100000.01.
  EXPECT_EQ(hertzText(100000.01f), "100000.01");
}

}  // namespace
}  // namespace bellmor::config
