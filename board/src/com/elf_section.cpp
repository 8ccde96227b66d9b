/*
 * Finds a section of an ELF file by name and returns its bytes. The file header leads to the
 * section header table, that table to the section holding the names, and each header's name is
 * then compared with the wanted one. File reads go through FileReader, and a step that fails ends
 * the search with a null result.
 */
#include "elf_section.h"

#include <link.h>

#include <cstring>
#include <fstream>

namespace bellmor::com {
namespace {

using Ehdr = ElfW(Ehdr);
using Shdr = ElfW(Shdr);

#if __ELF_NATIVE_CLASS == 64
constexpr unsigned char kNativeClass = ELFCLASS64;
#else
constexpr unsigned char kNativeClass = ELFCLASS32;
#endif

// Bounds-checked reads from one open file.
class FileReader {
 public:
  explicit FileReader(const std::string& path) : in_(path, std::ios::binary) {
    if (in_) {
      in_.seekg(0, std::ios::end);
      size_ = static_cast<uint64_t>(in_.tellg());
    }
  }
  bool ok() const { return static_cast<bool>(in_); }

  bool read(uint64_t offset, void* out, uint64_t count) {
    // Compares count with the room left, because offset + count could wrap around. In a 100-byte
    // file, offset 90 with count 20 is refused since only 10 bytes remain.
    if (offset > size_ || count > size_ - offset) return false;
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
    return static_cast<bool>(in_);
  }

 private:
  std::ifstream in_;
  uint64_t size_ = 0;
};

bool validHeader(const Ehdr& h) {
  // The table is read straight into Shdr objects, so the entry size must match exactly. The last
  // test keeps the later index into the sections in range.
  return std::memcmp(h.e_ident, ELFMAG, SELFMAG) == 0 && h.e_ident[EI_CLASS] == kNativeClass &&
         h.e_shentsize == sizeof(Shdr) && h.e_shnum > 0 && h.e_shstrndx < h.e_shnum;
}

std::optional<std::vector<uint8_t>> readContents(FileReader& file, const Shdr& section,
                                                 size_t maxSize) {
  // A NOBITS section has a size but no bytes in the file. The size limit is applied before the
  // vector is allocated.
  if (section.sh_type == SHT_NOBITS || section.sh_size > maxSize) return std::nullopt;
  std::vector<uint8_t> contents(section.sh_size);
  if (!file.read(section.sh_offset, contents.data(), contents.size())) return std::nullopt;
  return contents;
}

}  // namespace

std::optional<std::vector<uint8_t>> readElfSection(const std::string& path, const std::string& name,
                                                   size_t maxSize) {
  constexpr size_t kMaxNameTable = 1u << 20;
  FileReader file(path);
  if (!file.ok()) return std::nullopt;

  Ehdr header{};
  if (!file.read(0, &header, sizeof header) || !validHeader(header)) return std::nullopt;
  std::vector<Shdr> sections(header.e_shnum);
  if (!file.read(header.e_shoff, sections.data(), sections.size() * sizeof(Shdr))) {
    return std::nullopt;
  }
  const auto names = readContents(file, sections[header.e_shstrndx], kMaxNameTable);
  if (!names) return std::nullopt;

  for (const Shdr& section : sections) {
    const size_t at = section.sh_name;
    // The name and its terminator must both fit: with 10 bytes left in the table, a name of 10
    // characters is skipped.
    if (at >= names->size() || names->size() - at <= name.size()) continue;
    const bool matches = std::memcmp(names->data() + at, name.data(), name.size()) == 0 &&
                         (*names)[at + name.size()] == '\0';
    // The first section with this name decides; if it cannot be read or is too large, no later one
    // is tried.
    if (matches) return readContents(file, section, maxSize);
  }
  return std::nullopt;
}

}  // namespace bellmor::com
