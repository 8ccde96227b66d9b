#include "board_access.h"

#include "board_backend.h"
#include "sim/frontend_view.h"

namespace bellmor::dunmore {

BoardAccess BellmorBoardAccess() {
  BoardAccess access;
  // The dialog works on the library's board 0, the first board in scan order; a meter reading
  // exists only while the board library reaches the simulated machine.
  access.meter = [](int clock) -> std::optional<double> {
    if (config::boardBackend() != sim::frontend::kBackendName) return std::nullopt;
    const sim::frontend::FrontEnd* simulator = sim::frontend::frontEnd();
    if (simulator == nullptr) return std::nullopt;
    return simulator->meterReading(1, static_cast<unsigned>(clock));
  };
  return access;
}

}  // namespace bellmor::dunmore
