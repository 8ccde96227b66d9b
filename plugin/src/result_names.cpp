/*
 * Makes the fixed-width result lines. Codes 0 to -28 select a ready entry by their negated value;
 * other codes are formatted on request, and both ways pad through Padded().
 */
#include "result_names.h"

#include <array>
#include <cstdio>

#include "bellmor_common.h"

namespace bellmor::plugin {
namespace {

// Blanks before each name; blanks after it fill the text to 64 characters.
constexpr std::array<int, BELLMOR_RESULT_COUNT> kLeadingBlanks = {
    35, 24, 28, 25, 25, 23, 25, 28, 25, 23, 27, 27, 27, 24, 24,
    24, 26, 27, 24, 27, 23, 26, 27, 19, 12, 19, 14, 18, 4};

std::string Padded(int leadingBlanks, const std::string& text) {
  std::string line(static_cast<size_t>(leadingBlanks), ' ');
  line += text;
  if (line.size() < kResultNameWidth) line.resize(kResultNameWidth, ' ');
  return line;
}

const std::array<std::string, BELLMOR_RESULT_COUNT>& Table() {
  // Built once, at the first call, and kept, so the pointers from ResultNameEntry stay valid.
  static const auto table = [] {
    std::array<std::string, BELLMOR_RESULT_COUNT> entries;
    for (int n = 0; n < BELLMOR_RESULT_COUNT; ++n)
      entries[n] = Padded(kLeadingBlanks[n], bellmor_result_name(n));
    return entries;
  }();
  return table;
}

}  // namespace

const char* ResultNameEntry(int n) {
  if (n < 0 || n >= BELLMOR_RESULT_COUNT) return nullptr;
  return Table()[n].c_str();
}

std::string ResultLineText(int resultCode) {
  // Negating in 64 bits keeps INT_MIN defined.
  const long long n = -static_cast<long long>(resultCode);
  if (n >= 0 && n < BELLMOR_RESULT_COUNT) return ResultNameEntry(static_cast<int>(n));
  char text[kResultNameWidth + 1];
  const int length = std::snprintf(text, sizeof text, "UNKNOWN RESULT CODE %d", resultCode);
  // Centres the text: code -29 gives 23 characters, so (64 - 23) / 2 = 20 blanks go before it and
  // Padded() adds 21 after.
  return Padded((kResultNameWidth - length) / 2, text);
}

}  // namespace bellmor::plugin
