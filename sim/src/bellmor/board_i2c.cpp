/*
 * Wires the board's I2C tree: the switch and the EEPROM sit on the main bus, and each clock's two
 * pots on the switch branch of the same number. The pots of all clocks share two addresses, so the
 * connected branch decides which clock a transfer reaches. clockPots and setClockPots access the
 * pots directly, without bus traffic.
 */
#include "sim/bellmor/board_i2c.h"

#include <utility>

namespace sim::bellmor {

BoardI2c::BoardI2c(CalibrationEeprom::Clock eepromClock) : eeprom_(std::move(eepromClock)) {
  bus_.attach(BusSwitch::kAddress, switch_);
  bus_.attach(CalibrationEeprom::kAddress, eeprom_);
  for (unsigned n = 0; n < kClocks; ++n) {
    switch_.branch(n).attach(kAd5242Address, ad5242_[n]);
    switch_.branch(n).attach(kAd5241Address, ad5241_[n]);
  }
}

ClockPots BoardI2c::clockPots(unsigned clock) const {
  const DigitalPot& dual = ad5242_.at(clock);
  const DigitalPot& single = ad5241_.at(clock);
  return {dual.wiper(0),  dual.wiper(1),    single.wiper(0),
          dual.output1(), single.output1(), single.output2()};
}

void BoardI2c::setClockPots(unsigned clock, const ClockPots& pots) {
  DigitalPot& dual = ad5242_.at(clock);
  DigitalPot& single = ad5241_.at(clock);
  dual.set(0, pots.r1);
  dual.set(1, pots.r2);
  // ClockPots has no place for the dual pot's second output, so it is switched off.
  dual.setOutputs(pots.x200, false);
  single.set(0, pots.r3);
  single.setOutputs(pots.divide10, pots.divide100);
}

}  // namespace sim::bellmor
