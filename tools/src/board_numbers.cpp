/*
 * Reads --board and explains results that blame the board number, by adding how many matching
 * cards the driver library counts. The option is checked only for form, so a number beyond the
 * machine's boards comes to light when the library refuses it.
 */
#include "board_numbers.h"

#include <climits>

#include "bellmor.h"
#include "lattix.h"
#include "library_diagnostics.h"

namespace bellmor::tool {
namespace {

bool isBoardNumberResult(int index) {
  return index == -ERROR_BOARD_NUMBER_OUT_OF_RANGE ||
         index == -ERROR_OPEN_DEVICE_DRIVER_BOARD_NUMBER_OUT_OF_RANGE;
}

}  // namespace

int takeBoardNumber(const Command& command, Arguments& arguments, std::optional<int>& board) {
  const auto text = arguments.takeOption("--board");
  if (!text) return kSuccess;
  const auto number = parseInteger(*text);
  // Checked while still a long, so the cast to int below cannot lose digits.
  if (!number || *number < 1 || *number > INT_MAX)
    return usageError(command, "--board wants a board number from 1");
  board = static_cast<int>(*number);
  return kSuccess;
}

std::string boardResultMessage(int index, int boardNumber) {
  const std::string message = resultMessage(index);
  // Other results return here, without counting the cards.
  if (!isBoardNumberResult(index)) return message;
  const uint32_t boards = boardCount();
  return message + " (board " + std::to_string(boardNumber) + " was asked for; the machine has " +
         std::to_string(boards) + (boards == 1 ? " board)" : " boards)");
}

uint32_t boardCount() {
  const DiagnosticsToStandardError diagnostics;
  return LATTIX_CountCards(BELLMOR_VENDOR_ID, BELLMOR_DEVICE_ID);
}

}  // namespace bellmor::tool
