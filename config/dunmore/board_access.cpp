#include "board_access.h"

#include "sim/frontend_view.h"

namespace bellmor::dunmore {

BoardAccess BellmorBoardAccess() {
  BoardAccess access;
  // The dialog works on the library's board 0, the first board in scan order.
  access.meter = [](int clock) {
    return sim::frontend::meterReading(1, static_cast<unsigned>(clock));
  };
  return access;
}

}  // namespace bellmor::dunmore
