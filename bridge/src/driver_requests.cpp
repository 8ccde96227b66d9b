#include "driver_requests.h"

#include "diagnostics.h"

namespace lattix {

PLATFORM_HANDLE open_device(const char* name, uint32_t access, uint32_t share, uint32_t disposition,
                            uint32_t flags) {
  return contain_call("opening a device", PLATFORM_INVALID_HANDLE, [&] {
    return platform_open_device(name, access, share, disposition, flags);
  });
}

int device_io_control(PLATFORM_HANDLE device, uint32_t code, void* in, uint32_t in_size, void* out,
                      uint32_t out_size, uint32_t* returned) {
  return contain_call("a device request", 0, [&] {
    return platform_device_io_control(device, code, in, in_size, out, out_size, returned);
  });
}

void close_device(PLATFORM_HANDLE device) {
  contain_call("closing a device", [&] { platform_close_device(device); });
}

PLATFORM_HANDLE open_kpci_connection() {
  return open_device(KPCI_DEVICE_NAME, PLATFORM_GENERIC_READ,
                     PLATFORM_SHARE_READ | PLATFORM_SHARE_WRITE, PLATFORM_OPEN_EXISTING,
                     PLATFORM_FLAG_OVERLAPPED);
}

PLATFORM_HANDLE open_kpci_connection_or_report() {
  PLATFORM_HANDLE connection = open_kpci_connection();
  if (connection == PLATFORM_INVALID_HANDLE) print_diagnostic("Cannot open WinDriver device");
  return connection;
}

uint32_t kpci_request(PLATFORM_HANDLE connection, uint32_t code, void* record, uint32_t size) {
  uint32_t status = KPCI_STATUS_UNSET;
  if (connection == PLATFORM_INVALID_HANDLE) return status;
  uint32_t returned = 0;
  device_io_control(connection, code, record, size, &status, sizeof status, &returned);
  return status;
}

uint32_t query_driver_version(PLATFORM_HANDLE connection) {
  KpciVersion version{};
  kpci_request(connection, KPCI_REQUEST_VERSION, version);
  return version.version;
}

void scan_cards(PLATFORM_HANDLE connection, uint32_t vendor_id, uint32_t device_id,
                KpciScan& scan) {
  scan = KpciScan{};
  scan.vendor_id = vendor_id;
  scan.device_id = device_id;
  kpci_request(connection, KPCI_REQUEST_PCI_SCAN, scan);
}

uint32_t scanned_card_count(const KpciScan& scan) {
  // A count beyond the record's capacity would index past its entries.
  return scan.count < KPCI_MAX_CARDS ? scan.count : KPCI_MAX_CARDS;
}

}  // namespace lattix
