// Opening and closing sessions. A failed open leaves nothing behind but its printed lines: the
// card is unregistered, any configuration word the matching changed is restored, the connection
// is closed and the session freed.
#include <algorithm>
#include <new>

#include "diagnostics.h"
#include "driver_requests.h"
#include "lattix.h"
#include "library_state.h"
#include "resource_matching.h"
#include "session.h"
#include "timer_base.h"

namespace lattix {
namespace {

// Without interrupt wanted no interrupt is registered; with it the interrupt may be shared.
void prepareInterruptItems(KpciResources& resources, bool interruptWanted) {
  for (uint32_t i = 0; i < resources.count; ++i) {
    KpciItem& item = resources.items[i];
    if (item.kind != KPCI_ITEM_INTERRUPT) continue;
    if (interruptWanted) {
      item.not_sharable = 0;
    } else {
      item.kind = KPCI_ITEM_NONE;
    }
  }
}

void readCardResources(LATTIX_Session& session, const KpciLocation& location) {
  KpciCardInfo info{};
  info.location = location;
  kpciRequest(session.connection, KPCI_REQUEST_CARD_INFO, info);
  session.location = location;
  session.registration.location = location;
  session.registration.resources = info.resources;
  // A list longer than the record holds would run past its items.
  KpciResources& resources = session.registration.resources;
  resources.count = std::min<uint32_t>(resources.count, KPCI_MAX_ITEMS);
}

bool registerCard(LATTIX_Session& session) {
  session.registration.lock_check_only = 0;
  session.registration.handle = 0;
  kpciRequest(session.connection, KPCI_REQUEST_REGISTER_CARD, session.registration);
  return session.registration.handle != 0;
}

void restoreConfigWords(LATTIX_Session& session) {
  LATTIX_WriteConfigDWord(&session, kConfigRegisterSpaceBase,
                          static_cast<int>(session.savedConfig18));
  LATTIX_WriteConfigDWord(&session, kConfigAperture1Size, static_cast<int>(session.savedConfig54));
}

void unregisterCard(LATTIX_Session& session) {
  kpciRequest(session.connection, KPCI_REQUEST_UNREGISTER_CARD, session.registration);
  session.registration.handle = 0;
}

// Steps 3 to 9 of an open; 0 on success, else the failure code with its lines printed.
int32_t connectAndMatch(LATTIX_Session& session, uint32_t vendorId, uint32_t deviceId,
                        uint32_t cardIndex, int32_t options) {
  session.connection = openKpciConnectionOrReport();
  if (session.connection == PLATFORM_INVALID_HANDLE) return LATTIX_ERROR_INVALID_HANDLE_VALUE;
  if (queryDriverVersion(session.connection) < KPCI_MINIMUM_VERSION) {
    printDiagnostic("error - incorrect WinDriver version");
    return LATTIX_ERROR_INCORRECT_DRIVER_VERSION;
  }
  KpciScan scan;
  scanCards(session.connection, vendorId, deviceId, scan);
  const uint32_t found = scannedCardCount(scan);
  if (found == 0) {
    printDiagnostic("error - Cannot find PCI card");
    return LATTIX_ERROR_CANNOT_FIND_PCI_CARD;
  }
  if (cardIndex >= found) {
    printDiagnostic("Card out of range of available cards");
    return LATTIX_ERROR_BOARD_NUMBER_OUT_OF_RANGE;
  }
  readCardResources(session, scan.cards[cardIndex].location);
  session.interruptWanted = (options & LATTIX_OPTION_INTERRUPT) != 0;
  prepareInterruptItems(session.registration.resources, session.interruptWanted);
  if (!registerCard(session)) {
    printDiagnostic("error - could not lock device, already in use");
    return LATTIX_ERROR_DEVICE_ALREADY_IN_USE;
  }
  if (!matchResources(session, options < 0)) {
    printDiagnostic("error - card does not have all items expected for LATTIX");
    printDiagnostic("Going to try No Checks option");
    return LATTIX_ERROR_CARD_DOES_NOT_MATCH;
  }
  return 0;
}

// Gives the card back (restoring the saved configuration words when asked) and frees the session.
void release(LATTIX_Session* session, bool restoreConfig) {
  if (session->registration.handle != 0) {
    if (restoreConfig) restoreConfigWords(*session);
    unregisterCard(*session);
  }
  closeDevice(session->connection);
  delete session;
}

}  // namespace
}  // namespace lattix

extern "C" {

int LATTIX_Open(LATTIX_Session** sessionOut, uint32_t vendorId, uint32_t deviceId,
                uint32_t cardIndex, int32_t options, int32_t* result) {
  if (!lattix::libraryActive()) return 0;
  auto* session = new (std::nothrow) LATTIX_Session{};
  if (session == nullptr) {
    *result = LATTIX_ERROR_INVALID_HANDLE_VALUE;
    return 0;
  }
  const int32_t code = lattix::connectAndMatch(*session, vendorId, deviceId, cardIndex, options);
  if (code != 0) {
    // Only the revision-0 adjustment changes configuration words during an open.
    lattix::release(session, session->revision0.applied);
    *result = code;
    return 0;
  }
  *sessionOut = session;
  lattix::calibrateTimerBase();
  return 1;
}

int LATTIX_Close(LATTIX_Session* session) {
  if (!lattix::libraryActive() || session == nullptr) return -1;
  lattix::release(session, true);
  return 0;
}

int LATTIX_IsAddrSpaceActive(LATTIX_Session* session, uint32_t window) {
  return lattix::usableWindow(session, window) != nullptr ? 1 : 0;
}

}  // extern "C"
