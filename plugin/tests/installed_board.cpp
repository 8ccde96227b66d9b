/*
 * Puts the shared recorder's call table in force while a RecordingBoard lives, and spells out the
 * call texts a default apply should leave in it.
 */
#include "installed_board.h"

namespace bellmor::plugin::testing {

using recording::call;

RecordingBoard::RecordingBoard(Installer install) : m_install(std::move(install)) {
  // Reset comes before installing, so the first call through the table lands in a fresh recorder.
  recording::boardRecorder().reset();
  m_install(&recording::recordingBoardCalls());
}

RecordingBoard::~RecordingBoard() {
  m_install(nullptr);
}

std::vector<std::string> DefaultApplyCalls() {
  std::vector<std::string> calls = {"OpenBoard(0)", "BypassChannel(0, 0)"};
  for (int c = 1; c < 8; ++c) calls.push_back(call("BypassChannel", c, 1));
  for (int c = 0; c < 8; ++c) calls.push_back(call("AC_Couple", c, 0));
  for (int c = 0; c < 8; ++c) calls.push_back(call("GainLevel", c, 1));
  // Pairs are addressed by their even channel: k = 3 gives ClockSource(6, 3).
  for (int k = 0; k < 4; ++k) calls.push_back(call("FilterType", 2 * k, 0));
  for (int k = 0; k < 4; ++k) calls.push_back(call("ClockSource", 2 * k, k));
  for (int n = 0; n < 4; ++n) calls.push_back(call("ClockFrequency", n, 1000000.0f));
  calls.push_back("PacerClock(0, 0)");
  calls.push_back("BandPassMode(0)");
  calls.push_back("CloseBoard(0)");
  return calls;
}

}  // namespace bellmor::plugin::testing
