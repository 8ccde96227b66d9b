#include "sysfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string_view>
#include <system_error>
#include <tuple>

#include "unique_fd.h"

namespace platform::linux_pci {

namespace fs = std::filesystem;

namespace {

// Flags of the kernel's resource list.
constexpr uint64_t kResourceIo = 0x100;
constexpr uint64_t kResourceMemory = 0x200;
// Lines 0 to 5 of the list are the base address registers with resourceN files; line 6 is the
// expansion ROM (a "rom" file that cannot be mapped) and later lines are bridge windows.
constexpr unsigned kBaseRegisters = 6;

fs::path rootFromEnvironment() {
  const char* root = std::getenv(kRootEnv);
  return root != nullptr && *root != '\0' ? fs::path(root) : fs::path("/");
}

// The value of lower-case hexadecimal digits, as the kernel writes them; nothing for anything else.
std::optional<unsigned> hexDigits(std::string_view text) {
  unsigned value = 0;
  for (const char c : text) {
    const bool digit = c >= '0' && c <= '9';
    if (!digit && !(c >= 'a' && c <= 'f')) return std::nullopt;
    value = value << 4 | static_cast<unsigned>(digit ? c - '0' : c - 'a' + 10);
  }
  return value;
}

// The device of a folder named as the kernel names it, "dddd:bb:ss.f" (domain, bus, slot,
// function; as deviceName writes it); nothing for other names, "." and ".." among them. A name
// written differently would alias another card's location.
std::optional<PciDevice> parseName(std::string_view name) {
  if (name.size() != 12 || name[4] != ':' || name[7] != ':' || name[10] != '.') return std::nullopt;
  const std::optional<unsigned> domain = hexDigits(name.substr(0, 4));
  const std::optional<unsigned> bus = hexDigits(name.substr(5, 2));
  const std::optional<unsigned> slot = hexDigits(name.substr(8, 2));
  const std::optional<unsigned> function = hexDigits(name.substr(11, 1));
  if (!domain || !bus || !slot || !function || *slot > 0x1F || *function > 7) return std::nullopt;
  PciDevice device;
  device.name = name;
  device.location = {*domain << 8 | *bus, *slot, *function};
  return device;
}

// The white-space characters of the C locale, whatever locale the program set.
bool isSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The first word of a file, read until the white space after it: the kernel's attribute files
// hold one value and a newline, so this is one read.
std::optional<std::string> readFirstWord(int fd) {
  std::string word;
  char buffer[64];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (const char* c = buffer; c < buffer + n; ++c) {
      if (!isSpace(*c)) {
        word += *c;
      } else if (!word.empty()) {
        return word;
      }
    }
  }
  if (word.empty()) return std::nullopt;
  return word;
}

// The number that the file `path` holds in C notation (0x hexadecimal, 0 octal, else decimal);
// `path` is relative to the folder `folderFd` (or absolute, with AT_FDCWD). Plain system calls:
// the scan reads such a file per device in every process that uses a driver.
std::optional<uint64_t> readNumber(int folderFd, const char* path) {
  const UniqueFd file(openat(folderFd, path, O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  const std::optional<std::string> text = readFirstWord(file.get());
  if (!text) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text->c_str(), &end, 0);
  if (errno != 0 || end == text->c_str() || *end != '\0') return std::nullopt;
  return value;
}

// The number in the file `name` of the device folder `device` of the open devices folder.
std::optional<uint64_t> readDeviceNumber(int devicesFd, const std::string& device,
                                         const char* name) {
  return readNumber(devicesFd, (device + "/" + name).c_str());
}

struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};

bool locationBefore(const PciDevice& a, const PciDevice& b) {
  return std::tie(a.location.bus, a.location.slot, a.location.function) <
         std::tie(b.location.bus, b.location.slot, b.location.function);
}

}  // namespace

std::string deviceName(const KpciLocation& location) {
  char name[32];
  std::snprintf(name, sizeof name, "%04x:%02x:%02x.%x", location.bus >> 8, location.bus & 0xFF,
                location.slot, location.function);
  return name;
}

Sysfs::Sysfs() : root_(rootFromEnvironment()) {}

Sysfs::Sysfs(fs::path root) : root_(std::move(root)) {}

