// Applying a loaded setting as "bellmor apply" does: the form's derived cut-offs and clocks, the
// range check, the apply with its record, and the warnings and result it reports.
#pragma once

#include <ostream>

#include "board_setting.h"

namespace bellmor::tool {

// Applies `setting` to the board it names. Warnings and a failure go to standard error, the
// success line to `resultOut` (JSON to standard output with `json`). Returns the exit status.
int applySettingAndReport(const config::BoardSetting& setting, bool json, std::ostream& resultOut);

}  // namespace bellmor::tool
