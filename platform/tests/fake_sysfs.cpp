/*
 * Builds a temporary tree of ordinary files, folders and links laid out like the kernel's PCI
 * folders, and points the back end at it through an environment variable. The constructor makes
 * the empty tree, and devices are added to it afterwards; linking a device to a driver or an IOMMU
 * group needs its folder to exist already. Text files are written whole, while registers and
 * configuration are zero-filled files that the 32-bit accessors read and patch in place. The
 * variable belongs to the whole process, so only one tree can be in use at a time.
 */
#include "fake_sysfs.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace platform_test {

namespace fs = std::filesystem;

namespace {

constexpr unsigned kResourceLines = 13;  // as the kernel lists them for a device
constexpr uint64_t kMemoryFlags = 0x40200;
constexpr uint64_t kIoFlags = 0x40101;

void writeText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string hex(uint64_t value, int digits) {
  char text[32];
  // The width counts the digits after "0x" and pads with zeros: 11 with four digits gives 0x000b.
  // A wider value is printed whole, not cut.
  std::snprintf(text, sizeof text, "0x%0*" PRIx64, digits, value);
  return text;
}

void sizeFile(const fs::path& file, uint64_t bytes) {
  // resize_file needs an existing file, and growing one from empty fills it with zeros, so
  // registers and configuration start as 0.
  writeText(file, "");
  fs::resize_file(file, bytes);
}

}  // namespace

FakeSysfs::FakeSysfs() {
  // mkdtemp writes the chosen name over the X letters, so it needs a writable string, which then
  // holds the real path.
  std::string pattern = (fs::temp_directory_path() / "fake-sysfs-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a fake tree");
  root_ = pattern;
  // Traversable by every account, so that tests may open it as another user.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                             fs::perms::group_read | fs::perms::others_read);
  fs::create_directories(root_ / "sys/bus/pci/devices");
  fs::create_directories(root_ / "dev");
  setenv("BELLMOR_PCI_ROOT", root_.c_str(), 1);
}

FakeSysfs::~FakeSysfs() {
  for (int terminal : terminals_) close(terminal);
  unsetenv("BELLMOR_PCI_ROOT");
  std::error_code ignored;
  // The overload with an error code is used because a destructor must not throw.
  fs::remove_all(root_, ignored);
}

fs::path FakeSysfs::folder(const std::string& name) const {
  return root_ / "sys/bus/pci/devices" / name;
}

void FakeSysfs::addDevice(const std::string& name, uint32_t vendor, uint32_t device,
                          const std::vector<Bar>& bars, uint32_t irq) {
  const fs::path at = folder(name);
  fs::create_directories(at);
  writeText(at / "vendor", hex(vendor, 4) + "\n");
  writeText(at / "device", hex(device, 4) + "\n");
  writeText(at / "class", "0x118000\n");
  writeText(at / "irq", std::to_string(irq) + "\n");
  // Registers not in use keep a line of three zeros, so a line's position remains the register's
  // number.
  std::vector<std::string> lines(kResourceLines, hex(0, 16) + " " + hex(0, 16) + " " + hex(0, 16));
  for (const Bar& bar : bars) {
    // The end address is inclusive: base 0xF0100000 with length 256 ends at 0xF01000FF. An index
    // of 13 or more throws here.
    lines.at(bar.index) = hex(bar.base, 16) + " " + hex(bar.base + bar.length - 1, 16) + " " +
                          hex(bar.io ? kIoFlags : kMemoryFlags, 16);
    sizeFile(at / ("resource" + std::to_string(bar.index)), bar.length);
  }
  std::string resource;
  for (const std::string& line : lines) resource += line + "\n";
  writeText(at / "resource", resource);
  sizeFile(at / "config", 256);
  // The ids share the first word, vendor in the low half: 0x0200 and 0x11B0 give 0x020011B0.
  write32(name, "config", 0x00, device << 16 | vendor);
}

void FakeSysfs::addBellmorCard(const std::string& name) {
  addDevice(name, kBellmorVendor, kBellmorDevice,
            {{0, 0xF0000000, 0x100000}, {2, 0xF0100000, 256}, {3, 0xF0200000, 0x1000}}, 11);
  write32(name, "config", 0x04, 0x02800002);
  write32(name, "config", 0x08, 0x11800001);  // revision 1
  // Register n has its base address at 0x10 + 4n, so registers 0, 2 and 3 are at 0x10, 0x18 and
  // 0x1C. These must agree with the bases given to addDevice.
  write32(name, "config", 0x10, 0xF0000000);
  write32(name, "config", 0x18, 0xF0100000);
  write32(name, "config", 0x1C, 0xF0200000);
  write32(name, "config", 0x3C, 0x0100 | 11);
}

uint32_t FakeSysfs::read32(const std::string& name, const std::string& file,
                           uint64_t offset) const {
  std::ifstream in(folder(name) / file, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  // Stays 0 when the file is missing or the offset is at or past its end; no error is raised.
  uint32_t value = 0;
  in.read(reinterpret_cast<char*>(&value), sizeof value);
  return value;
}

void FakeSysfs::write32(const std::string& name, const std::string& file, uint64_t offset,
                        uint32_t value) const {
  // Opening for both reading and writing keeps the existing bytes, and fails if there is no such
  // file.
  std::fstream out(folder(name) / file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(offset));
  out.write(reinterpret_cast<const char*>(&value), sizeof value);
  if (!out) throw std::runtime_error("cannot write " + file + " of " + name);
}

int FakeSysfs::bindUio(const std::string& name) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
    throw std::runtime_error("cannot open a terminal");
  }
  // Recorded before the steps that may throw, so that the destructor closes it in that case too.
  terminals_.push_back(terminal);
  // Raw, so that the count and control words pass as they are.
  const char* other = ptsname(terminal);
  const int device = open(other, O_RDWR | O_NOCTTY);
  termios mode{};
  tcgetattr(device, &mode);
  cfmakeraw(&mode);
  tcsetattr(device, TCSANOW, &mode);
  close(device);
  fs::create_directories(folder(name) / "uio/uio0");
  setUioEvents(name, 0);
  // The name is fixed and creating a link that exists throws, so one tree takes one such binding.
  fs::create_symlink(other, root_ / "dev/uio0");
  return terminal;
}

void FakeSysfs::setUioEvents(const std::string& name, uint32_t count) const {
  writeText(folder(name) / "uio/uio0/event", std::to_string(count) + "\n");
}

void FakeSysfs::bindDriver(const std::string& name, const std::string& driver) const {
  const fs::path drivers = root_ / "sys/bus/pci/drivers" / driver;
  fs::create_directories(drivers);
  fs::create_symlink(drivers, folder(name) / "driver");
}

void FakeSysfs::setIommuGroup(const std::string& name, unsigned group,
                              const std::string& reserved) const {
  const fs::path at = root_ / "sys/kernel/iommu_groups" / std::to_string(group);
  fs::create_directories(at / "devices");
  writeText(at / "reserved_regions", reserved);
  fs::create_symlink(at, folder(name) / "iommu_group");
}

}  // namespace platform_test
