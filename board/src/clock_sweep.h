// The clock synthesis table: one line per 3 % step of cut-off frequency from 0.1 Hz, with the
// clock at 50 times the cut-off, computed with the nominal calibration so that the table does not
// depend on a board.
#pragma once

#include <cstdio>

namespace bellmor {

// Writes the table to `out`; write errors are not reported.
void writeClockSweep(std::FILE* out);

}  // namespace bellmor
