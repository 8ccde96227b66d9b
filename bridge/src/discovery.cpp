// Card count and the two identity functions.
#include <cstring>

#include "diagnostics.h"
#include "driver_requests.h"
#include "lattix.h"
#include "library_state.h"

namespace lattix {
namespace {

constexpr char kVendorName[] = "LATTIXBR";  // 8 characters
static_assert(sizeof kVendorName == 9);
constexpr char kVendorExtension[2] = {3, 0};

const char* const kCountingDriverNames[] = {LATTIXDRV_VXD_DEVICE_NAME, LATTIXDRV_DEVICE_NAME};

// The counting driver's block: ids in, card count out.
struct CountBlock {
  uint32_t reserved0;
  uint32_t vendor_id;  // byte 4
  uint32_t device_id;  // byte 8
  uint32_t count;      // byte 12, written by the driver
  uint32_t reserved[2];
};
static_assert(sizeof(CountBlock) == 24);

// The buffer handed to the counting driver: its first bytes hold the block's address. In the
// 32-bit layout that address takes 4 bytes; here it takes the first 8 of the 24.
struct CountRequest {
  uint64_t block_address;
  uint8_t reserved[16];
};
static_assert(sizeof(CountRequest) == 24);

void remember_vendor() {
  std::memcpy(g_library.vendor_text, kVendorName, sizeof kVendorName);
  std::memcpy(g_library.vendor_text + sizeof kVendorName, kVendorExtension,
              sizeof kVendorExtension);
}

// Counts through the PCI driver; 0 when it is missing, too old or finds nothing.
uint32_t count_through_pci_driver(uint32_t vendor_id, uint32_t device_id) {
  PLATFORM_HANDLE connection = open_kpci_connection_or_report();
  if (connection == PLATFORM_INVALID_HANDLE) return 0;
  if (query_driver_version(connection) < KPCI_MINIMUM_VERSION) {
    print_diagnostic("error - incorrect WinDriver version");
    close_device(connection);
    return 0;
  }
  KpciScan scan;
  scan_cards(connection, vendor_id, device_id, scan);
  close_device(connection);
  return scanned_card_count(scan);
}

PLATFORM_HANDLE open_counting_driver() {
  for (const char* name : kCountingDriverNames) {
    PLATFORM_HANDLE driver = open_device(name, PLATFORM_ACCESS_NONE, PLATFORM_SHARE_NONE,
                                         PLATFORM_CREATE_NEW, PLATFORM_FLAG_DELETE_ON_CLOSE);
    if (driver != PLATFORM_INVALID_HANDLE) return driver;
  }
  return PLATFORM_INVALID_HANDLE;
}

// Asks the older counting driver; keeps its connection for the process.
uint32_t count_through_counting_driver(uint32_t vendor_id, uint32_t device_id) {
  PLATFORM_HANDLE driver = open_counting_driver();
  if (driver == PLATFORM_INVALID_HANDLE) return 0;
  close_device(g_library.counting_driver);
  g_library.counting_driver = driver;
  g_library.mode = 1;

  CountBlock block{};
  block.vendor_id = vendor_id;
  block.device_id = device_id;
  CountRequest request{};
  request.block_address = reinterpret_cast<uintptr_t>(&block);
  uint32_t returned = 0;
  if (!device_io_control(driver, LATTIXDRV_REQUEST_COUNT, &request, sizeof request, &request,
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
  using lattix::g_library;
  std::strcpy(buffer, g_library.vendor_text);
  buffer[9] = g_library.vendor_text[9];
  buffer[10] = g_library.vendor_text[10];
  return buffer;
}

uint32_t LATTIX_CountCards(uint32_t vendor_id, uint32_t device_id) {
  const uint32_t found = lattix::count_through_pci_driver(vendor_id, device_id);
  if (found > 0) {
    lattix::remember_vendor();
    lattix::g_library.mode = 1;
    return found;
  }
  return lattix::count_through_counting_driver(vendor_id, device_id);
}

}  // extern "C"
