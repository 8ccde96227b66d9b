/*
 * Converts a type library description to its byte image and back. Encoding relies on writeImage,
 * while decoding checks the header and total size before it copies any field, so both sides must
 * keep the same offsets.
 */
#include "typelib_image.h"

#include <cstring>

namespace bellmor::com {
namespace {

// Does no bounds check; the caller must know that both bytes exist.
uint32_t get16(std::span<const uint8_t> in, size_t at) {
  return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8;
}
uint32_t get32(std::span<const uint8_t> in, size_t at) {
  return get16(in, at) | get16(in, at + 2) << 16;
}

}  // namespace

std::vector<uint8_t> encodeTypeLib(const TypeLibDescription& d) {
  std::vector<uint8_t> image(imageSize(d));
  writeImage(d, image.data());
  return image;
}

std::optional<TypeLibAttributes> decodeTypeLib(std::span<const uint8_t> image) {
  // The size test comes first, so that the reads at fixed offsets below stay inside the 40-byte
  // header.
  if (image.size() < kImageHeaderSize || std::memcmp(image.data(), "BTLB", 4) != 0 ||
      get16(image, 4) != 1) {
    return std::nullopt;
  }
  const size_t nameSize = get16(image, 6);
  const size_t helpSize = get16(image, 8);
  // The size must match exactly, so truncated images and trailing bytes are both refused. Text
  // lengths of 10 and 24 need 74 bytes.
  if (image.size() != kImageHeaderSize + nameSize + helpSize) return std::nullopt;

  TypeLibAttributes a{};
  a.id.data1 = get32(image, 12);
  a.id.data2 = static_cast<uint16_t>(get16(image, 16));
  a.id.data3 = static_cast<uint16_t>(get16(image, 18));
  std::memcpy(a.id.data4, image.data() + 20, 8);
  a.major = static_cast<uint16_t>(get16(image, 28));
  a.minor = static_cast<uint16_t>(get16(image, 30));
  a.locale = get32(image, 32);
  a.systemKind = get32(image, 36);
  const auto* text = reinterpret_cast<const char*>(image.data() + kImageHeaderSize);
  a.name.assign(text, nameSize);
  a.helpString.assign(text + nameSize, helpSize);
  return a;
}

}  // namespace bellmor::com
