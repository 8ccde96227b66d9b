// The card's I2C side assembled: the control byte driving the line decoder, the main bus with the
// bus switch (0x70) and the calibration EEPROM (0x57), and on each switch branch n the AD5242
// (0x2C) and AD5241 (0x2D) that set filter clock n.
#pragma once

#include <array>

#include "sim/bellmor/bus_switch.h"
#include "sim/bellmor/calibration_eeprom.h"
#include "sim/bellmor/clock_model.h"
#include "sim/bellmor/control_byte.h"
#include "sim/bellmor/digital_pot.h"
#include "sim/i2c/i2c_bus.h"
#include "sim/i2c/i2c_line_decoder.h"

namespace sim::bellmor {

class BoardI2c {
 public:
  explicit BoardI2c(CalibrationEeprom::Clock eepromClock = {});
  BoardI2c(const BoardI2c&) = delete;
  BoardI2c& operator=(const BoardI2c&) = delete;

  i2c::I2cBus& bus() { return bus_; }
  i2c::I2cLineDecoder& lines() { return lines_; }
  ControlByte& control() { return control_; }
  BusSwitch& busSwitch() { return switch_; }
  DigitalPot& ad5242(unsigned clock) { return ad5242_.at(clock); }
  DigitalPot& ad5241(unsigned clock) { return ad5241_.at(clock); }
  CalibrationEeprom& eeprom() { return eeprom_; }

  // The wiper codes and range outputs of one clock's pots.
  ClockPots clockPots(unsigned clock) const;
  void setClockPots(unsigned clock, const ClockPots& pots);

 private:
  i2c::I2cBus bus_;
  BusSwitch switch_;
  std::array<DigitalPot, kClocks> ad5242_{DigitalPot(2), DigitalPot(2), DigitalPot(2),
                                          DigitalPot(2)};
  std::array<DigitalPot, kClocks> ad5241_{DigitalPot(1), DigitalPot(1), DigitalPot(1),
                                          DigitalPot(1)};
  CalibrationEeprom eeprom_;
  i2c::I2cLineDecoder lines_{bus_};
  ControlByte control_{lines_};
};

}  // namespace sim::bellmor
