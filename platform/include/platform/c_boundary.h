// For the C++ libraries whose entry points are called from C (driver callbacks, library exports)
// or who call into such code: no C++ exception may unwind through a C caller. A library runs
// each such crossing in platform::contain(), which turns an exception into the failure result the
// entry point gives anyway and names it on standard error. C++ only, unlike the other headers.
#pragma once

#ifndef __cplusplus
#error "platform/c_boundary.h is for C++ code"
#endif

#include <cstdio>
#include <exception>

namespace platform {

// Names the exception being handled: "<library>: <call> failed: <what>".
inline void reportException(const char* library, const char* call) noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s failed: %s\n", library, call, e.what());
  } catch (...) {
    std::fprintf(stderr, "%s: %s failed\n", library, call);
  }
}

// body(), or `failure` when it throws.
template <typename Result, typename Body>
Result contain(const char* library, const char* call, Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    reportException(library, call);
    return failure;
  }
}

// body(); an exception from it is reported and goes no further.
template <typename Body>
void contain(const char* library, const char* call, Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    reportException(library, call);
  }
}

}  // namespace platform
