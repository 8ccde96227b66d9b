// The simulated Bellmor card: the bridge's PCI identity (bellmor_pci.h) and registers (window 2),
// its control byte also reachable as byte 0x78 of configuration space, the I2C bus with the bus
// switch, clock pots and calibration EEPROM, and the three control words of window 3. Offers what a
// person with a frequency meter and a view of the analogue switches would see.
//
// The local-bus reset: the control words sit on the local bus, so asserting the reset clears
// all three to 0 and they read 0 for as long as it is held (writes meanwhile are lost when it is
// released). The I2C devices and the bridge registers are not on the local bus and keep their
// state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "sim/bellmor/bellmor_pci.h"
#include "sim/bellmor/board_i2c.h"
#include "sim/bellmor/bridge_registers.h"
#include "sim/bellmor/clock_model.h"
#include "sim/bellmor/control_words.h"
#include "sim/card.h"

namespace sim::bellmor {

struct CardState;  // the saved state (src/bellmor/card_state.h)

struct BoardOptions {
  // The board's pot tolerances: given, else drawn from the seed, else from a random seed.
  std::optional<BoardTolerances> tolerances;
  std::optional<uint64_t> seed;
  // A new board carries its factory calibration in EEPROM bytes 0..15 (the rest 255); an erased
  // one reads 255 everywhere.
  bool erasedEeprom = false;
  // The time the EEPROM's write cycle runs on (tests); by default the monotonic clock.
  CalibrationEeprom::Clock eepromClock;
};

class BellmorCard : public Card {
 public:
  explicit BellmorCard(const PciLocation& location, BoardOptions options = {});
  ~BellmorCard() override;

  uint32_t readConfig32(uint32_t offset) override;
  void writeConfig32(uint32_t offset, uint32_t value) override;
  std::string saveState() const override;
  bool loadState(const std::string& state) override;
  bool holdsState(const std::string& state) const override;
  std::string kind() const override { return kCardKind; }

  BoardI2c& i2c() { return i2c_; }
  BridgeRegisters& registers() { return *registers_; }
  const BoardTolerances& tolerances() const { return tolerances_; }

  // The control words as the analogue side sees them (0 while the local bus is in reset).
  ControlWords controlWords() const;
  AnalogView analogView() const;
  ClockPots clockPots(unsigned clock) const { return i2c_.clockPots(clock); }
  // What a frequency meter reads at clock's test point (bellmor_clock_test_point), in Hz.
  double clockFrequency(unsigned clock) const;
  double pacerFrequency() const;
  // True once a control word was written since the card was made or its local bus last reset.
  bool programmed() const { return programmed_; }

  // The card's interrupt: sets `statusBits` in register 0xD4 and signals the driver.
  void raiseLocalInterrupt(uint32_t statusBits);

 private:
  // The words as latched in window 3's memory (host order is the card's little-endian order).
  uint32_t controlWord(uint32_t offset) const;
  void setControlWord(uint32_t offset, uint32_t word);
  ControlWords storedControlWords() const;
  void storeControlWords(const ControlWords& words);
  CardState currentState() const;

  BoardTolerances tolerances_;
  // Mutable: reading the pots through a const card must not need a non-const bus.
  mutable BoardI2c i2c_;
  std::shared_ptr<BridgeRegisters> registers_;
  bool programmed_ = false;
};

}  // namespace sim::bellmor
