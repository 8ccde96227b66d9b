// A fake kernel PCI tree in a temporary folder, for tests of the Linux back end:
// <root>/sys/bus/pci/devices/<name>/ with vendor, device, class, irq, resource, config and
// resourceN files (regular files, so they can be mapped), and <root>/dev for device nodes. A
// card's generic user-space I/O device is faked by a terminal: the test holds its other end,
// reads there what the back end writes (unmask 1, mask 0) and writes there the interrupt counts
// that the back end's waits read. Drivers and IOMMU groups are links as the kernel makes them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform_test {

inline constexpr uint32_t kBellmorVendor = 0x11B0;
inline constexpr uint32_t kBellmorDevice = 0x0200;
inline constexpr char kBellmorCardName[] = "0000:00:10.0";

class FakeSysfs {
 public:
  struct Bar {
    unsigned index;
    uint64_t base;
    uint64_t length;
    bool io = false;
  };

  FakeSysfs();   // an empty tree; BELLMOR_PCI_ROOT points at it while it lives
  ~FakeSysfs();  // removes the tree
  FakeSysfs(const FakeSysfs&) = delete;
  FakeSysfs& operator=(const FakeSysfs&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path folder(const std::string& name) const;

  // A device with 256 bytes of configuration space (ids filled in) and a file per register.
  void addDevice(const std::string& name, uint32_t vendor, uint32_t device,
                 const std::vector<Bar>& bars, uint32_t irq);
  // A Bellmor card laid out as the bridge library's matching expects: aperture zero (register 0,
  // 1 MiB at 0xF0000000), the bridge's registers (register 2, 256 bytes at 0xF0100000), the
  // control space (register 3, 4 KiB at 0xF0200000), interrupt line 11.
  void addBellmorCard(const std::string& name = kBellmorCardName);

  uint32_t read32(const std::string& name, const std::string& file, uint64_t offset) const;
  void write32(const std::string& name, const std::string& file, uint64_t offset,
               uint32_t value) const;

  // Binds the card to a fake user-space I/O device "uio0"; returns the terminal's other end
  // (closed with the tree).
  int bindUio(const std::string& name);
  // The driver's interrupt count as sysfs shows it (the count at enable).
  void setUioEvents(const std::string& name, uint32_t count) const;

  // Binds the card to the kernel driver `driver` (its driver link, as the kernel makes it).
  void bindDriver(const std::string& name, const std::string& driver) const;
  // Puts the card in IOMMU group `group` with the reserved regions `reserved` (the lines of
  // its reserved_regions file).
  void setIommuGroup(const std::string& name, unsigned group, const std::string& reserved) const;

 private:
  std::filesystem::path root_;
  std::vector<int> terminals_;
};

}  // namespace platform_test
