// The board calls of an apply (bellmor_calls.h), under the settings core's names.
#pragma once

#include "bellmor_calls.h"

namespace bellmor::config {

using bellmor::bellmorBoardCalls;
using bellmor::BoardCalls;

}  // namespace bellmor::config
