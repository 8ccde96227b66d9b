#include "library_diagnostics.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace bellmor::tool {

DiagnosticsToStandardError::DiagnosticsToStandardError() {
  // What the tool wrote before must reach the real standard output first.
  std::cout.flush();
  std::fflush(stdout);
  savedOutput_ = dup(STDOUT_FILENO);
  if (savedOutput_ >= 0 && dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    close(savedOutput_);
    savedOutput_ = -1;
  }
}

DiagnosticsToStandardError::~DiagnosticsToStandardError() {
  if (savedOutput_ < 0) return;
  // The library's lines still buffered belong on standard error.
  std::fflush(stdout);
  dup2(savedOutput_, STDOUT_FILENO);
  close(savedOutput_);
}

}  // namespace bellmor::tool
