// The settings form's model: the values of a setting as the form shows them (list selections,
// ticks and the texts of its number boxes) and every rule that the form keeps while a setting is
// edited and applied. Channels 2n and 2n+1 share one filter type and one clock source on the
// board, so the odd channel follows its even partner. A channel on the same clock as an earlier
// channel cannot choose its own cut-off: it follows from the earlier channel's, scaled by the two
// filter types' clock ratios. The pacer's input is its clock's frequency, and the internal clock
// frequencies follow from the cut-offs. Apply checks every cut-off against its filter type's
// range first. The configuration form reads its widgets into a model, calls it and writes the
// texts back; the tool and the Python module run the same rules on a setting, so every editor
// derives the same values.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board_calls.h"
#include "board_setting.h"
#include "filter_clocks.h"

namespace bellmor::config {

// The two lists of a channel pair that the even channel leads.
enum class PairList { FilterType, ClockSource };

// What the form shows. A list whose index names no entry reads -1 in the form.
struct FormValues {
  std::string boardNumber;
  int32_t bypass[kChannelCount] = {};
  int32_t acCouple[kChannelCount] = {};
  int32_t gain[kChannelCount] = {};
  int32_t filterType[kChannelCount] = {};
  int32_t clockSource[kChannelCount] = {};
  std::string fc[kChannelCount];
  int32_t pacerSource = 0;
  std::string pacerInput;
  std::string pacerDivider;
  int32_t bandPassMode = 0;
};

// What a recalculation says about the boxes, besides the texts it changes in the values.
struct ClockBoxes {
  // The channel's cut-off follows an earlier channel on its clock (its box is disabled); never
  // channel 0.
  bool fcFollows[kChannelCount] = {};
  // Whether the channel's cut-off box is shown: only on an internal clock. None for a bypassed
  // channel, whose box keeps its visibility.
  std::optional<bool> fcShown[kChannelCount];
  // The pacer input is the frequency of a channel's clock (its box is disabled).
  bool pacerInputFollows = false;
  std::string pacerOutput;
};

// A channel whose cut-off the range check refuses, with the range of its filter type (none when
// the filter type names no list entry).
struct OutOfRangeChannel {
  int channel = 0;
  double fc = 0.0;
  int filterType = 0;
  std::optional<FcRange> range;
};

// The outcome of the check-then-apply: either the refused channels (nothing was sent and the
// profile was not written), or the result index of the apply and whether the profile was stored.
struct CheckedApply {
  std::vector<OutOfRangeChannel> outOfRange;
  int resultIndex = 0;
  bool profileStored = false;

  bool refused() const { return !outOfRange.empty(); }
};

// Programs the board with the setting; gives the result index and tells through its argument
// whether the profile was stored (ApplyToBoard).
using ApplyStep = std::function<int(bool* profileStored)>;

class FormModel {
 public:
  FormValues values;

  // The form as filling it from a document leaves it, before its first recalculation: cut-offs
  // with two decimals, the pacer input with one (empty when the pacer source names no clock),
  // -1 for a list index that names no entry.
  static FormModel showing(const BoardSetting& document);
  // A setting edited as text, as the tool and the Python module take it: every frequency as the
  // shortest text that reads back as the same float, list indexes as they are.
  static FormModel asTyped(const BoardSetting& setting);
  // asTyped, then recalculated as the form does when it opens a setting: what Apply checks.
  static FormModel derivedFrom(const BoardSetting& setting);

  // The odd partner of `evenChannel` takes the even channel's selection of that list, in the
  // form and in the document (the form's list closed up).
  void followEvenChannel(PairList list, int evenChannel, BoardSetting& document);
  // Every pair at once: the odd channels take their even partners' filter types and clock sources.
  void followEvenChannels();

  // The form's recalculation: derived cut-offs of channels sharing a clock (texts changed in the
  // values), which boxes are shown and derived, the pacer's input and output. It writes into the
  // document what the form writes while the user edits: the pacer source, the pacer clock's
  // frequency and the bypass flags of channels 2..7.
  ClockBoxes recalcClocks(BoardSetting& document);

  // The text that replaces a typed divider below 0 ("0") or above 255 ("255"); none when it
  // stands.
  static std::optional<std::string> clampedDivider(const std::string& text);

  // The document as the form's values make it (the form's transfer into the document): every
  // number read from its text, then the internal clock frequencies from the cut-offs
  // (deriveClockFrequencies). Clocks that no channel uses keep the document's frequency.
  BoardSetting setting(const BoardSetting& document) const;

  // The range check of one channel or all eight; every channel is tested, bypassed ones and
  // those on an external clock included.
  bool isFcOutOfRange(int channel) const;
  std::vector<OutOfRangeChannel> outOfRangeChannels() const;

  // The range check, then, only when every cut-off is in range, `apply`.
  CheckedApply checkAndApply(const ApplyStep& apply) const;
  // The same, sending setting(document) with ApplyToBoard over `calls`.
  CheckedApply checkAndApply(const BoardSetting& document, const BoardCalls& calls) const;
};

// Runs the form's derivations on a setting as the tool and the Python module take it: the shared
// cut-offs and the clock frequencies follow as on Apply. The odd channels are left as they are:
// the form copies an even channel's list to its partner only when that list is changed.
BoardSetting derivedForApply(const BoardSetting& setting);
// Every rule at once, as the form would leave a setting: the odd channel of each pair follows the
// even one, then the shared cut-offs and the clock frequencies follow.
BoardSetting withFormRules(const BoardSetting& setting);

// The form's message for a setting that the range check refuses.
inline constexpr const char* kFcOutOfRangeMessage =
    "ERROR: Fc out of range on at least one channel.";
// One sentence naming each out-of-range channel with its cut-off and its filter type's range
// ("cut-off out of range on channels 4 and 5 (150000 Hz; '3F Elliptic 100kHz' takes 0 to
// 100000 Hz)"; channels next to each other with the same cut-off and type are named together);
// none when the list is empty.
std::optional<std::string> outOfRangeReport(const std::vector<OutOfRangeChannel>& channels);

}  // namespace bellmor::config
