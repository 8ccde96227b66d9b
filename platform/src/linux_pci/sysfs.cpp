#include "sysfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string_view>
#include <system_error>
#include <tuple>

#include "messages.h"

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

// The kernel writes an attribute into one page.
constexpr size_t kMaxKernelFileBytes = 4096;

const char* fileKind(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFIFO:
      return "a FIFO";
    case S_IFCHR:
      return "a character device";
    case S_IFBLK:
      return "a block device";
    case S_IFSOCK:
      return "a socket";
    case S_IFDIR:
      return "a folder";
    case S_IFLNK:
      return "a symbolic link";
    default:
      return "not a regular file";
  }
}

std::string notRegular(const fs::path& file, mode_t mode) {
  return file.string() + " is " + fileKind(mode) + ", not the regular file that the kernel makes";
}

// The number that the file `path` holds in C notation (0x hexadecimal, 0 octal, else decimal),
// as its first word; the kernel's attribute files hold one value and a newline. A file that is
// not a regular file is said once.
std::optional<uint64_t> readNumber(const fs::path& path) {
  std::string problem;
  const std::optional<std::string> text = readKernelFile(path, &problem);
  if (!text) {
    if (!problem.empty()) reportOnce(problem);
    return std::nullopt;
  }
  const char* start = text->c_str();
  while (isSpace(*start)) ++start;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(start, &end, 0);
  if (errno != 0 || end == start || (*end != '\0' && !isSpace(*end))) return std::nullopt;
  return value;
}

struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};

bool locationBefore(const PciDevice& a, const PciDevice& b) {
  return std::tie(a.location.bus, a.location.slot, a.location.function) <
         std::tie(b.location.bus, b.location.slot, b.location.function);
}

}  // namespace

UniqueFd openKernelFile(const fs::path& file, int access, std::string* problem) {
  problem->clear();
  UniqueFd fd(open(file.c_str(), access | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  struct stat status {};
  if (!fd.valid()) {
    // A link (ELOOP) or a FIFO without a reader (ENXIO) is refused by the open itself.
    const int error = errno;
    if (lstat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
      *problem = notRegular(file, status.st_mode);
    }
    errno = error;
    return fd;
  }
  if (fstat(fd.get(), &status) != 0) {
    *problem = "cannot examine " + file.string() + ": " + std::strerror(errno);
    fd.reset();
  } else if (!S_ISREG(status.st_mode)) {
    *problem = notRegular(file, status.st_mode);
    fd.reset();
  }
  return fd;
}

std::optional<std::string> readKernelFile(const fs::path& file, std::string* problem) {
  const UniqueFd fd = openKernelFile(file, O_RDONLY, problem);
  if (!fd.valid()) return std::nullopt;
  char text[kMaxKernelFileBytes + 1];  // one byte more shows a longer file
  size_t got = 0;
  while (got < sizeof text) {
    const ssize_t n = read(fd.get(), text + got, sizeof text - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *problem = "cannot read " + file.string() + ": " + std::strerror(errno);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got > kMaxKernelFileBytes) {
    *problem = file.string() + " is longer than the " + std::to_string(kMaxKernelFileBytes) +
               " bytes that the kernel writes into such a file";
    return std::nullopt;
  }
  return std::string(text, got);
}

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
  std::vector<PciDevice> found;
  while (const dirent* entry = readdir(entries.get())) {
    std::optional<PciDevice> device = parseName(entry->d_name);
    if (!device) continue;
    // The device file is read only for the vendor's devices, which are few on most machines.
    const fs::path at = folder / device->name;
    if (readNumber(at / "vendor") != vendorId || readNumber(at / "device") != deviceId) continue;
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
  const std::optional<std::string> text = readKernelFile(file, problem);
  if (!text) {
    if (problem->empty()) *problem = "cannot read " + file.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::istringstream in(*text);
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
  const auto line = readNumber(deviceFolder(location) / "irq");
  return line && *line <= UINT32_MAX ? static_cast<uint32_t>(*line) : 0;
}

uint32_t Sysfs::uioEvents(const KpciLocation& location, const std::string& uio) const {
  const auto events = readNumber(deviceFolder(location) / "uio" / uio / "event");
  return events && *events <= UINT32_MAX ? static_cast<uint32_t>(*events) : 0;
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
