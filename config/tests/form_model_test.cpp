#include <gtest/gtest.h>

#include "form_model.h"

namespace bellmor::config {
namespace {

// Every channel on internal clock 1, "3F Elliptic 100kHz" (ratio 50), cut-off 1000 Hz.
BoardSetting uniform() {
  BoardSetting s;
  for (float& clock : s.m_clockFrequency) clock = 100000.0f;
  for (float& fc : s.m_fc) fc = 1000.0f;
  return s;
}

TEST(FormModelTest, OddChannelsFollowTheirEvenPartner) {
  BoardSetting s = uniform();
  s.m_filterType[2] = 6;
  s.m_clockSource[2] = 3;
  s.m_filterType[3] = 9;  // what the form cannot show: the odd list is disabled
  s.m_clockSource[3] = 7;
  s.m_filterType[7] = 13;
  FormModel form = FormModel::asTyped(s);
  form.followEvenChannels();
  s = form.setting(s);
  EXPECT_EQ(s.m_filterType[3], 6);
  EXPECT_EQ(s.m_clockSource[3], 3);
  EXPECT_EQ(s.m_filterType[7], 0);
  EXPECT_EQ(s.m_filterType[2], 6);  // even channels are never changed
}

TEST(FormModelTest, ChannelsOnAnEarlierChannelsClockTakeItsCutOffScaledByTheRatios) {
  BoardSetting s = uniform();
  s.m_fc[0] = 2000.0f;
  s.m_filterType[2] = 6;  // 2F Bessel 33kHz, ratio 150
  s.m_fc[2] = 5.0f;
  s = withFormRules(s);
  EXPECT_EQ(s.m_fc[1], 2000.0f);
  EXPECT_EQ(s.m_fc[2], 666.67f);  // 2000 x 50 / 150 as the form shows it
  EXPECT_EQ(s.m_fc[3], 666.67f);
  // Each channel follows the nearest earlier one on its clock, rounding included.
  EXPECT_EQ(s.m_fc[4], 2000.01f);
  // The lowest channel on the clock decides its frequency.
  EXPECT_EQ(s.m_clockFrequency[0], 100000.0f);
  EXPECT_EQ(s.m_clockFrequency[1], 100000.0f);
}

TEST(FormModelTest, ADerivedCutOffComesFromTheTextTheFormShowsNotFromAFloat) {
  BoardSetting s = uniform();
  s.m_filterType[0] = s.m_filterType[1] = 6;  // 2F Bessel 33kHz, ratio 150
  s.m_fc[0] = 33333.33f;                      // as a float 33333.33203125
  s = withFormRules(s);
  // Channel 2 (ratio 50) on the same clock: 33333.33 x 3 from channel 1's box "33333.33", where
  // three times its float would show 100000.00.
  EXPECT_EQ(s.m_fc[2], 99999.99f);
}

TEST(FormModelTest, EachClockChainFollowsItsOwnLowestChannel) {
  BoardSetting s = uniform();
  s.m_clockSource[2] = 1;
  s.m_fc[2] = 3000.0f;
  s.m_clockSource[4] = 5;  // external clocks are shared too
  s.m_fc[4] = 700.0f;
  s.m_clockSource[6] = 1;
  s.m_filterType[6] = 13;  // ratio 25
  s.m_fc[6] = 1.0f;
  s.m_filterType[0] = 99;  // a file's index that names no type: channel 1 keeps its cut-off
  s.m_fc[1] = 1234.5f;
  s = withFormRules(s);
  EXPECT_EQ(s.m_fc[1], 1234.5f);
  EXPECT_EQ(s.m_fc[3], 3000.0f);
  EXPECT_EQ(s.m_fc[5], 700.0f);
  EXPECT_EQ(s.m_fc[6], 6000.0f);  // 3000 x 50 / 25, from channel 3 on the same clock
  EXPECT_EQ(s.m_fc[7], 6000.0f);
  EXPECT_EQ(s.m_clockFrequency[1], 150000.0f);
  EXPECT_EQ(s.m_clockFrequency[2], 100000.0f);  // unused: kept
}

TEST(FormModelTest, ApplyDerivesTheSharedCutOffsButLeavesTheOddChannelsAlone) {
  BoardSetting s = uniform();
  s.m_filterType[0] = s.m_filterType[1] = 7;  // 2F Bessel 66kHz, ratio 75
  s.m_fc[0] = 90000.0f;                       // clock 1 at 6.75 MHz
  s.m_filterType[3] = 9;                      // a pair the form shows as the file holds it
  const FormModel form = FormModel::derivedFrom(s);
  s = derivedForApply(s);
  // Channel 2's filter runs at 90000 x 75 / 50, whatever the file says: out of range.
  EXPECT_EQ(s.m_fc[2], 135000.0f);
  ASSERT_FALSE(form.outOfRangeChannels().empty());
  EXPECT_EQ(form.outOfRangeChannels()[0].channel, 2);
  EXPECT_EQ(form.outOfRangeChannels()[0].range->most, 100000.0);
  EXPECT_EQ(s.m_filterType[3], 9);
  EXPECT_EQ(s.m_clockFrequency[0], 6750000.0f);
}

}  // namespace
}  // namespace bellmor::config
