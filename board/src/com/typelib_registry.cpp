/*
 * Stores each registration as one line of text whose first four fields, joined by tabs, form the
 * key that decides whether two lines mean the same library. Registering and unregistering both
 * read the whole file, leave out the lines with the library's key and hand the remainder to
 * replaceFile. No state is kept between calls, so each one works from the file as it stands.
 */
#include "typelib_registry.h"

#include <cstdio>
#include <fstream>

#include "hresult.h"
#include "platform/files.h"
#include "platform/user_folders.h"

namespace bellmor::com {
namespace {

// Four key fields plus help string, path and help folder; a line with any other count is not an
// entry.
constexpr int kFields = 7;

std::optional<std::string> registryFolder() {
  const auto base = platform::userFolderPath(platform::UserFolder::Data);
  if (!base) return std::nullopt;
  return *base + "/bellmor";
}

// Eight digits of a 32-bit value and the terminator fill the buffer. The width is a minimum, so
// 0x409 with one digit still gives "409".
std::string hex(uint32_t value, int digits) {
  char text[9];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
  return text;
}

// The first two bytes of data4 form the fourth group, as in
// {6F1C2A4E-93B7-4D5A-8E21-B3C7D05A9F16}.
std::string guidText(const BELLMOR_GUID& g) {
  std::string text = "{" + hex(g.data1, 8) + "-" + hex(g.data2, 4) + "-" + hex(g.data3, 4) + "-";
  for (int i = 0; i < 8; ++i) {
    if (i == 2) text += "-";
    text += hex(g.data4[i], 2);
  }
  return text + "}";
}

std::string systemKindText(uint32_t kind) {
  switch (kind) {
    case 0:
      return "win16";
    case 1:
      return "win32";
    case 2:
      return "mac";
    case 3:
      return "win64";
    default:
      return std::to_string(kind);
  }
}

// A tab would add a field and a line end would split the entry, so parseLine could not read it
// back.
bool fitsOneField(const std::string& text) {
  return text.find_first_of("\t\r\n") == std::string::npos;
}

// Empty fields are kept, so an entry with an empty help string still splits into seven.
std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    fields.push_back(line.substr(start, tab - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

// Rejoins the first four fields exactly as registryKey builds them, because keys are compared as
// plain strings.
std::optional<RegistryEntry> parseLine(const std::string& line) {
  const std::vector<std::string> f = splitFields(line);
  if (f.size() != kFields) return std::nullopt;
  return RegistryEntry{f[0] + "\t" + f[1] + "\t" + f[2] + "\t" + f[3], f[4], f[5], f[6]};
}

std::string formatEntry(const RegistryEntry& e) {
  return e.key + "\t" + e.helpString + "\t" + e.path + "\t" + e.helpFolder;
}

std::vector<std::string> readLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool isEntryOf(const std::string& line, const std::string& key) {
  const auto entry = parseLine(line);
  return entry && entry->key == key;
}

// Replaces the registry atomically, so that a reader sees either the old or the new registry,
// never a part, and a killed program leaves no temporary file.
bool replaceFile(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  std::string reason;
  return platform::writeFileAtomically(path, text, {}, &reason);
}

}  // namespace

std::optional<std::string> registryFilePath() {
  const auto folder = registryFolder();
  if (!folder) return std::nullopt;
  return *folder + "/typelibs";
}

// For version 1.0, locale 0x409 and kind 1 the text after the identifier is "1.0", "409", "win32".
// Changing this format would stop lines already stored from matching.
std::string registryKey(const TypeLibAttributes& a) {
  return guidText(a.id) + "\t" + std::to_string(a.major) + "." + std::to_string(a.minor) + "\t" +
         hex(a.locale, 1) + "\t" + systemKindText(a.systemKind);
}

std::vector<RegistryEntry> readRegistry() {
  std::vector<RegistryEntry> entries;
  const auto path = registryFilePath();
  if (!path) return entries;
  for (const std::string& line : readLines(*path)) {
    if (auto entry = parseLine(line)) entries.push_back(std::move(*entry));
  }
  return entries;
}

BELLMOR_HRESULT registerTypeLib(const TypeLibAttributes& attributes, const std::string& path,
                                const std::string& helpFolder) {
  const RegistryEntry entry{registryKey(attributes), attributes.helpString, path, helpFolder};
  // The key needs no check: it holds only digits, fixed words and its own separators.
  if (!fitsOneField(entry.helpString) || !fitsOneField(path) || !fitsOneField(helpFolder)) {
    return kInvalidArgument;
  }
  const auto folder = registryFolder();
  const auto file = registryFilePath();
  std::string reason;
  if (!folder || !file || !platform::createFolders(*folder, &reason)) return kRegistryAccess;

  std::vector<std::string> lines;
  // Drops every line with this key, duplicates too; the new entry then goes last.
  for (std::string& line : readLines(*file)) {
    if (!isEntryOf(line, entry.key)) lines.push_back(std::move(line));
  }
  lines.push_back(formatEntry(entry));
  return replaceFile(*file, lines) ? kOk : kRegistryAccess;
}

// A missing file reads as no lines, so nothing is found and no file is created.
void unregisterTypeLib(const TypeLibAttributes& attributes) {
  const auto file = registryFilePath();
  if (!file) return;
  const std::string key = registryKey(attributes);
  std::vector<std::string> kept;
  bool found = false;
  for (std::string& line : readLines(*file)) {
    if (isEntryOf(line, key)) {
      found = true;
    } else {
      kept.push_back(std::move(line));
    }
  }
  if (found) replaceFile(*file, kept);
}

}  // namespace bellmor::com
