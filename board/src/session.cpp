// Opening and closing the board: the card count and open through the bridge library, the bridge
// set-up, the calibration load and the local-bus reset.
#include "bellmor.h"
#include "board_state.h"

namespace bellmor {
namespace {

constexpr uint32_t kBridgeCopySource = 0x1C;
constexpr uint32_t kBridgeCopyTarget = 0x84;
constexpr uint32_t kBridgeSetUpRegisters[] = {0x94, 0x98, 0x9C, 0xA0, 0xA4};
constexpr int kBridgeSetUpValue = static_cast<int>(0x81038589u);
constexpr uint32_t kResetMilliseconds = 30;

// Counts the cards, checks the board number and opens it. On failure the held session stays as it
// was; the bridge library's open codes pass through unchanged.
int openSession(int board) {
  const uint32_t count = LATTIX_CountCards(BELLMOR_VENDOR_ID, BELLMOR_DEVICE_ID);
  if (count == 0) return ERROR_NO_BOARDS_INSTALLED;
  if (static_cast<uint32_t>(board) >= count) return ERROR_BOARD_NUMBER_OUT_OF_RANGE;

  LATTIX_Session* session = nullptr;
  int32_t result = SUCCESSFUL;
  if (!LATTIX_Open(&session, BELLMOR_VENDOR_ID, BELLMOR_DEVICE_ID, static_cast<uint32_t>(board), 0,
                   &result)) {
    return result;
  }
  boardState().session = session;
  return SUCCESSFUL;
}

void setUpBridge(LATTIX_Session* session) {
  const uint32_t config = LATTIX_ReadRegDWord(session, kBridgeCopySource);
  LATTIX_WriteRegDWord(session, kBridgeCopyTarget, static_cast<int>(config));
  for (uint32_t reg : kBridgeSetUpRegisters) {
    LATTIX_WriteRegDWord(session, reg, kBridgeSetUpValue);
  }
}

// Entries whose read fails keep their former value; erased bytes stand for the nominal values.
void loadCalibration(LATTIX_Session* session) {
  auto& table = boardState().calibration;
  for (int address = 0; address < kCalibrationEntries; ++address) {
    uint8_t byte = 0;
    if (LATTIX_EEPROMRead(session, kCalibrationEeprom, static_cast<uint8_t>(address), &byte,
                          kBridgeRegisterRoute)) {
      table[address] = byte;
    }
  }
  for (int address = 0; address < kCalibrationEntries; ++address)
    table[address] = bellmor_calibration_value(address, table[address]);
}

}  // namespace
}  // namespace bellmor

using namespace bellmor;

int BELLMOR_OpenBoard(int board) {
  const int result = openSession(board);
  if (result != SUCCESSFUL) return result;
  LATTIX_Session* session = boardState().session;
  setUpBridge(session);
  loadCalibration(session);
  LATTIX_PulseLocalReset(session, kResetMilliseconds, kBridgeRegisterRoute);
  return SUCCESSFUL;
}

int BELLMOR_OpenBoard_I2C(int board) {
  return openSession(board);
}

int BELLMOR_CloseBoard(int /*board: callers pass either numbering*/) {
  BoardState& state = boardState();
  if (state.session != nullptr) {
    LATTIX_Close(state.session);
    state.session = nullptr;
  }
  return SUCCESSFUL;
}
