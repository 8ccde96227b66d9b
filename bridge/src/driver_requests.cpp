/*
 * Carries requests to the kernel PCI driver over a connection that the caller owns. The version
 * query and the card scan fill a record and pass it to kpciRequest, which sends it through the
 * contained I/O control wrapper. Results come back by two paths: the record is updated in place,
 * while the status word is the call's output buffer.
 */
#include "driver_requests.h"

#include "diagnostics.h"

namespace lattix {

PLATFORM_HANDLE openDevice(const char* name, uint32_t access, uint32_t share, uint32_t disposition,
                           uint32_t flags) {
  return containCall("opening a device", PLATFORM_INVALID_HANDLE,
                     [&] { return platform_open_device(name, access, share, disposition, flags); });
}

int deviceIoControl(PLATFORM_HANDLE device, uint32_t code, void* in, uint32_t inSize, void* out,
                    uint32_t outSize, uint32_t* returned) {
  return containCall("a device request", 0, [&] {
    return platform_device_io_control(device, code, in, inSize, out, outSize, returned);
  });
}

void closeDevice(PLATFORM_HANDLE device) {
  containCall("closing a device", [&] { platform_close_device(device); });
}

PLATFORM_HANDLE openKpciConnection() {
  return openDevice(KPCI_DEVICE_NAME, PLATFORM_GENERIC_READ,
                    PLATFORM_SHARE_READ | PLATFORM_SHARE_WRITE, PLATFORM_OPEN_EXISTING,
                    PLATFORM_FLAG_OVERLAPPED);
}

PLATFORM_HANDLE openKpciConnectionOrReport() {
  PLATFORM_HANDLE connection = openKpciConnection();
  if (connection == PLATFORM_INVALID_HANDLE) printDiagnostic("Cannot open WinDriver device");
  return connection;
}

uint32_t kpciRequest(PLATFORM_HANDLE connection, uint32_t code, void* record, uint32_t size) {
  uint32_t status = KPCI_STATUS_UNSET;
  if (connection == PLATFORM_INVALID_HANDLE) return status;
  uint32_t returned = 0;
  // The call's own result and the returned byte count are not used: the preset status is the
  // answer unless the driver writes over it, so an exception contained before that point also
  // comes back as KPCI_STATUS_UNSET.
  deviceIoControl(connection, code, record, size, &status, sizeof status, &returned);
  return status;
}

uint32_t queryDriverVersion(PLATFORM_HANDLE connection) {
  KpciVersion version{};
  kpciRequest(connection, KPCI_REQUEST_VERSION, version);
  return version.version;
}

void scanCards(PLATFORM_HANDLE connection, uint32_t vendorId, uint32_t deviceId, KpciScan& scan) {
  // Clearing the whole record also drops the cards of an earlier scan when the caller reuses it.
  scan = KpciScan{};
  scan.vendor_id = vendorId;
  scan.device_id = deviceId;
  kpciRequest(connection, KPCI_REQUEST_PCI_SCAN, scan);
}

uint32_t scannedCardCount(const KpciScan& scan) {
  // A count beyond the record's capacity would index past its entries.
  return scan.count < KPCI_MAX_CARDS ? scan.count : KPCI_MAX_CARDS;
}

}  // namespace lattix
