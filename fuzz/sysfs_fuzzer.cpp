// The Linux back end reading a PCI device's sysfs files of any contents, as its scan, its card
// information and its configuration reads take them. The input is the
// device's vendor, device, resource, irq and config files, separated by NULs.
#include <string>

#include "fuzz_support.h"
#include "linux_pci/kernel.h"
#include "linux_pci/sysfs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> files = fuzz::splitAtNul(data, size, 5);
  const std::filesystem::path root = fuzz::scratchFolder() / "root";
  const KpciLocation location{1, 0, 0};
  platform::linux_pci::Sysfs sysfs(root);
  const std::filesystem::path device = sysfs.deviceFolder(location);
  const char* const names[] = {"vendor", "device", "resource", "irq", "config"};
  for (size_t i = 0; i < files.size(); ++i) fuzz::writeFile(device / names[i], files[i]);

  std::string problem;
  sysfs.scan(0x11B0, 0x0200, &problem);
  sysfs.baseRegisters(location, &problem);
  sysfs.interruptLine(location);
  sysfs.uioDevice(location);

  // What the driver makes of them: the card's resources and a word of its configuration space.
  platform::linux_pci::Kernel& kernel = platform::linux_pci::Kernel::instance();
  KpciCardInfo info{};
  info.location = location;
  kernel.cardInfo(sysfs, info);
  uint32_t word = 0;
  KpciConfigAccess access{};
  access.location = location;
  access.buffer = reinterpret_cast<uintptr_t>(&word);
  access.bytes = 4;
  access.read = 1;
  kernel.configAccess(sysfs, access);
  return 0;
}
