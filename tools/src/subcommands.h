// The entry points of the subcommands; commands.cpp lists them with their help texts.
#pragma once

#include "command.h"

namespace bellmor::tool {

int runNew(Arguments& arguments);
int runSet(Arguments& arguments);
int runPrint(Arguments& arguments);
int runApply(Arguments& arguments);
int runShow(Arguments& arguments);
int runEepromRead(Arguments& arguments);
int runEepromWrite(Arguments& arguments);
int runCalibrate(Arguments& arguments);
int runCalibrationHistory(Arguments& arguments);
int runCalibrationRestore(Arguments& arguments);
int runPlot(Arguments& arguments);
int runClockTest(Arguments& arguments);
int runSelfTest(Arguments& arguments);
int runCardsList(Arguments& arguments);
int runCardsAdd(Arguments& arguments);
int runCardsReset(Arguments& arguments);
// The kinds of card that "cards add --kind" takes.
std::vector<std::string> cardKindNames();

// The command record of a subcommand, for its usage errors.
const Command& commandNamed(const char* name);

}  // namespace bellmor::tool
