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
// ends are C++. Every such call runs in containCall (platform/c_boundary.h), which turns an
// exception into the answer of a driver that is not there: an invalid handle, a request not
// carried out. Mapped accesses need no such guard: the simulated card contains its own failures.
template <typename... Arguments>
auto containCall(const char* call, Arguments&&... arguments) noexcept {
  return platform::contain("Lattix", call, std::forward<Arguments>(arguments)...);
}

// The device layer's open, I/O control and close, contained.
PLATFORM_HANDLE openDevice(const char* name, uint32_t access, uint32_t share, uint32_t disposition,
                           uint32_t flags);
int deviceIoControl(PLATFORM_HANDLE device, uint32_t code, void* in, uint32_t inSize, void* out,
                    uint32_t outSize, uint32_t* returned);
void closeDevice(PLATFORM_HANDLE device);

// Opens a connection as every caller of the driver does (read access, shared for reading and
// writing, an existing device, overlapped I/O allowed); PLATFORM_INVALID_HANDLE when the driver
// cannot be opened.
PLATFORM_HANDLE openKpciConnection();

// The same, printing "Cannot open WinDriver device" when it fails.
PLATFORM_HANDLE openKpciConnectionOrReport();

// Sends one request whose record the driver reads and writes in place and returns the status word,
// preset to KPCI_STATUS_UNSET. Without a connection no call is made and the result stays unset.
uint32_t kpciRequest(PLATFORM_HANDLE connection, uint32_t code, void* record, uint32_t size);

template <typename Record>
uint32_t kpciRequest(PLATFORM_HANDLE connection, uint32_t code, Record& record) {
  return kpciRequest(connection, code, &record, sizeof record);
}

// The driver version, 0 when the request fails; sessions need at least KPCI_MINIMUM_VERSION.
uint32_t queryDriverVersion(PLATFORM_HANDLE connection);

// Scans for the cards with the ids. The record starts zeroed, so a request that the driver does
// not carry out finds no card.
void scanCards(PLATFORM_HANDLE connection, uint32_t vendorId, uint32_t deviceId, KpciScan& scan);

// The number of scanned cards whose entries are present in the scan record.
uint32_t scannedCardCount(const KpciScan& scan);

}  // namespace lattix
