// The entry points of the subcommands; commands.cpp lists them with their help texts.
#pragma once

#include "command.h"

namespace bellmor::tool {

int runNew(Arguments& arguments);
int runSet(Arguments& arguments);
int runPrint(Arguments& arguments);
int runApply(Arguments& arguments);
int runShow(Arguments& arguments);
int runEeprom(Arguments& arguments);
int runCalibrate(Arguments& arguments);
int runCalibration(Arguments& arguments);
int runPlot(Arguments& arguments);
int runClockTest(Arguments& arguments);
int runCards(Arguments& arguments);

// The command record of a subcommand, for its usage errors.
const Command& commandNamed(const char* name);

}  // namespace bellmor::tool
