/*
 * Derives the mask that wraps offsets into a window: a length of 0x600 gives 0x7FF.
 */
#include <bit>

#include "session.h"

namespace lattix {

uint32_t windowMask(uint32_t length) {
  constexpr uint32_t kLargestMask = 0x7FFFFFFF;
  if (length <= 1) return 0;
  // std::bit_ceil is undefined when its result does not fit, so lengths above 0x80000000 stop
  // here.
  if (length > kLargestMask + 1u) return kLargestMask;
  return std::bit_ceil(length) - 1;
}

}  // namespace lattix
