#include "form_model.h"

#include "apply.h"
#include "bellmor_common.h"
#include "number_text.h"
#include "typed_values.h"

namespace bellmor::config {
namespace {

int32_t (&pairMember(PairList list, FormValues& v))[kChannelCount] {
  return list == PairList::FilterType ? v.filterType : v.clockSource;
}

int32_t (&pairMember(PairList list, BoardSetting& s))[kChannelCount] {
  return list == PairList::FilterType ? s.m_filterType : s.m_clockSource;
}

// A box that still shows a value's own shortest text gives that value back exactly (not a
// number keeps its bits); any other text is read as the form reads a box.
float readFrequency(const std::string& text, float current) {
  if (text == frequencyText(current)) return current;
  return narrowToFloat(leadingNumber(text));
}

// Each channel on the same clock as an earlier one takes its cut-off from the nearest such
// channel, scaled by the two filter types' clock ratios, since one clock sets both cut-offs. The
// text is rewritten only when it changes, as the form writes its boxes.
void deriveSharedCutOffs(FormValues& v, ClockBoxes& boxes) {
  for (int ch = 1; ch < kChannelCount; ++ch) {
    int j = ch - 1;
    while (j >= 0 && v.clockSource[j] != v.clockSource[ch]) --j;
    if (j < 0) continue;
    boxes.fcFollows[ch] = true;
    const double from = bellmor_filter_clock_ratio(v.filterType[j]);
    const double to = bellmor_filter_clock_ratio(v.filterType[ch]);
    // A filter type outside the list has no ratio: the box keeps its text.
    if (from <= 0 || to <= 0) continue;
    const std::string text = fixedText(leadingNumber(v.fc[j]) * (from / to), 2);
    if (text != v.fc[ch]) v.fc[ch] = text;
  }
}

// The pacer's input is its clock's frequency: set by the highest channel (0..6; channel 7's
// clock source follows channel 6) on that clock, else typed into the input box.
void derivePacerInput(FormValues& v, ClockBoxes& boxes, BoardSetting& document) {
  const int source = v.pacerSource;
  document.m_pacerClockSource = source;
  // A pacer source outside the list names no clock: the input is left alone.
  if (!bellmor_is_internal_clock(source)) return;
  int j = kChannelCount - 2;
  while (j >= 0 && v.clockSource[j] != source) --j;
  if (j < 0) {
    document.m_clockFrequency[source] =
        readFrequency(v.pacerInput, document.m_clockFrequency[source]);
    return;
  }
  boxes.pacerInputFollows = true;
  const double ratio = bellmor_filter_clock_ratio(v.filterType[j]);
  if (ratio <= 0) return;
  const float clock = narrowToFloat(leadingNumber(v.fc[j]) * ratio);
  document.m_clockFrequency[source] = clock;
  v.pacerInput = fixedText(clock, 1);
}

// The pacer output: the source clock divided by the divider, 0 for divider 0.
std::string pacerOutput(const FormValues& v, const BoardSetting& document) {
  const int source = document.m_pacerClockSource;
  double output = 0.0;
  if (bellmor_is_internal_clock(source) && leadingInteger(v.pacerDivider) != 0)
    output = document.m_clockFrequency[source] / leadingNumber(v.pacerDivider);
  return fixedText(output, 1);
}

// The values of a setting with frequencies as `text` writes them and list indexes as `list`
// selects them.
FormModel formOf(const BoardSetting& d, std::string (*cutOffText)(float),
                 std::string (*clockText)(float), int32_t (*list)(int32_t index, int count)) {
  FormModel form;
  FormValues& v = form.values;
  v.boardNumber = std::to_string(d.m_boardNumber);
  if (bellmor_is_internal_clock(d.m_pacerClockSource))
    v.pacerInput = clockText(d.m_clockFrequency[d.m_pacerClockSource]);
  for (int ch = 0; ch < kChannelCount; ++ch) {
    v.bypass[ch] = d.m_bypass[ch];
    v.acCouple[ch] = d.m_acCouple[ch];
    v.gain[ch] = list(d.m_gain[ch], BELLMOR_GAIN_COUNT);
    v.filterType[ch] = list(d.m_filterType[ch], BELLMOR_FILTER_TYPE_COUNT);
    v.clockSource[ch] = list(d.m_clockSource[ch], BELLMOR_CLOCK_SOURCE_COUNT);
    v.fc[ch] = cutOffText(d.m_fc[ch]);
  }
  v.pacerSource = list(d.m_pacerClockSource, BELLMOR_PACER_SOURCE_COUNT);
  v.pacerDivider = std::to_string(d.m_pacerClockDivider);
  v.bandPassMode = d.m_bandPassMode;
  return form;
}

}  // namespace

FormModel FormModel::showing(const BoardSetting& document) {
  // The form's lists select nothing (-1) for an index outside them.
  return formOf(
      document, [](float fc) { return fixedText(fc, 2); },
      [](float clock) { return fixedText(clock, 1); },
      [](int32_t index, int count) { return index >= 0 && index < count ? index : -1; });
}

FormModel FormModel::asTyped(const BoardSetting& setting) {
  return formOf(setting, frequencyText, frequencyText, [](int32_t index, int) { return index; });
}

void FormModel::followEvenChannel(PairList list, int evenChannel, BoardSetting& document) {
  int32_t(&shown)[kChannelCount] = pairMember(list, values);
  shown[evenChannel + 1] = shown[evenChannel];
  pairMember(list, document)[evenChannel + 1] = shown[evenChannel];
}

void FormModel::followEvenChannels() {
  for (int ch = 0; ch < kChannelCount; ch += 2) {
    values.filterType[ch + 1] = values.filterType[ch];
    values.clockSource[ch + 1] = values.clockSource[ch];
  }
}

ClockBoxes FormModel::recalcClocks(BoardSetting& document) {
  ClockBoxes boxes;
  for (int ch = 0; ch < kChannelCount; ++ch)
    if (!values.bypass[ch]) boxes.fcShown[ch] = bellmor_is_internal_clock(values.clockSource[ch]);
  deriveSharedCutOffs(values, boxes);
  derivePacerInput(values, boxes, document);
  boxes.pacerOutput = pacerOutput(values, document);
  for (int ch = 2; ch < kChannelCount; ++ch) document.m_bypass[ch] = values.bypass[ch];
  return boxes;
}

std::optional<std::string> FormModel::clampedDivider(const std::string& text) {
  const int divider = leadingInteger(text);
  if (divider < 0) return "0";
  if (divider > 255) return "255";
  return std::nullopt;
}

BoardSetting FormModel::setting(const BoardSetting& document) const {
  BoardSetting s = document;
  const FormValues& v = values;
  s.m_boardNumber = leadingInteger(v.boardNumber);
  for (int ch = 0; ch < kChannelCount; ++ch) {
    s.m_bypass[ch] = v.bypass[ch];
    s.m_acCouple[ch] = v.acCouple[ch];
    s.m_gain[ch] = v.gain[ch];
    s.m_filterType[ch] = v.filterType[ch];
    s.m_clockSource[ch] = v.clockSource[ch];
    s.m_fc[ch] = readFrequency(v.fc[ch], document.m_fc[ch]);
  }
  s.m_pacerClockSource = v.pacerSource;
  s.m_pacerClockDivider = leadingInteger(v.pacerDivider);
  s.m_bandPassMode = v.bandPassMode;
  deriveClockFrequencies(s);
  return s;
}

bool FormModel::isFcOutOfRange(int channel) const {
  return IsFcOutOfRange(values.filterType[channel], leadingNumber(values.fc[channel]));
}

std::vector<OutOfRangeChannel> FormModel::outOfRangeChannels() const {
  std::vector<OutOfRangeChannel> refused;
  for (int ch = 0; ch < kChannelCount; ++ch)
    if (isFcOutOfRange(ch))
      refused.push_back({ch, leadingNumber(values.fc[ch]), values.filterType[ch],
                         fcRange(values.filterType[ch])});
  return refused;
}

CheckedApply FormModel::checkAndApply(const ApplyStep& apply) const {
  CheckedApply outcome;
  outcome.outOfRange = outOfRangeChannels();
  if (outcome.refused()) return outcome;
  outcome.resultIndex = apply(&outcome.profileStored);
  return outcome;
}

CheckedApply FormModel::checkAndApply(const BoardSetting& document, const BoardCalls& calls) const {
  const BoardSetting sent = setting(document);
  return checkAndApply(
      [&](bool* profileStored) { return ApplyToBoard(sent, calls, profileStored); });
}

FormModel FormModel::derivedFrom(const BoardSetting& setting) {
  FormModel form = asTyped(setting);
  BoardSetting scratch = setting;
  form.recalcClocks(scratch);
  return form;
}

BoardSetting derivedForApply(const BoardSetting& setting) {
  return FormModel::derivedFrom(setting).setting(setting);
}

BoardSetting withFormRules(const BoardSetting& setting) {
  FormModel form = FormModel::asTyped(setting);
  form.followEvenChannels();
  BoardSetting scratch = setting;
  form.recalcClocks(scratch);
  return form.setting(setting);
}

namespace {

// "a", "a and b", "a, b and c".
std::string spokenList(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i)
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return text;
}

// One group of channels with the same cut-off and filter type: "channels 2 and 3 (135000 Hz;
// '3F Elliptic 100kHz' takes 0 to 100000 Hz)".
std::string rangeGroupText(const std::vector<OutOfRangeChannel>& group) {
  std::vector<std::string> numbers;
  for (const OutOfRangeChannel& c : group) numbers.push_back(std::to_string(c.channel));
  const OutOfRangeChannel& first = group.front();
  const char* typeText = bellmor_filter_type_text(first.filterType);
  return (group.size() == 1 ? "channel " : "channels ") + spokenList(numbers) + " (" +
         hertzText(first.fc) + " Hz; " +
         (typeText && first.range
              ? "'" + std::string(typeText) + "' takes " + hertzText(first.range->least) + " to " +
                    hertzText(first.range->most) + " Hz)"
              : "filter type " + std::to_string(first.filterType) + " is not in the list)");
}

}  // namespace

std::optional<std::string> outOfRangeReport(const std::vector<OutOfRangeChannel>& channels) {
  if (channels.empty()) return std::nullopt;
  const auto sameCase = [](const OutOfRangeChannel& a, const OutOfRangeChannel& b) {
    return a.fc == b.fc && a.filterType == b.filterType;
  };
  std::vector<std::string> groups;
  for (size_t i = 0; i < channels.size();) {
    std::vector<OutOfRangeChannel> group{channels[i++]};
    while (i < channels.size() && sameCase(group.front(), channels[i]))
      group.push_back(channels[i++]);
    groups.push_back(rangeGroupText(group));
  }
  return "cut-off out of range on " + spokenList(groups);
}

}  // namespace bellmor::config