fs::path Sysfs::devicesFolder() const {
  return root_ / "sys/bus/pci/devices";
}

fs::path Sysfs::deviceFolder(const KpciLocation& location) const {
  return devicesFolder() / deviceName(location);
}

fs::path Sysfs::deviceNode(const std::string& name) const {
  return root_ / "dev" / name;
}

std::optional<std::vector<PciDevice>> Sysfs::scan(uint32_t vendorId, uint32_t deviceId,
                                                  std::string* problem) const {
  const fs::path folder = devicesFolder();
  const std::unique_ptr<DIR, DirectoryCloser> entries(opendir(folder.c_str()));
  if (!entries) {
    *problem = "cannot read " + folder.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  const int folderFd = dirfd(entries.get());
  std::vector<PciDevice> found;
  while (const dirent* entry = readdir(entries.get())) {
    std::optional<PciDevice> device = parseName(entry->d_name);
    if (!device) continue;
    // The device file is read only for the vendor's devices, which are few on most machines.
    if (readDeviceNumber(folderFd, device->name, "vendor") != vendorId ||
        readDeviceNumber(folderFd, device->name, "device") != deviceId) {
      continue;
    }
    device->vendorId = vendorId;
    device->deviceId = deviceId;
    found.push_back(*device);
  }
  std::sort(found.begin(), found.end(), locationBefore);
  return found;
}

bool Sysfs::exists(const KpciLocation& location) const {
  std::error_code error;
  return location.bus <= 0xFFFFFF && location.slot <= 0x1F && location.function <= 7 &&
         fs::is_directory(deviceFolder(location), error);
}

std::optional<std::vector<BaseRegister>> Sysfs::baseRegisters(const KpciLocation& location,
                                                              std::string* problem) const {
  const fs::path file = deviceFolder(location) / "resource";
  std::ifstream in(file);
  if (!in) {
    *problem = "cannot read " + file.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::vector<BaseRegister> registers;
  std::string line;
  for (unsigned index = 0; index < kBaseRegisters && std::getline(in, line); ++index) {
    uint64_t start = 0, end = 0, flags = 0;
    if (std::sscanf(line.c_str(), "%" SCNx64 " %" SCNx64 " %" SCNx64, &start, &end, &flags) != 3) {
      *problem = file.string() + " line " + std::to_string(index + 1) + " is not a resource";
      return std::nullopt;
    }
    const uint32_t kind = (flags & kResourceIo) != 0       ? KPCI_ITEM_IO
                          : (flags & kResourceMemory) != 0 ? KPCI_ITEM_MEMORY
                                                           : KPCI_ITEM_NONE;
    if (kind == KPCI_ITEM_NONE || end < start || (start == 0 && end == 0)) continue;
    registers.push_back({index, kind, start, end - start + 1});
  }
  return registers;
}

uint32_t Sysfs::interruptLine(const KpciLocation& location) const {
  const auto line = readNumber(AT_FDCWD, (deviceFolder(location) / "irq").c_str());
  return line && *line <= UINT32_MAX ? static_cast<uint32_t>(*line) : 0;
}

std::optional<std::string> Sysfs::uioDevice(const KpciLocation& location) const {
  std::error_code error;
  for (fs::directory_iterator entries(deviceFolder(location) / "uio", error);
       !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const std::string name = entries->path().filename().string();
    if (name.rfind("uio", 0) == 0) return name;
  }
  return std::nullopt;
}

namespace {

// The last component of the link `path` points to, empty when it is no link.
std::string linkTarget(const fs::path& path) {
  std::error_code error;
  const fs::path target = fs::read_symlink(path, error);
  return error ? std::string() : target.filename().string();
}

}  // namespace

std::string Sysfs::driver(const KpciLocation& location) const {
  return linkTarget(deviceFolder(location) / "driver");
}

std::optional<unsigned> Sysfs::iommuGroup(const KpciLocation& location) const {
  const std::string group = linkTarget(deviceFolder(location) / "iommu_group");
  if (group.empty() || group.size() > 9 ||
      group.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return static_cast<unsigned>(std::stoul(group));
}

fs::path Sysfs::iommuGroupFolder(unsigned group) const {
  return root_ / "sys/kernel/iommu_groups" / std::to_string(group);
}

}  // namespace platform::linux_pci
