// The window layer's C entry points run their bodies as function-try-blocks: a C++ exception
// (out of memory, mostly, inside Qt) ends the call with its failure result and a line on standard
// error (platform/c_boundary.h), instead of ending the process at the noexcept that C callers
// rely on.
#pragma once

#include "platform/c_boundary.h"

namespace winui {

// Names the exception being handled and gives the call's failure result.
template <typename Result>
Result failed(const char* call, Result failure) noexcept {
  platform::reportException("winui", call);
  return failure;
}

}  // namespace winui
