// Process-wide state of the library: zero at load, never freed, not locked (callers serialise
// their calls).
#pragma once

#include <cstdint>

#include "platform/device.h"

namespace lattix {

struct LibraryState {
  // 0 at load; 1 from the first count that finds cards through the PCI driver or opens the
  // counting driver, to the end of the process.
  int mode = 0;
  // An 8-character vendor name with its terminating zero, then two extension bytes.
  char vendorText[11] = {};
  // The counting driver's connection that the latest count opened.
  PLATFORM_HANDLE countingDriver = PLATFORM_INVALID_HANDLE;
};

extern LibraryState library;

inline bool libraryActive() {
  return library.mode == 1;
}

}  // namespace lattix
