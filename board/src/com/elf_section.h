// Reading one named section out of an ELF file of this machine's class, as stored on disk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bellmor::com {

// The contents of section `name` of the file at `path`; null when the file cannot be read, is not
// an ELF file of this machine's class, or has no such section with contents of at most
// `maxSize` bytes. Every offset and size in the file is checked against the file's length.
std::optional<std::vector<uint8_t>> readElfSection(const std::string& path, const std::string& name,
                                                   size_t maxSize);

}  // namespace bellmor::com
