// The binary form of a type library that holds only its library description. The same bytes are
// embedded in the library file and make up a standalone ".tlb" file.
//
// Layout, little-endian: "BTLB", u16 format (1), u16 name length, u16 help string length,
// u16 reserved (0), the 16-byte identifier (u32, u16, u16, 8 bytes), u16 major and u16 minor
// version, u32 locale, u32 system kind, then the name and the help string without terminators.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bellmor.h"

namespace bellmor::com {

inline constexpr uint32_t kSystemKindWin32 = 1;

struct TypeLibDescription {
  BELLMOR_GUID id;
  uint16_t major;
  uint16_t minor;
  uint32_t locale;
  uint32_t systemKind;
  std::string_view name;
  std::string_view helpString;
};

struct TypeLibAttributes {
  BELLMOR_GUID id;
  uint16_t major;
  uint16_t minor;
  uint32_t locale;
  uint32_t systemKind;
  std::string name;
  std::string helpString;
};

inline constexpr size_t kImageHeaderSize = 40;
inline constexpr size_t kMaxImageSize = kImageHeaderSize + 2 * 0xFFFF;

constexpr size_t imageSize(const TypeLibDescription& d) {
  return kImageHeaderSize + d.name.size() + d.helpString.size();
}

namespace detail {
constexpr void put16(uint8_t* out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
constexpr void put32(uint8_t* out, size_t at, uint32_t v) {
  put16(out, at, v & 0xFFFF);
  put16(out, at + 2, v >> 16);
}
}  // namespace detail

// Writes imageSize(d) bytes to `out`; usable at compile time for the embedded copy. Names longer
// than 65535 bytes do not fit the format.
constexpr void writeImage(const TypeLibDescription& d, uint8_t* out) {
  using detail::put16;
  using detail::put32;
  const char magic[] = "BTLB";
  for (size_t i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(magic[i]);
  put16(out, 4, 1);
  put16(out, 6, static_cast<uint32_t>(d.name.size()));
  put16(out, 8, static_cast<uint32_t>(d.helpString.size()));
  put16(out, 10, 0);
  put32(out, 12, d.id.data1);
  put16(out, 16, d.id.data2);
  put16(out, 18, d.id.data3);
  for (size_t i = 0; i < 8; ++i) out[20 + i] = d.id.data4[i];
  put16(out, 28, d.major);
  put16(out, 30, d.minor);
  put32(out, 32, d.locale);
  put32(out, 36, d.systemKind);
  size_t at = kImageHeaderSize;
  for (char c : d.name) out[at++] = static_cast<uint8_t>(c);
  for (char c : d.helpString) out[at++] = static_cast<uint8_t>(c);
}

template <size_t N>
constexpr std::array<uint8_t, N> makeImage(const TypeLibDescription& d) {
  std::array<uint8_t, N> image{};
  writeImage(d, image.data());
  return image;
}

std::vector<uint8_t> encodeTypeLib(const TypeLibDescription& d);

// Null for bytes that are not a complete image of the supported format.
std::optional<TypeLibAttributes> decodeTypeLib(std::span<const uint8_t> image);

}  // namespace bellmor::com
