#include "iova.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

namespace platform::linux_pci {

namespace {

constexpr uint64_t kPage = 4096;
// Nothing a card is told is 0, and the low megabyte, where firmware ranges lie on some machines,
// stays clear even where the kernel does not report them.
constexpr uint64_t kLowest = 0x100000;
constexpr uint64_t kEnd = 0x100000000ull;  // 4 GiB: the reach of a 32-bit card
constexpr IovaRange kInterruptWindow{0xFEE00000ull, 0xFEEFFFFFull};

}  // namespace

std::vector<IovaRange> parseReservedRegions(std::string_view text) {
  std::vector<IovaRange> ranges;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string line(text.substr(start, end - start));
    start = end + 1;
    IovaRange range;
    char kind[32];
    if (std::sscanf(line.c_str(), "%" SCNx64 " %" SCNx64 " %31s", &range.first, &range.last,
                    kind) == 3 &&
        range.first <= range.last) {
      ranges.push_back(range);
    }
  }
  return ranges;
}

std::vector<IovaRange> alwaysReserved() {
  return {kInterruptWindow};
}

std::optional<uint64_t> chooseIova(uint64_t bytes, std::vector<IovaRange> taken) {
  if (bytes == 0 || bytes > kEnd) return std::nullopt;
  const uint64_t size = (bytes + kPage - 1) / kPage * kPage;
  std::sort(taken.begin(), taken.end(),
            [](const IovaRange& a, const IovaRange& b) { return a.first < b.first; });
  uint64_t candidate = kLowest;
  for (const IovaRange& range : taken) {
    if (range.last < candidate) continue;
    if (range.first >= candidate && range.first - candidate >= size) break;  // fits before it
    if (range.last >= kEnd - 1) return std::nullopt;
    candidate = (range.last + 1 + kPage - 1) / kPage * kPage;
  }
  if (candidate > kEnd || kEnd - candidate < size) return std::nullopt;
  return candidate;
}

}  // namespace platform::linux_pci
