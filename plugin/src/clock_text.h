// The set-up dialog's derived values: the filter clock that a channel pair uses, worked out from
// the pair's cut-off and filter type, and the pacer clock frequency, each as the text it shows.
#pragma once

#include <string>

#include "board_setup_record.h"

namespace bellmor::plugin {

// For a pair on internal clock s (0 to 3): clock s becomes the pair's cut-off times its filter
// type's clock ratio (single precision) and the text is that frequency. On an external clock
// (4 to 7) nothing changes and the text is " External". A stored filter type outside the list
// has no ratio: the clock keeps its frequency and the text shows it. A clock source outside
// 0 to 7 changes nothing and gives an empty text.
std::string UpdateFilterClock(BoardSetupRecord& record, int pair);

// The pacer clock source's filter clock divided by the divider, or " Disabled" for divider 0.
// A source outside 0 to 3 names no clock and gives an empty text.
std::string PacerClockText(const BoardSetupRecord& record);

}  // namespace bellmor::plugin
