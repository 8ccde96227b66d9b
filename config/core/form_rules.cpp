#include "form_rules.h"

#include <cstdio>

#include "bellmor_common.h"
#include "filter_clocks.h"
#include "number_text.h"

namespace bellmor::config {
namespace {

// The cut-off text the form writes into a derived box ("%.2f"), read as the form reads a box.
double asShownWithTwoDecimals(double fc) {
  char text[400];  // room for the largest double in fixed point
  std::snprintf(text, sizeof text, "%.2f", fc);
  return leadingNumber(text);
}

}  // namespace

void followEvenChannels(BoardSetting& setting) {
  for (int ch = 1; ch < kChannelCount; ch += 2) {
    setting.m_filterType[ch] = setting.m_filterType[ch - 1];
    setting.m_clockSource[ch] = setting.m_clockSource[ch - 1];
  }
}

void deriveSharedCutOffs(BoardSetting& setting) {
  // The form derives from the text in the earlier channel's box, not from a float: a typed
  // cut-off as it was typed (the shortest text of its float), a derived one as shown.
  double shown[kChannelCount];
  for (int ch = 0; ch < kChannelCount; ++ch)
    shown[ch] = leadingNumber(frequencyText(setting.m_fc[ch]));
  for (int ch = 1; ch < kChannelCount; ++ch) {
    int j = ch - 1;
    while (j >= 0 && setting.m_clockSource[j] != setting.m_clockSource[ch]) --j;
    if (j < 0) continue;
    const double from = bellmor_filter_clock_ratio(setting.m_filterType[j]);
    const double to = bellmor_filter_clock_ratio(setting.m_filterType[ch]);
    if (from <= 0 || to <= 0) continue;
    shown[ch] = asShownWithTwoDecimals(shown[j] * (from / to));
    setting.m_fc[ch] = narrowToFloat(shown[ch]);
  }
}

void applyFormRules(BoardSetting& setting) {
  followEvenChannels(setting);
  deriveSharedCutOffs(setting);
  deriveClockFrequencies(setting);
}

void deriveForApply(BoardSetting& setting) {
  deriveSharedCutOffs(setting);
  deriveClockFrequencies(setting);
}

}  // namespace bellmor::config
