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
void prepare_interrupt_items(KpciResources& resources, bool interrupt_wanted) {
  for (uint32_t i = 0; i < resources.count; ++i) {
    KpciItem& item = resources.items[i];
    if (item.kind != KPCI_ITEM_INTERRUPT) continue;
    if (interrupt_wanted) {
      item.not_sharable = 0;
    } else {
      item.kind = KPCI_ITEM_NONE;
    }
  }
}

void read_card_resources(LATTIX_Session& session, const KpciLocation& location) {
  KpciCardInfo info{};
  info.location = location;
  kpci_request(session.connection, KPCI_REQUEST_CARD_INFO, info);
  session.location = location;
  session.registration.location = location;
  session.registration.resources = info.resources;
  // A list longer than the record holds would run past its items.
  KpciResources& resources = session.registration.resources;
  resources.count = std::min<uint32_t>(resources.count, KPCI_MAX_ITEMS);
}

bool register_card(LATTIX_Session& session) {
  session.registration.lock_check_only = 0;
  session.registration.handle = 0;
  kpci_request(session.connection, KPCI_REQUEST_REGISTER_CARD, session.registration);
  return session.registration.handle != 0;
}

void restore_config_words(LATTIX_Session& session) {
  LATTIX_WriteConfigDWord(&session, kConfigRegisterSpaceBase,
                          static_cast<int>(session.saved_config_18));
  LATTIX_WriteConfigDWord(&session, kConfigAperture1Size,
                          static_cast<int>(session.saved_config_54));
}

void unregister_card(LATTIX_Session& session) {
  kpci_request(session.connection, KPCI_REQUEST_UNREGISTER_CARD, session.registration);
  session.registration.handle = 0;
}

// Steps 3 to 9 of an open; 0 on success, else the failure code with its lines printed.
int32_t connect_and_match(LATTIX_Session& session, uint32_t vendor_id, uint32_t device_id,
                          uint32_t card_index, int32_t options) {
  session.connection = open_kpci_connection_or_report();
  if (session.connection == PLATFORM_INVALID_HANDLE) return LATTIX_ERROR_INVALID_HANDLE_VALUE;
  if (query_driver_version(session.connection) < KPCI_MINIMUM_VERSION) {
    print_diagnostic("error - incorrect WinDriver version");
    return LATTIX_ERROR_INCORRECT_DRIVER_VERSION;
  }
  KpciScan scan;
  scan_cards(session.connection, vendor_id, device_id, scan);
  const uint32_t found = scanned_card_count(scan);
  if (found == 0) {
    print_diagnostic("error - Cannot find PCI card");
    return LATTIX_ERROR_CANNOT_FIND_PCI_CARD;
  }
  if (card_index >= found) {
    print_diagnostic("Card out of range of available cards");
    return LATTIX_ERROR_BOARD_NUMBER_OUT_OF_RANGE;
  }
  read_card_resources(session, scan.cards[card_index].location);
  session.interrupt_wanted = (options & LATTIX_OPTION_INTERRUPT) != 0;
  prepare_interrupt_items(session.registration.resources, session.interrupt_wanted);
  if (!register_card(session)) {
    print_diagnostic("error - could not lock device, already in use");
    return LATTIX_ERROR_DEVICE_ALREADY_IN_USE;
  }
  if (!match_resources(session, options < 0)) {
    print_diagnostic("error - card does not have all items expected for LATTIX");
    print_diagnostic("Going to try No Checks option");
    return LATTIX_ERROR_CARD_DOES_NOT_MATCH;
  }
  return 0;
}

// Gives the card back (restoring the saved configuration words when asked) and frees the session.
void release(LATTIX_Session* session, bool restore_config) {
  if (session->registration.handle != 0) {
    if (restore_config) restore_config_words(*session);
    unregister_card(*session);
  }
  close_device(session->connection);
  delete session;
}

}  // namespace
}  // namespace lattix

extern "C" {

int LATTIX_Open(LATTIX_Session** session_out, uint32_t vendor_id, uint32_t device_id,
                uint32_t card_index, int32_t options, int32_t* result) {
  if (!lattix::library_active()) return 0;
  auto* session = new (std::nothrow) LATTIX_Session{};
  if (session == nullptr) {
    *result = LATTIX_ERROR_INVALID_HANDLE_VALUE;
    return 0;
  }
  const int32_t code =
      lattix::connect_and_match(*session, vendor_id, device_id, card_index, options);
  if (code != 0) {
    // Only the revision-0 adjustment changes configuration words during an open.
    lattix::release(session, session->revision0.applied);
    *result = code;
    return 0;
  }
  *session_out = session;
  lattix::calibrate_timer_base();
  return 1;
}

int LATTIX_Close(LATTIX_Session* session) {
  if (!lattix::library_active() || session == nullptr) return -1;
  lattix::release(session, true);
  return 0;
}

int LATTIX_IsAddrSpaceActive(LATTIX_Session* session, uint32_t window) {
  return lattix::usable_window(session, window) != nullptr ? 1 : 0;
}

}  // extern "C"
