#include <bit>

#include "library_state.h"
#include "session.h"

namespace lattix {

const LATTIX_Window* usableWindow(const LATTIX_Session* session, uint32_t window) {
  if (!libraryActive() || session == nullptr || window >= kWindowCount) return nullptr;
  const LATTIX_Window& candidate = session->windows[window];
  return candidate.accessAddress != 0 ? &candidate : nullptr;
}

uint32_t windowMask(uint32_t length) {
  constexpr uint32_t kLargestMask = 0x7FFFFFFF;
  if (length <= 1) return 0;
  if (length > kLargestMask + 1u) return kLargestMask;
  return std::bit_ceil(length) - 1;
}

}  // namespace lattix
