/*
 * Runs the PCI lookup before reading the name, because the lookup settles the back end.
 */
#include "board_backend.h"

#include "bellmor.h"
#include "platform/backends.h"

namespace bellmor::config {

std::string boardBackend() {
  platform_look_for_pci_card(BELLMOR_VENDOR_ID, BELLMOR_DEVICE_ID);
  return platform_pci_backend();
}

}  // namespace bellmor::config
