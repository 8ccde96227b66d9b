/*
 * Sends one clock's pot codes as four I2C write transactions: bus switch, R1, R2, R3. Every
 * clock's pots answer at the same two addresses, so the branch must be selected before any pot is
 * written. writeAll returns at the first failing step, and WriteClockPots then does the closing
 * stop and lock for success and failure alike.
 */
#include "clock_pots.h"

#include "bellmor.h"

namespace bellmor {
namespace {

constexpr uint8_t kBusSwitchAddress = BELLMOR_I2C_BUS_SWITCH_ADDRESS;
constexpr uint8_t kAd5242Address = BELLMOR_I2C_AD5242_ADDRESS;
constexpr uint8_t kAd5241Address = BELLMOR_I2C_AD5241_ADDRESS;
// Instruction bit that addresses R2 instead of R1 in the AD5242.
constexpr uint8_t kSecondWiper = 0x80;
constexpr int kWrite = 0;

// Drops the higher bits without clamping: 256 is sent as 0.
constexpr uint8_t low8(int32_t value) {
  return static_cast<uint8_t>(value & 0xFF);
}

// The steps of a write transaction, each reporting its own failure code. Stops are placed by the
// callers: the last transaction's stop is the one that also closes the failure path.
struct Transfer {
  LATTIX_Session* session;

  int start(uint8_t address, int failure) const {
    if (I2C_PollAckStart(session, address, kWrite) != 0) return failure;
    I2C_Delay(session);
    return SUCCESSFUL;
  }
  int send(uint8_t byte, int failure) const {
    if (I2C_Write8(session, byte) != 0) return failure;
    return SUCCESSFUL;
  }
  void stop() const {
    I2C_Stop(session);
    I2C_Delay(session);
  }
};

int selectBranch(const Transfer& bus, uint8_t select) {
  // SUCCESSFUL is 0, so the condition holds only for a failure code.
  if (int r = bus.start(kBusSwitchAddress, ERROR_I2C_BUS_SELECT_ADDRESS)) return r;
  if (int r = bus.send(select, ERROR_I2C_BUS_SELECT_DATA)) return r;
  bus.stop();
  return SUCCESSFUL;
}

int writePot(const Transfer& bus, uint8_t address, uint8_t instruction, uint8_t code,
             int addressFailure, int instructionFailure, int dataFailure) {
  if (int r = bus.start(address, addressFailure)) return r;
  if (int r = bus.send(instruction, instructionFailure)) return r;
  I2C_Delay(bus.session);
  return bus.send(code, dataFailure);
}

int writeAll(const Transfer& bus, const ClockSettings& s, uint8_t select) {
  if (int r = selectBranch(bus, select)) return r;
  if (int r = writePot(bus, kAd5242Address, low8(s.x200), low8(s.sR1), ERROR_I2C_AD5242_ADDRESS,
                       ERROR_I2C_AD5242_POT0_INSTRUCTION, ERROR_I2C_AD5242_POT0_DATA)) {
    return r;
  }
  bus.stop();
  // The instruction also sets the range output, so it repeats the x200 bits: 0x10 becomes 0x90.
  // Without them this write would undo the range set with R1.
  if (int r = writePot(bus, kAd5242Address, low8(s.x200 | kSecondWiper), low8(s.sR2),
                       ERROR_I2C_AD5242_ADDRESS, ERROR_I2C_AD5242_POT1_INSTRUCTION,
                       ERROR_I2C_AD5242_POT1_DATA)) {
    return r;
  }
  bus.stop();
  // Leaves the bus without a stop; WriteClockPots issues it.
  return writePot(bus, kAd5241Address, low8(s.div), low8(s.sR3), ERROR_I2C_AD5241_ADDRESS,
                  ERROR_I2C_AD5241_POT0_INSTRUCTION, ERROR_I2C_AD5241_POT0_DATA);
}

}  // namespace

int WriteClockPots(LATTIX_Session* session, const ClockSettings& settings, uint8_t select) {
  const Transfer bus{session};
  I2C_Init(session);
  I2C_UnLock(session);
  const int result = writeAll(bus, settings, select);
  // Ends either the R3 transaction or the one that failed midway.
  I2C_Stop(session);
  I2C_Lock(session);
  return result;
}

}  // namespace bellmor
