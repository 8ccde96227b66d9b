// The Linux back end reading a PCI device's sysfs files of any contents, through the driver
// requests that read them: the scan, the card's information and a configuration read. The input
// is the device's vendor, device, resource, irq and config files, separated by NULs.
#include <stdlib.h>

#include <cstdlib>

#include <string>

#include "driver_calls.h"
#include "fuzz_support.h"

namespace {

const std::filesystem::path& root() {
  static const std::filesystem::path folder = fuzz::scratchFolder() / "root";
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv(PLATFORM_BACKEND_ENV, "linux", 1);
  setenv("BELLMOR_PCI_ROOT", root().c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> files = fuzz::splitAtNul(data, size, 5);
  const std::filesystem::path device = root() / "sys/bus/pci/devices/0000:01:00.0";
  const char* const names[] = {"vendor", "device", "resource", "irq", "config"};
  for (size_t i = 0; i < files.size(); ++i) fuzz::writeFile(device / names[i], files[i]);

  const PLATFORM_HANDLE driver = platform_test::openDriver();
  if (driver == PLATFORM_INVALID_HANDLE) std::abort();  // the back end is always there
  KpciScan scan{};
  scan.vendor_id = 0x11B0;
  scan.device_id = 0x0200;
  platform_test::request(driver, KPCI_REQUEST_PCI_SCAN, scan);
  const KpciLocation location{1, 0, 0};
  KpciCardInfo info{};
  info.location = location;
  platform_test::request(driver, KPCI_REQUEST_CARD_INFO, info);
  uint32_t word = 0;
  KpciConfigAccess access{};
  access.location = location;
  access.buffer = reinterpret_cast<uintptr_t>(&word);
  access.bytes = 4;
  access.read = 1;
  platform_test::request(driver, KPCI_REQUEST_CONFIG_ACCESS, access);
  platform_close_device(driver);
  return 0;
}
