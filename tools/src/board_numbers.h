// Board numbers on the command line: "--board N" counts from 1 as settings files do, and a
// board number the machine lacks is reported with the number of boards it has.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "command.h"

namespace bellmor::tool {

// Takes "--board N"; N must be a whole number from 1. Returns kUsage after reporting a bad N,
// else kSuccess with `board` set when the option was given.
int takeBoardNumber(const Command& command, Arguments& arguments, std::optional<int>& board);

// The message of a result index; for a board the library cannot open because of its number,
// followed by which board was asked for and how many the machine has.
std::string boardResultMessage(int index, int boardNumber);

// How many boards the machine has.
uint32_t boardCount();

}  // namespace bellmor::tool
