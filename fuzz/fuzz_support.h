// What the fuzz targets share: a scratch folder for the files a parser reads, and splitting one
// input into the contents of several files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// A folder of this process, made on first use and removed when the process ends.
const std::filesystem::path& scratchFolder();

// Replaces the file's contents with `bytes`, creating its folders.
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// The input as `count` file contents: the pieces between NUL bytes, the last one taking the rest;
// missing pieces are empty. The files these targets feed hold text, so a NUL is free to separate.
std::vector<std::string> splitAtNul(const uint8_t* data, size_t size, size_t count);

inline std::string_view bytesOf(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
