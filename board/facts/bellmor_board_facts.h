/* Facts of the Bellmor board's hardware that the board library, the settings core, the front ends
 * and the simulated card all rely on: the card's PCI identity, the calibration bytes in its
 * EEPROM, the I2C addresses of the clock pots, the test points of its filter clocks and the
 * oscillator the clocks come from. The header includes nothing and defines only constants and
 * inline functions, so that every layer, the simulator's included, may use it without linking
 * anything. */
#ifndef BELLMOR_BOARD_FACTS_H
#define BELLMOR_BOARD_FACTS_H

/* PCI identity: the ids by which the card is counted and opened. */
#define BELLMOR_VENDOR_ID 0x11B0u
#define BELLMOR_DEVICE_ID 0x0200u

/* Calibration bytes: EEPROM device 7 on the bridge's I2C bus, addresses 0..15, four per internal
 * clock k at 4k..4k+3: R1 coarse, R1 fine, R2 coarse, R2 fine. */
#define BELLMOR_CALIBRATION_EEPROM_DEVICE 7
#define BELLMOR_CALIBRATION_BYTE_COUNT 16
#define BELLMOR_CALIBRATION_BYTES_PER_CLOCK 4
#define BELLMOR_CALIBRATION_ERASED_BYTE 255
#define BELLMOR_CALIBRATION_NOMINAL_COARSE 128
#define BELLMOR_CALIBRATION_NOMINAL_FINE 0

/* What the calibration byte stored at `address` stands for: an erased byte (255) is the nominal
 * value, 128 for a coarse value (even address) and 0 for a fine one (odd address); any other
 * byte stands for itself. */
static inline int bellmor_calibration_value(int address, int stored) {
  if (stored != BELLMOR_CALIBRATION_ERASED_BYTE) return stored;
  return address % 2 == 0 ? BELLMOR_CALIBRATION_NOMINAL_COARSE : BELLMOR_CALIBRATION_NOMINAL_FINE;
}

/* The filter clocks' pots on the bridge's I2C bus: a bus switch whose branch n (selected by bit
 * n of the byte written to it) reaches the AD5242 (R1, R2 and the x200 range output) and the
 * AD5241 (R3 and the range divider) of internal clock n. 7-bit addresses. */
#define BELLMOR_I2C_BUS_SWITCH_ADDRESS 0x70u
#define BELLMOR_I2C_AD5242_ADDRESS 0x2Cu
#define BELLMOR_I2C_AD5241_ADDRESS 0x2Du

/* A clock calibrated at its coarse code runs at 400 kHz, with the pot alone at 500000 ohms. */
#define BELLMOR_CALIBRATION_FREQUENCY 400000.0

/* The filter clock oscillator runs at 2e11 / (N x R) Hz for the pots' resistance R in ohms and a
 * range divider N of 1, 10 or 100; the x200 range output divides it by 200 more. */
#define BELLMOR_OSCILLATOR_CONSTANT 2e11
#define BELLMOR_X200_FACTOR 200.0

/* Where a frequency meter measures internal clock `clock` (0..3); null for any other clock. */
static inline const char* bellmor_clock_test_point(int clock) {
  switch (clock) {
    case 0:
      return "TP16";
    case 1:
      return "TP12";
    case 2:
      return "TP13";
    case 3:
      return "TP14";
    default:
      return 0;
  }
}

#endif
