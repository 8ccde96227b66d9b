/*
 * Makes one temporary folder per process, registers its removal at exit, and turns fuzz input into
 * files and pieces of text. A failed mkdtemp or write aborts the process, so that no target goes
 * on without the file it is meant to read.
 */
#include "fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <system_error>

namespace fuzz {
namespace {

std::filesystem::path makeScratchFolder() {
  // mkdtemp replaces the six X characters in this string itself, so afterwards it holds the real
  // path.
  std::string pattern = (std::filesystem::temp_directory_path() / "bellmor-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("bellmor fuzz: cannot make a scratch folder");
    std::abort();
  }
  return pattern;
}

void removeScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(scratchFolder(), ignored);
}

}  // namespace

const std::filesystem::path& scratchFolder() {
  // Never destroyed, so that it is still there when the folder is removed at exit.
  static const std::filesystem::path* const folder = [] {
    const auto* made = new std::filesystem::path(makeScratchFolder());
    std::atexit(removeScratchFolder);
    return made;
  }();
  return *folder;
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "bellmor fuzz: cannot write %s\n", path.c_str());
    std::abort();
  }
}

// count must be at least 1. With count 2, the bytes a, NUL, b, NUL, c give "a" and then b, NUL, c
// as one piece.
std::vector<std::string> splitAtNul(const uint8_t* data, size_t size, size_t count) {
  std::vector<std::string> pieces(count);
  std::string_view rest = bytesOf(data, size);
  for (size_t i = 0; i + 1 < count; ++i) {
    const size_t end = rest.find('\0');
    pieces[i] = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  pieces[count - 1] = rest;
  return pieces;
}

}  // namespace fuzz
