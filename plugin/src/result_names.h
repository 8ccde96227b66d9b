// The result line's texts: for result code -n (n = 0 to 28) the code's name with blanks before
// and after it, exactly 64 characters, as the set-up dialog shows it.
#pragma once

#include <string>

namespace bellmor::plugin {

inline constexpr int kResultNameWidth = 64;

// Entry n of the result-name table, for n = 0 to 28; null outside.
const char* ResultNameEntry(int n);

// The result line for a stored result code: the table's entry for -code, or for a code outside
// 0 to -28 a line of the same width naming the code by its number.
std::string ResultLineText(int resultCode);

}  // namespace bellmor::plugin
