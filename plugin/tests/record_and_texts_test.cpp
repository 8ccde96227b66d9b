/*
 * Checks the plug-in's record layout, result names, clock texts and field parsers by direct calls,
 * with no host or board involved. Records are filled with the defaults first, then single fields
 * are changed to reach one case at a time. Stored fields are read by byte offset as well as by
 * member, so a change of layout fails here even if the code still compiles.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "bellmor_common.h"
#include "board_setup_record.h"
#include "clock_text.h"
#include "field_numbers.h"
#include "result_names.h"

namespace bellmor::plugin {
namespace {

// Copies the bytes out instead of casting the pointer, which avoids alignment and aliasing
// trouble. The offset is in bytes and is not checked, so offset plus sizeof(T) must stay within
// the record.
template <typename T>
T At(const BoardSetupRecord& record, size_t offset) {
  T value;
  std::memcpy(&value, reinterpret_cast<const char*>(&record) + offset, sizeof value);
  return value;
}

TEST(BoardSetupRecordTest, DefaultsLandAtTheirStoredOffsets) {
  BoardSetupRecord record;
  std::memset(&record, 0x5A, sizeof record);
  FillDefaultRecord(record, "BELLMOR");
  // Names take 24 bytes each, so name 3 starts at byte 72 and the sixteenth ends at 384, where the
  // numbers begin.
  EXPECT_STREQ(reinterpret_cast<const char*>(&record) + 3 * 24, "BELLMOR 3");
  EXPECT_STREQ(reinterpret_cast<const char*>(&record) + 15 * 24, "BELLMOR 15");
  EXPECT_EQ(At<int32_t>(record, 384), 0);
  EXPECT_EQ(At<int32_t>(record, 388), 0);       // channel 0 bypassed
  // Channel arrays hold eight 4-byte values: channel 7 is at 388 + 7 * 4 = 416, and the next array
  // starts at 420.
  EXPECT_EQ(At<int32_t>(record, 388 + 28), 1);  // channel 7 filtered
  EXPECT_EQ(At<int32_t>(record, 420 + 4), 0);
  EXPECT_EQ(At<int32_t>(record, 452 + 8), 1);
  EXPECT_EQ(At<int32_t>(record, 484 + 12), 0);
  // From 484 on, the arrays have four entries of 4 bytes. Entry 3 of this one holds 3, because
  // each pair starts on the clock with its own number.
  EXPECT_EQ(At<int32_t>(record, 500 + 12), 3);
  EXPECT_EQ(At<float>(record, 516 + 8), 1000000.0f);
  EXPECT_EQ(At<float>(record, 532 + 4), 20000.0f);
  EXPECT_EQ(At<int32_t>(record, 548), 0);
  EXPECT_EQ(At<int32_t>(record, 552), 0);
  EXPECT_EQ(At<int32_t>(record, 556), 0);
  // "BELLMOR 0" has its NUL at byte 9, so byte 23 would still hold 0x5A if only the text had been
  // copied.
  EXPECT_EQ(At<int32_t>(record, 560), 0);
  // Bytes after each name's NUL are cleared, so stored records do not carry old memory.
  EXPECT_EQ(reinterpret_cast<const char*>(&record)[23], 0);
}

TEST(ResultNamesTest, EveryEntryIsItsNameCentredInSixtyFourCharacters) {
  // The blanks before each name are listed, not computed, because the last entries are not evenly
  // centred: entry 28 has 4 blanks, then 60 characters that reach the end.
  const int leading[29] = {35, 24, 28, 25, 25, 23, 25, 28, 25, 23, 27, 27, 27, 24, 24,
                           24, 26, 27, 24, 27, 23, 26, 27, 19, 12, 19, 14, 18, 4};
  for (int n = 0; n < 29; ++n) {
    SCOPED_TRACE(n);
    const std::string entry = ResultNameEntry(n);
    const std::string name = bellmor_result_name(n);
    ASSERT_EQ(entry.size(), 64u);
    EXPECT_EQ(entry.find_first_not_of(' '), static_cast<size_t>(leading[n]));
    EXPECT_EQ(entry.substr(leading[n], name.size()), name);
    EXPECT_EQ(entry.find_last_not_of(' '), leading[n] + name.size() - 1);
  }
  EXPECT_EQ(std::string(ResultNameEntry(28)).back(), 'S');  // no trailing blank from 23 on
  // Numbers outside 0 to 28 give a null pointer, which must not be turned into a std::string.
  EXPECT_EQ(ResultNameEntry(29), nullptr);
  EXPECT_EQ(ResultNameEntry(-1), nullptr);
}

TEST(ResultNamesTest, ResultLineNamesUnknownCodesByNumber) {
  EXPECT_EQ(ResultLineText(-2), ResultNameEntry(2));
  // -29 is the first code past the table, 1 has the wrong sign, and INT_MIN cannot be negated in
  // an int.
  for (int code : {-29, 1, INT_MIN}) {
    SCOPED_TRACE(code);
    const std::string line = ResultLineText(code);
    EXPECT_EQ(line.size(), 64u);
    EXPECT_NE(line.find("UNKNOWN RESULT CODE " + std::to_string(code)), std::string::npos);
  }
}

class ClockTextTest : public ::testing::Test {
 protected:
  ClockTextTest() { FillDefaultRecord(m_record, "BELLMOR"); }
  BoardSetupRecord m_record;
};

TEST_F(ClockTextTest, InternalClockFollowsCutOffTimesRatioAtSinglePrecision) {
  m_record.m_clockSource[0] = 1;
  m_record.m_filterType[0] = 2;
  m_record.m_cutoff[0] = 10000.0f;
  // The expected value implies a ratio of about 126.5823 for filter type 2. Floats of this size
  // are 0.125 apart, so the text also depends on the precision used.
  EXPECT_EQ(UpdateFilterClock(m_record, 0), "1265823.0");
  EXPECT_EQ(m_record.m_clockFrequency[1], 1265823.0f);
  EXPECT_EQ(m_record.m_clockFrequency[0], 1000000.0f);
}

TEST_F(ClockTextTest, ExternalOrUnknownSourcesAndUnknownFilterTypesChangeNoClock) {
  // Copied before any change, so the final memcmp covers all the calls in this test.
  const BoardSetupRecord before = m_record;
  m_record.m_clockSource[1] = 7;
  EXPECT_EQ(UpdateFilterClock(m_record, 1), " External");
  m_record.m_clockSource[1] = 8;
  EXPECT_EQ(UpdateFilterClock(m_record, 1), "");
  m_record.m_clockSource[1] = -1;
  EXPECT_EQ(UpdateFilterClock(m_record, 1), "");
  // With a valid internal source again, an unknown filter type shows the stored frequency and
  // leaves it as it was.
  m_record.m_clockSource[1] = 1;
  for (int filterType : {14, -1, INT_MAX}) {
    m_record.m_filterType[1] = filterType;
    EXPECT_EQ(UpdateFilterClock(m_record, 1), "1000000.0");
  }
  EXPECT_EQ(std::memcmp(before.m_clockFrequency, m_record.m_clockFrequency,
                        sizeof before.m_clockFrequency),
            0);
}

TEST_F(ClockTextTest, PacerIsItsSourceClockOverTheDivider) {
  m_record.m_pacerClockSource = 1;
  m_record.m_pacerClockDivider = 4;
  // Clock 1 still has its default, so 1000000 / 4 = 250000.
  EXPECT_EQ(PacerClockText(m_record), "250000.0");
  m_record.m_pacerClockDivider = 0;
  EXPECT_EQ(PacerClockText(m_record), " Disabled");
  // A non-zero divider is restored so that the empty text can only come from the source, which
  // must be 0 to 3 here.
  m_record.m_pacerClockDivider = 3;
  for (int source : {4, -1}) {
    m_record.m_pacerClockSource = source;
    EXPECT_EQ(PacerClockText(m_record), "");
  }
}

}  // namespace
}  // namespace bellmor::plugin

namespace bellmor::plugin {
namespace {

TEST(FieldNumbersTest, ParsersTakeTheLeadingNumberAndKeepTheValueOnBadText) {
  int32_t board = 5;
  EXPECT_TRUE(ParseHex("1a", board));
  EXPECT_EQ(board, 26);
  EXPECT_TRUE(ParseHex("10", board));
  EXPECT_EQ(board, 16);
  EXPECT_FALSE(ParseHex("zz", board));
  EXPECT_EQ(board, 16);
  float cutoff = 1.0f;
  EXPECT_TRUE(ParseFloat(" +12.5 Hz", cutoff));
  EXPECT_EQ(cutoff, 12.5f);
  EXPECT_FALSE(ParseFloat("", cutoff));
  EXPECT_FALSE(ParseFloat("Hz", cutoff));
  EXPECT_EQ(cutoff, 12.5f);
  int32_t divider = 3;
  // The parser accepts a negative number; it does no range check on the divider.
  EXPECT_TRUE(ParseDecimal("-4", divider));
  EXPECT_EQ(divider, -4);
  EXPECT_FALSE(ParseDecimal("x", divider));
  EXPECT_EQ(divider, -4);
  EXPECT_EQ(FrequencyText(1265823.0f), "1265823.0");
  EXPECT_EQ(FrequencyText(0.25f), "0.2");  // round half to even, as printf does
}

}  // namespace
}  // namespace bellmor::plugin
