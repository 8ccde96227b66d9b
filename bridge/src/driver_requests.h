// Connections to the kernel PCI driver and the one-I/O-control-per-request convention.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/c_boundary.h"
#include "platform/device.h"
#include "platform/kpci.h"

namespace lattix {

// The library throws nothing of its own (sessions come from nothrow new), so the only place an
// exception could reach its C callers is a call into the device layer, whose registry and back
// ends are C++. Every such call runs in contain_call (platform/c_boundary.h), which turns an
// exception into the answer of a driver that is not there: an invalid handle, a request not
// carried out. Mapped accesses need no such guard: the simulated card contains its own failures.
template <typename... Arguments>
auto contain_call(const char* call, Arguments&&... arguments) noexcept {
  return platform::contain("Lattix", call, std::forward<Arguments>(arguments)...);
}

// The device layer's open, I/O control and close, contained.
PLATFORM_HANDLE open_device(const char* name, uint32_t access, uint32_t share, uint32_t disposition,
                            uint32_t flags);
int device_io_control(PLATFORM_HANDLE device, uint32_t code, void* in, uint32_t in_size, void* out,
                      uint32_t out_size, uint32_t* returned);
void close_device(PLATFORM_HANDLE device);

// Opens a connection as every caller of the driver does (read access, shared for reading and
// writing, an existing device, overlapped I/O allowed); PLATFORM_INVALID_HANDLE when the driver
// cannot be opened.
PLATFORM_HANDLE open_kpci_connection();

// The same, printing "Cannot open WinDriver device" when it fails.
PLATFORM_HANDLE open_kpci_connection_or_report();

// Sends one request whose record the driver reads and writes in place and returns the status word,
// preset to KPCI_STATUS_UNSET. Without a connection no call is made and the result stays unset.
uint32_t kpci_request(PLATFORM_HANDLE connection, uint32_t code, void* record, uint32_t size);

template <typename Record>
uint32_t kpci_request(PLATFORM_HANDLE connection, uint32_t code, Record& record) {
  return kpci_request(connection, code, &record, sizeof record);
}

// The driver version, 0 when the request fails; sessions need at least KPCI_MINIMUM_VERSION.
uint32_t query_driver_version(PLATFORM_HANDLE connection);

// Scans for the cards with the ids. The record starts zeroed, so a request that the driver does
// not carry out finds no card.
void scan_cards(PLATFORM_HANDLE connection, uint32_t vendor_id, uint32_t device_id, KpciScan& scan);

// The number of scanned cards whose entries are present in the scan record.
uint32_t scanned_card_count(const KpciScan& scan);

}  // namespace lattix
