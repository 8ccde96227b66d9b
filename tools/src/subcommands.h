// The entry points of the subcommands; commands.cpp lists them with their help texts.
#pragma once

#include "command.h"

namespace bellmor::tool {

int RunNew(Arguments& arguments);
int RunSet(Arguments& arguments);
int RunPrint(Arguments& arguments);
int RunApply(Arguments& arguments);
int RunShow(Arguments& arguments);
int RunEeprom(Arguments& arguments);
int RunCalibrate(Arguments& arguments);
int RunPlot(Arguments& arguments);
int RunClockTest(Arguments& arguments);
int RunCards(Arguments& arguments);

// The command record of a subcommand, for its usage errors.
const Command& CommandNamed(const char* name);

}  // namespace bellmor::tool
