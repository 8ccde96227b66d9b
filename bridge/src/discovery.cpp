// Card count and the two identity functions.
#include <cstring>

#include "diagnostics.h"
#include "driver_requests.h"
#include "lattix.h"
#include "library_state.h"
#include "platform/backends.h"

namespace lattix {
namespace {

constexpr char kVendorName[] = "LATTIXBR";  // 8 characters
static_assert(sizeof kVendorName == 9);
constexpr char kVendorExtension[2] = {3, 0};

const char* const kCountingDriverNames[] = {LATTIXDRV_VXD_DEVICE_NAME, LATTIXDRV_DEVICE_NAME};

// The counting driver's block: ids in, card count out.
struct CountBlock {
  uint32_t reserved0;
  uint32_t vendorId;  // byte 4
  uint32_t deviceId;  // byte 8
  uint32_t count;     // byte 12, written by the driver
  uint32_t reserved[2];
};
static_assert(sizeof(CountBlock) == 24);

// The buffer handed to the counting driver: its first bytes hold the block's address. In the
// 32-bit layout that address takes 4 bytes; here it takes the first 8 of the 24.
struct CountRequest {
  uint64_t blockAddress;
  uint8_t reserved[16];
};
static_assert(sizeof(CountRequest) == 24);

void rememberVendor() {
  std::memcpy(library.vendorText, kVendorName, sizeof kVendorName);
  std::memcpy(library.vendorText + sizeof kVendorName, kVendorExtension, sizeof kVendorExtension);
}

// Counts through the PCI driver; 0 when it is missing, too old or finds nothing.
uint32_t countThroughPciDriver(uint32_t vendorId, uint32_t deviceId) {
  PLATFORM_HANDLE connection = openKpciConnectionOrReport();
  if (connection == PLATFORM_INVALID_HANDLE) return 0;
  if (queryDriverVersion(connection) < KPCI_MINIMUM_VERSION) {
    printDiagnostic("error - incorrect WinDriver version");
    closeDevice(connection);
    return 0;
  }
  KpciScan scan;
  scanCards(connection, vendorId, deviceId, scan);
  closeDevice(connection);
  return scannedCardCount(scan);
}

PLATFORM_HANDLE openCountingDriver() {
  for (const char* name : kCountingDriverNames) {
    PLATFORM_HANDLE driver = openDevice(name, PLATFORM_ACCESS_NONE, PLATFORM_SHARE_NONE,
                                        PLATFORM_CREATE_NEW, PLATFORM_FLAG_DELETE_ON_CLOSE);
    if (driver != PLATFORM_INVALID_HANDLE) return driver;
  }
  return PLATFORM_INVALID_HANDLE;
}

// Asks the older counting driver; keeps its connection for the process.
uint32_t countThroughCountingDriver(uint32_t vendorId, uint32_t deviceId) {
  PLATFORM_HANDLE driver = openCountingDriver();
  if (driver == PLATFORM_INVALID_HANDLE) return 0;
  closeDevice(library.countingDriver);
  library.countingDriver = driver;
  library.mode = 1;

  CountBlock block{};
  block.vendorId = vendorId;
  block.deviceId = deviceId;
  CountRequest request{};
  request.blockAddress = reinterpret_cast<uintptr_t>(&block);
  uint32_t returned = 0;
  if (!deviceIoControl(driver, LATTIXDRV_REQUEST_COUNT, &request, sizeof request, &request,
                       sizeof request, &returned)) {
    return 0;
  }
  return block.count;
}

}  // namespace
}  // namespace lattix

extern "C" {

uint32_t LATTIX_GetVersion(void) {
  return 1;
}

char* LATTIX_GetVendorExtensions(char* buffer) {
  using lattix::library;
  std::strcpy(buffer, library.vendorText);
  buffer[9] = library.vendorText[9];
  buffer[10] = library.vendorText[10];
  return buffer;
}

uint32_t LATTIX_CountCards(uint32_t vendorId, uint32_t deviceId) {
  // The device layer's choice of a driver back end looks for the cards its callers count.
  platform_look_for_pci_card(vendorId, deviceId);
  const uint32_t found = lattix::countThroughPciDriver(vendorId, deviceId);
  if (found > 0) {
    lattix::rememberVendor();
    lattix::library.mode = 1;
    return found;
  }
  return lattix::countThroughCountingDriver(vendorId, deviceId);
}

}  // extern "C"
