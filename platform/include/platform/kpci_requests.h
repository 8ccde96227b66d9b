/* The kernel PCI driver's request convention for the drivers that answer it (C++ only): each
 * request code names its record type, and the record is handled in place. */
#ifndef PLATFORM_KPCI_REQUESTS_H
#define PLATFORM_KPCI_REQUESTS_H

#include <cstdint>
#include <cstring>

#include "platform/kpci.h"

namespace platform::kpci {

// Runs handler(code, record) on an aligned copy of the caller's record (which need not be aligned
// for its type) and copies the result back; a record of the wrong size is refused untouched.
template <typename Record, typename Handler>
uint32_t inPlace(uint32_t code, void* in, uint32_t size, Handler& handler) {
  if (in == nullptr || size != sizeof(Record)) return KPCI_STATUS_INVALID_RECORD;
  Record record;
  std::memcpy(&record, in, sizeof record);
  const uint32_t status = handler(code, record);
  std::memcpy(in, &record, sizeof record);
  return status;
}

// Hands a request to the handler's overload for its record type and sets *status to what the
// handler answered; false for a code that is not one of the twelve requests.
template <typename Handler>
bool answer(uint32_t code, void* in, uint32_t size, uint32_t* status, Handler& handler) {
  switch (code) {
    case KPCI_REQUEST_VERSION:
      *status = inPlace<KpciVersion>(code, in, size, handler);
      return true;
    case KPCI_REQUEST_PCI_SCAN:
      *status = inPlace<KpciScan>(code, in, size, handler);
      return true;
    case KPCI_REQUEST_CARD_INFO:
      *status = inPlace<KpciCardInfo>(code, in, size, handler);
      return true;
    case KPCI_REQUEST_REGISTER_CARD:
    case KPCI_REQUEST_UNREGISTER_CARD:
      *status = inPlace<KpciRegistration>(code, in, size, handler);
      return true;
    case KPCI_REQUEST_CONFIG_ACCESS:
      *status = inPlace<KpciConfigAccess>(code, in, size, handler);
      return true;
    case KPCI_REQUEST_TRANSFER:
      *status = inPlace<KpciTransfer>(code, in, size, handler);
      return true;
    case KPCI_REQUEST_DMA_LOCK:
    case KPCI_REQUEST_DMA_UNLOCK:
      *status = inPlace<KpciDma>(code, in, size, handler);
      return true;
    case KPCI_REQUEST_INT_ENABLE:
    case KPCI_REQUEST_INT_DISABLE:
    case KPCI_REQUEST_INT_WAIT:
      *status = inPlace<KpciInterrupt>(code, in, size, handler);
      return true;
    default:
      return false;
  }
}

}  // namespace platform::kpci

#endif
