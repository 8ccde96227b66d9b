/*
 * Stands in for the board library by logging each call as text and returning a configured answer.
 * The table's functions capture nothing, so they reach the recorder through g_board, which allows
 * one live recorder at a time. The constructor sets that pointer before installing the table, and
 * the destructor removes the table before clearing it.
 */
#include "recording_board.h"

#include <cstdio>

namespace bellmor::plugin::testing {
namespace {

RecordingBoard* g_board = nullptr;

std::string Call(const char* name, int a) {
  return std::string(name) + "(" + std::to_string(a) + ")";
}

std::string Call(const char* name, int a, int b) {
  return std::string(name) + "(" + std::to_string(a) + ", " + std::to_string(b) + ")";
}

// Prints one decimal, as in "ClockFrequency(0, 1000000.0)". Pass a float: a double would be
// ambiguous between this overload and the int one.
std::string Call(const char* name, int a, float b) {
  char text[96];
  std::snprintf(text, sizeof text, "%s(%d, %.1f)", name, a, static_cast<double>(b));
  return text;
}

}  // namespace

RecordingBoard::RecordingBoard(Installer install) : m_install(std::move(install)) {
  g_board = this;
  m_install(&Table());
}

RecordingBoard::~RecordingBoard() {
  m_install(nullptr);
  g_board = nullptr;
}

int RecordingBoard::Record(const std::string& call) {
  m_calls.push_back(call);
  // The call is already logged, so refused calls appear too. Opens are matched by prefix and
  // ignore m_answers.
  if (call.rfind("OpenBoard", 0) == 0) return m_openResult;
  const auto answer = m_answers.find(call);
  return answer == m_answers.end() ? 0 : answer->second;
}

// Entries are matched to BoardCalls by position, and many share a signature, so a swapped pair
// would compile but log wrong names.
const BoardCalls& RecordingBoard::Table() {
  static const BoardCalls table = {
      [](int b) { return g_board->Record(Call("OpenBoard", b)); },
      [](int b) { return g_board->Record(Call("CloseBoard", b)); },
      [](int c, int v) { return g_board->Record(Call("BypassChannel", c, v)); },
      [](int c, int v) { return g_board->Record(Call("AC_Couple", c, v)); },
      [](int c, int v) { return g_board->Record(Call("GainLevel", c, v)); },
      [](int c, int v) { return g_board->Record(Call("FilterType", c, v)); },
      [](int c, int v) { return g_board->Record(Call("ClockSource", c, v)); },
      [](int n, float f) { return g_board->Record(Call("ClockFrequency", n, f)); },
      [](int s, int d) { return g_board->Record(Call("PacerClock", s, d)); },
      [](int on) { return g_board->Record(Call("BandPassMode", on)); },
  };
  return table;
}

std::vector<std::string> DefaultApplyCalls() {
  std::vector<std::string> calls = {"OpenBoard(0)", "BypassChannel(0, 0)"};
  for (int c = 1; c < 8; ++c) calls.push_back(Call("BypassChannel", c, 1));
  for (int c = 0; c < 8; ++c) calls.push_back(Call("AC_Couple", c, 0));
  for (int c = 0; c < 8; ++c) calls.push_back(Call("GainLevel", c, 1));
  // Set once per pair through its even channel: pair 3 uses channel 6.
  for (int k = 0; k < 4; ++k) calls.push_back(Call("FilterType", 2 * k, 0));
  for (int k = 0; k < 4; ++k) calls.push_back(Call("ClockSource", 2 * k, k));
  for (int n = 0; n < 4; ++n) calls.push_back(Call("ClockFrequency", n, 1000000.0f));
  calls.push_back("PacerClock(0, 0)");
  calls.push_back("BandPassMode(0)");
  calls.push_back("CloseBoard(0)");
  return calls;
}

}  // namespace bellmor::plugin::testing
