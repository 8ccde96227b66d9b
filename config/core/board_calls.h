// The table of board calls (bellmor_calls.h: apply, calibration, EEPROM) under the settings
// core's names.
#pragma once

#include "bellmor_calls.h"

namespace bellmor::config {

using bellmor::bellmorBoardCalls;
using bellmor::BoardCalls;

}  // namespace bellmor::config
