#include "board_access.h"

#include <cstring>

#include "platform/device.h"
#include "sim/frontend_view.h"

namespace bellmor::dunmore {

BoardAccess BellmorBoardAccess() {
  BoardAccess access;
  // The dialog works on the library's board 0, the first board in scan order; a meter reading
  // exists only while the board library reaches the simulated machine.
  access.meter = [](int clock) -> std::optional<double> {
    if (std::strcmp(platform_pci_backend(), "sim") != 0) return std::nullopt;
    return sim::frontend::meterReading(1, static_cast<unsigned>(clock));
  };
  return access;
}

}  // namespace bellmor::dunmore
