// Locking a driver-allocated DMA buffer; the record belongs to the caller.
#include "driver_requests.h"
#include "lattix.h"
#include "session.h"

namespace {

constexpr uint32_t kDriverAllocates = 1;

}  // namespace

extern "C" {

int LATTIX_DMAOpen(LATTIX_Session* session, KpciDma* record, uint32_t bytes) {
  if (session == nullptr || record == nullptr) return 0;
  record->bytes = bytes;
  // Only the size, the address and the options are set here; the record's other fields reach the
  // driver as the caller left them.
  record->user_address = 0;
  record->options = kDriverAllocates;
  lattix::kpciRequest(session->connection, KPCI_REQUEST_DMA_LOCK, *record);
  // Success is read from the handle in the record, since the request's status is dropped.
  return record->handle != 0 ? 1 : 0;
}

int32_t LATTIX_DMAClose(LATTIX_Session* session, KpciDma* record) {
  if (session == nullptr || record == nullptr) return static_cast<int32_t>(KPCI_STATUS_UNSET);
  return static_cast<int32_t>(
      lattix::kpciRequest(session->connection, KPCI_REQUEST_DMA_UNLOCK, *record));
}

}  // extern "C"
