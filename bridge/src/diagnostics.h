// The library's only output: diagnostic lines on standard output, each ending in a newline.
#pragma once

#include <cstdio>

namespace lattix {

inline void printDiagnostic(const char* line) {
  std::printf("%s\n", line);
}

}  // namespace lattix
