// Channel settings and the pacer clock: each accepted call writes its whole shadow word, each
// rejected call writes nothing.
#include <functional>
#include <vector>

#include "board_fixture.h"

namespace {

using fake::Call;

// One row of the table. The writes list holds just what the call under test sends; an empty list
// demands that it sends nothing.
struct Scenario {
  const char* name;
  std::function<void()> earlier;  // accepted calls made before the one under test
  std::function<int()> call;
  int result;
  std::vector<Call> writes;  // the writes of the call under test
};

// For rows whose call under test is the first one on the freshly opened board.
const auto nothing = [] {};

// How the expected words are built. Word 0x100 has four bits per channel holding a gain code, not
// the index: index 10 on channel 1 gives 0xB0. In word 0x200 the clock source takes three bits per
// channel pair from bit 8: source 7 on channel 5 is 7 << 14, or 0x1C000, on top of 0x3FC00000. In
// word 0x300 each pair has a filter bit from bit 12. Pacer dividers from 3 up are stored as
// divider - 2 above the two source bits: 2 / 129 gives 127 << 2 | 2, or 0x1FE. Dividers 0 and 1
// set 0x400 and 0x800 instead.
std::vector<Scenario> scenarios() {
  return {
      {"gain of channel 3 at index 0",
       nothing,
       [] { return BELLMOR_GainLevel(3, 0); },
       SUCCESSFUL,
       {wordWrite(0x100, 0x0000C000)}},
      {"gain of channel 1 kept when channel 6 is set",
       [] { BELLMOR_GainLevel(1, 10); },
       [] { return BELLMOR_GainLevel(6, 7); },
       SUCCESSFUL,
       {wordWrite(0x100, 0x070000B0)}},
      {"gain channel 8",
       nothing,
       [] { return BELLMOR_GainLevel(8, 0); },
       ERROR_CHANNEL_NUMBER_OUT_OF_RANGE,
       {}},
      {"gain index 11",
       nothing,
       [] { return BELLMOR_GainLevel(0, 11); },
       ERROR_GAIN_OUT_OF_RANGE,
       {}},
      {"gain index -1",
       nothing,
       [] { return BELLMOR_GainLevel(0, -1); },
       ERROR_GAIN_OUT_OF_RANGE,
       {}},
      {"bypass channel 0",
       nothing,
       [] { return BELLMOR_BypassChannel(0, 0); },
       SUCCESSFUL,
       {wordWrite(0x200, 0x3F800000)}},
      {"bypass channel -1",
       nothing,
       [] { return BELLMOR_BypassChannel(-1, 0); },
       ERROR_CHANNEL_NUMBER_OUT_OF_RANGE,
       {}},
      {"DC coupling of channel 7",
       nothing,
       [] { return BELLMOR_AC_Couple(7, 0); },
       SUCCESSFUL,
       {wordWrite(0x200, 0x3FC00080)}},
      {"AC coupling of channel 7 again",
       [] { BELLMOR_AC_Couple(7, 0); },
       [] { return BELLMOR_AC_Couple(7, 1); },
       SUCCESSFUL,
       {wordWrite(0x200, 0x3FC00000)}},
      {"filter type 13 on channel 6",
       nothing,
       [] { return BELLMOR_FilterType(6, 13); },
       SUCCESSFUL,
       {wordWrite(0x300, 0x8000)}},
      {"filter type 4 on channel 7 clears the pair's bit",
       [] { BELLMOR_FilterType(6, 13); },
       [] { return BELLMOR_FilterType(7, 4); },
       SUCCESSFUL,
       {wordWrite(0x300, 0)}},
      {"filter type index is not range-checked",
       nothing,
       [] { return BELLMOR_FilterType(0, 1000001); },
       SUCCESSFUL,
       {wordWrite(0x300, 0x1000)}},
      {"clock source 7 on channel 5",
       nothing,
       [] { return BELLMOR_ClockSource(5, 7); },
       SUCCESSFUL,
       {wordWrite(0x200, 0x3FC1C000)}},
      {"clock source of a pair replaced",
       [] { BELLMOR_ClockSource(0, 7); },
       [] { return BELLMOR_ClockSource(1, 2); },
       SUCCESSFUL,
       {wordWrite(0x200, 0x3FC00200)}},
      {"clock source 8",
       nothing,
       [] { return BELLMOR_ClockSource(0, 8); },
       ERROR_CLOCK_SOURCE_OUT_OF_RANGE,
       {}},
      {"band-pass with flag 2",
       nothing,
       [] { return BELLMOR_BandPassMode(2); },
       SUCCESSFUL,
       {wordWrite(0x200, 0x3FD00000)}},
      {"band-pass off",
       [] { BELLMOR_BandPassMode(1); },
       [] { return BELLMOR_BandPassMode(0); },
       SUCCESSFUL,
       {wordWrite(0x200, 0x3FC00000)}},
      {"pacer 0 / 0",
       nothing,
       [] { return BELLMOR_PacerClock(0, 0); },
       SUCCESSFUL,
       {wordWrite(0x300, 0x400)}},
      {"pacer 1 / 1",
       nothing,
       [] { return BELLMOR_PacerClock(1, 1); },
       SUCCESSFUL,
       {wordWrite(0x300, 0x801)}},
      {"pacer 3 / 3",
       nothing,
       [] { return BELLMOR_PacerClock(3, 3); },
       SUCCESSFUL,
       {wordWrite(0x300, 0x007)}},
      {"pacer 2 / 129",
       nothing,
       [] { return BELLMOR_PacerClock(2, 129); },
       SUCCESSFUL,
       {wordWrite(0x300, 0x1FE)}},
      {"pacer 1 / 10",
       nothing,
       [] { return BELLMOR_PacerClock(1, 10); },
       SUCCESSFUL,
       {wordWrite(0x300, 0x021)}},
      {"pacer keeps the filter-type bits",
       [] { BELLMOR_FilterType(0, 1); },
       [] { return BELLMOR_PacerClock(0, 0); },
       SUCCESSFUL,
       {wordWrite(0x300, 0x1400)}},
      {"pacer divider bits replaced",
       [] { BELLMOR_PacerClock(3, 129); },
       [] { return BELLMOR_PacerClock(0, 1); },
       SUCCESSFUL,
       {wordWrite(0x300, 0x800)}},
      {"pacer sources 4 to 7 alias",
       nothing,
       [] { return BELLMOR_PacerClock(6, 1); },
       SUCCESSFUL,
       {wordWrite(0x300, 0x800)}},
      {"pacer divider 2",
       nothing,
       [] { return BELLMOR_PacerClock(0, 2); },
       ERROR_CLOCK_SOURCE_OUT_OF_RANGE,
       {}},
      {"pacer divider 130",
       nothing,
       [] { return BELLMOR_PacerClock(0, 130); },
       ERROR_CLOCK_DIVIDER_OUT_OF_RANGE,
       {}},
      {"pacer divider -1",
       nothing,
       [] { return BELLMOR_PacerClock(0, -1); },
       ERROR_CLOCK_DIVIDER_OUT_OF_RANGE,
       {}},
      {"pacer source checked first",
       nothing,
       [] { return BELLMOR_PacerClock(9, 200); },
       ERROR_CLOCK_SOURCE_OUT_OF_RANGE,
       {}},
      {"filter type after a refused pacer call",
       [] {
         // Accepted: leaves (5 - 2) << 2 | 2, or 0x00E, in the shadow word.
         BELLMOR_PacerClock(2, 5);
         // Refused, and it must leave the shadow word alone as well as the board. The filter call
         // then adds 0x2000 for channel 2 to the kept 0x00E, giving 0x200E. Had the refused call
         // cleared or changed the pacer bits, the fault would show only in this later write.
         BELLMOR_PacerClock(0, 2);
       },
       [] { return BELLMOR_FilterType(2, 1); },
       SUCCESSFUL,
       {wordWrite(0x300, 0x200E)}},
  };
}

// Runs the rows one after another in a single test: fresh state, preparing calls, cleared log,
// then the call under test with its result and writes compared.
TEST_F(BoardTest, EachSettingWritesItsWholeWord) {
  for (const Scenario& s : scenarios()) {
    // Adds the row's name to a failure message, since all rows share the same two checks.
    SCOPED_TRACE(s.name);
    // The shadow words outlive a call, so without this the bits set by one row would turn up in
    // the words expected by the next.
    fake::reset();
    // The reset also wiped the board library's state, so the board is opened anew for each row.
    openBoard();
    s.earlier();
    // Empties only the log. The shadow words set by the opening and the earlier calls stay, and
    // those are what the call under test has to preserve.
    fake::bridge().calls.clear();
    EXPECT_EQ(s.call(), s.result);
    // The whole list is compared, so a second write or one to another offset fails too. Bridge
    // calls other than control word writes are left out of the comparison.
    EXPECT_EQ(fake::wordWrites(), s.writes);
  }
}

}  // namespace
