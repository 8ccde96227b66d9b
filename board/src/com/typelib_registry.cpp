#include "typelib_registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "hresult.h"

namespace bellmor::com {
namespace {

constexpr int kKeyFields = 4;
constexpr int kFields = 7;

std::optional<std::string> dataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share";
  return std::nullopt;
}

std::optional<std::string> registryFolder() {
  const auto base = dataHome();
  if (!base) return std::nullopt;
  return *base + "/bellmor";
}

std::string hex(uint32_t value, int digits) {
  char text[9];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
  return text;
}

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

bool fitsOneField(const std::string& text) {
  return text.find_first_of("\t\r\n") == std::string::npos;
}

std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    fields.push_back(line.substr(start, tab - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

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

// Creates each missing folder of `folder` (an absolute path), private to the user.
bool makeFolders(const std::string& folder) {
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes the lines to a temporary file beside `path` and renames it over `path`, so that a reader
// sees either the old or the new registry, never a part.
bool replaceFile(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (written && closed && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

}  // namespace

std::optional<std::string> RegistryFilePath() {
  const auto folder = registryFolder();
  if (!folder) return std::nullopt;
  return *folder + "/typelibs";
}

std::string RegistryKey(const TypeLibAttributes& a) {
  return guidText(a.id) + "\t" + std::to_string(a.major) + "." + std::to_string(a.minor) + "\t" +
         hex(a.locale, 1) + "\t" + systemKindText(a.systemKind);
}

std::vector<RegistryEntry> ReadRegistry() {
  std::vector<RegistryEntry> entries;
  const auto path = RegistryFilePath();
  if (!path) return entries;
  for (const std::string& line : readLines(*path)) {
    if (auto entry = parseLine(line)) entries.push_back(std::move(*entry));
  }
  return entries;
}

BELLMOR_HRESULT RegisterTypeLib(const TypeLibAttributes& attributes, const std::string& path,
                                const std::string& helpFolder) {
  const RegistryEntry entry{RegistryKey(attributes), attributes.helpString, path, helpFolder};
  if (!fitsOneField(entry.helpString) || !fitsOneField(path) || !fitsOneField(helpFolder)) {
    return kInvalidArgument;
  }
  const auto folder = registryFolder();
  const auto file = RegistryFilePath();
  if (!folder || !file || !makeFolders(*folder)) return kRegistryAccess;

  std::vector<std::string> lines;
  for (std::string& line : readLines(*file)) {
    if (!isEntryOf(line, entry.key)) lines.push_back(std::move(line));
  }
  lines.push_back(formatEntry(entry));
  return replaceFile(*file, lines) ? kOk : kRegistryAccess;
}

void UnregisterTypeLib(const TypeLibAttributes& attributes) {
  const auto file = RegistryFilePath();
  if (!file) return;
  const std::string key = RegistryKey(attributes);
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
