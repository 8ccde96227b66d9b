/*
 * Derives paths from a library's path and loads its type library from one of two places. Either
 * source passes through the same decoding step, and the path returned with the attributes tells
 * which one supplied them.
 */
#include "typelib_loader.h"

#include <fstream>
#include <vector>

#include "elf_section.h"
#include "embedded_typelib.h"

namespace bellmor::com {
namespace {

constexpr const char* kSeparators = "/\\:";

std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path, size_t maxSize) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes;
  char c;
  while (bytes.size() <= maxSize && in.get(c)) bytes.push_back(static_cast<uint8_t>(c));
  // The loop stops one byte past the limit, which is enough to detect an oversized file without
  // reading the rest.
  if (bytes.size() > maxSize) return std::nullopt;
  return bytes;
}

std::optional<TypeLibAttributes> decode(const std::optional<std::vector<uint8_t>>& image) {
  if (!image) return std::nullopt;
  return decodeTypeLib(*image);
}

}  // namespace

std::string typeLibFallbackPath(const std::string& libraryPath) {
  const size_t lastSeparator = libraryPath.find_last_of(kSeparators);
  const size_t componentStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
  const size_t dot = libraryPath.rfind('.');
  // A dot before the last component belongs to a folder: "/opt/v1.2/libx" becomes
  // "/opt/v1.2/libx.tlb". Only the last extension is replaced, so "libx.so.1" becomes
  // "libx.so.tlb".
  if (dot == std::string::npos || dot < componentStart) return libraryPath + ".tlb";
  return libraryPath.substr(0, dot) + ".tlb";
}

std::string folderOf(const std::string& path) {
  const size_t lastSeparator = path.find_last_of(kSeparators);
  return lastSeparator == std::string::npos ? std::string() : path.substr(0, lastSeparator + 1);
}

std::optional<LoadedTypeLib> loadTypeLib(const std::string& libraryPath) {
  if (libraryPath.empty()) return std::nullopt;
  // A section that is present but does not decode also leads on to the standalone file.
  if (auto embedded = decode(readElfSection(libraryPath, kTypeLibSection, kMaxImageSize))) {
    return LoadedTypeLib{std::move(*embedded), libraryPath};
  }
  const std::string fallback = typeLibFallbackPath(libraryPath);
  if (auto standalone = decode(readWholeFile(fallback, kMaxImageSize))) {
    return LoadedTypeLib{std::move(*standalone), fallback};
  }
  return std::nullopt;
}

}  // namespace bellmor::com
