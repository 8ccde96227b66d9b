// The assembled card: registers and the control byte on both routes, interrupt status, the
// factory state of a new board, the local-bus reset's effect on the control words, the meter
// and decoded view, and the persistent state.
#include <gtest/gtest.h>

#include <cstring>

#include "bellmor_line_driver.h"
#include "sim/bellmor/bellmor_card.h"
#include "sim/bellmor/bellmor_pci.h"
#include "sim/bellmor/factory_calibration.h"
#include "sim/card_kinds.h"

namespace {

using namespace sim::bellmor;
using namespace std::chrono_literals;

// Drives one simulated card through its register window, its configuration space and the raw
// memory behind its resources, and checks that these views agree. The fixture builds the card from
// a fixed seed and a clock the test owns, and offers an I2C master over either route to the
// control byte. A test that talks to the devices unlocks the byte, runs whole transactions and
// locks it again. The state tests save the card as text, then load, alter or compare that text,
// also with other cards.
class BellmorCardTest : public ::testing::Test {
 protected:
  // options() runs before the card exists, so it may only use constants and capture `this`.
  BellmorCardTest()
      : card(sim::PciLocation{0, 3, 0}, options()),
        regs(card.region(sim::bellmor::kRegisterResource)) {}

  // The fixed seed makes the drawn tolerances the same on each run. The EEPROM's clock reads
  // `now`, so a write cycle ends only when a test moves `now` on.
  BoardOptions options() {
    BoardOptions o;
    o.seed = 42;
    o.eepromClock = [this] { return now; };
    return o;
  }
  // A master on the configuration route: byte 0x78 of the dword at 0x78.
  bellmor_test::LineDriver configMaster() {
    // Configuration space is accessed in dwords: the read keeps the low byte, and the write puts
    // the new byte under the upper 24 bits just read. With 0x123456CE there, writing 0xA5 sends
    // 0x123456A5.
    return {
        [this] { return static_cast<uint8_t>(card.readConfig32(0x78)); },
        [this](uint8_t v) { card.writeConfig32(0x78, (card.readConfig32(0x78) & ~0xFFu) | v); }};
  }
  bellmor_test::LineDriver windowMaster() {
    return {[this] { return static_cast<uint8_t>(regs.read(0x78, 1)); },
            [this](uint8_t v) { regs.write(0x78, 1, v); }};
  }
  void writeControlWord(uint32_t offset, uint32_t word) {
    // Copies into the memory behind the resource without a Region::write, as a program with the
    // resource mapped would.
    std::memcpy(card.memory(sim::bellmor::kControlResource) + offset, &word, sizeof word);
  }

  // Members are initialised in this order: the card's clock reads `now`, and `regs` refers to a
  // region inside `card`, so neither may move up.
  std::chrono::nanoseconds now{0};
  BellmorCard card;
  sim::Region& regs;
};

TEST_F(BellmorCardTest, RegistersLatchExceptIdentityAndControlByte) {
  EXPECT_EQ(regs.read(0x00, 4), BridgeRegisters::kIdentity);
  regs.write(0x00, 4, 0);
  EXPECT_EQ(regs.read(0x00, 4), BridgeRegisters::kIdentity);
  for (uint32_t offset : {0x1Cu, 0x84u, 0x94u, 0xA4u, 0xC4u}) {
    regs.write(offset, 4, 0x81038589);
    EXPECT_EQ(regs.read(offset, 4), 0x81038589u) << std::hex << offset;
    // The window is little-endian: 0x81038589 lies as 89 85 03 81, so the byte at offset + 1 is
    // 0x85.
    EXPECT_EQ(regs.read(offset + 1, 1), 0x85u);
  }
  // Plain memory behind the window holds the latched values too.
  uint32_t raw = 0;
  std::memcpy(&raw, card.memory(sim::bellmor::kRegisterResource) + 0x94, 4);
  EXPECT_EQ(raw, 0x81038589u);
  EXPECT_EQ(card.memory(sim::bellmor::kRegisterResource)[0x78], 0xCE);
}

TEST_F(BellmorCardTest, ControlByteIsOneModelOnBothRoutes) {
  card.writeConfig32(0x78, 0x123456A5);  // unlock through configuration space
  EXPECT_FALSE(card.i2c().control().locked());
  // The key clears only the lock bit 0x40, and its other bits are not stored: 0xCE becomes 0x8E.
  // The lock write below likewise only sets that bit.
  EXPECT_EQ(regs.read(0x78, 1), 0x8Eu);
  EXPECT_EQ(card.readConfig32(0x78) & 0xFF, 0x8Eu);
  regs.write(0x78, 1, 0x40);  // lock through window 2
  EXPECT_TRUE(card.i2c().control().locked());
  EXPECT_EQ(card.readConfig32(0x78) & 0xFF, 0xCEu);
  // Bytes 0x79..0x7B are configuration bytes of their own (as writable as the base card makes
  // them): the control byte's writes never change them.
  const uint32_t upper = card.readConfig32(0x78) & ~0xFFu;
  card.writeConfig32(0x78, upper | 0xA5);
  EXPECT_EQ(card.readConfig32(0x78) & ~0xFFu, upper);
}

TEST_F(BellmorCardTest, InterruptSetsStatusAndSignalsTheDriver) {
  int signals = 0;
  card.setInterruptSink([&] { ++signals; });
  card.raiseLocalInterrupt(0x8000);
  card.raiseLocalInterrupt(0x0001);
  EXPECT_EQ(signals, 2);
  // Status bits gather instead of replacing each other: 0x8000 | 0x0001 is 0x8001.
  EXPECT_EQ(regs.read(BridgeRegisters::kInterruptStatus, 4), 0x8001u);
}

TEST_F(BellmorCardTest, NewBoardCarriesItsFactoryCalibration) {
  const auto& eeprom = card.i2c().eeprom().contents();
  const auto calibration = factoryCalibration(card.tolerances());
  EXPECT_TRUE(std::equal(calibration.begin(), calibration.end(), eeprom.begin()));
  EXPECT_TRUE(std::all_of(eeprom.begin() + 16, eeprom.end(), [](uint8_t b) { return b == 0xFF; }));
  // 42 is the seed from options(), so the card must use exactly the draw that seed gives.
  EXPECT_EQ(card.tolerances(), drawTolerances(42));

  BoardOptions erased;
  erased.erasedEeprom = true;
  // Tolerances given here are taken as they are, in place of a draw from the seed.
  erased.tolerances = BoardTolerances{};
  BellmorCard blank(sim::PciLocation{0, 4, 0}, erased);
  EXPECT_TRUE(std::all_of(blank.i2c().eeprom().contents().begin(),
                          blank.i2c().eeprom().contents().end(),
                          [](uint8_t b) { return b == 0xFF; }));
  EXPECT_EQ(blank.tolerances(), BoardTolerances{});
}

TEST_F(BellmorCardTest, MeterReadsTheClockThePotsSet) {
  auto master = windowMaster();
  // A locked control byte ignores line changes, so no transaction would reach the bus without
  // this.
  master.unlock();
  const auto& eeprom = card.i2c().eeprom().contents();
  // Clock 2 at its R1 calibration: R1 coarse, R2 0, R3 fine, divider 1.
  ASSERT_TRUE(master.start(0x70, false) && master.write8(0x04));
  master.stop();
  // The switch now connects branch 2 only (0x04 is 1 << 2), so 0x2C and 0x2D reach clock 2's pots.
  // Instruction 0x00 selects R1 and 0x80 selects R2.
  ASSERT_TRUE(master.start(0x2C, false) && master.write8(0x00) && master.write8(eeprom[8]));
  master.stop();
  ASSERT_TRUE(master.start(0x2C, false) && master.write8(0x80) && master.write8(0));
  master.stop();
  ASSERT_TRUE(master.start(0x2D, false) && master.write8(0x00) && master.write8(eeprom[9]));
  master.stop();
  master.lock();
  // 20 Hz in 400 kHz is 0.005 %, so the calibration bytes have to cancel this board's own
  // tolerances.
  EXPECT_NEAR(card.clockFrequency(2), 400000.0, 20.0);
  EXPECT_STREQ(bellmor_clock_test_point(2), "TP13");

  // The pacer follows its source clock and divider.
  writeControlWord(kFilterPacerWordOffset, 0x0000000A);  // source 2, divider 4
  EXPECT_DOUBLE_EQ(card.pacerFrequency(), card.clockFrequency(2) / 4);
}

TEST_F(BellmorCardTest, ResetClearsTheControlWordsWhileHeld) {
  // Starts from a nonzero word, so that the clearing below can be seen.
  writeControlWord(kSwitchWordOffset, 0x3FC00080);
  EXPECT_FALSE(card.analogView().channels[7].acCoupled);
  EXPECT_TRUE(card.analogView().channels[0].filtered);

  regs.write(0x78, 1, 0xA5);
  const uint8_t r = static_cast<uint8_t>(regs.read(0x78, 1));
  // r is 0x8E after the key, so this writes 0x0E: bit 7 low holds the local bus in reset while
  // both I2C lines stay released.
  regs.write(0x78, 1, r & 0x7F);
  writeControlWord(kGainWordOffset, 0x1111);  // lost: the local bus is in reset
  sim::Region& words = card.region(sim::bellmor::kControlResource);
  words.write(kFilterPacerWordOffset, 4, 0x400);  // lost as well
  EXPECT_EQ(words.read(kFilterPacerWordOffset, 4), 0u);
  EXPECT_EQ(card.controlWords(), ControlWords{});
  regs.write(0x78, 1, r | 0x80);
  // Releasing the reset must not bring back the words written while it was held, neither the raw
  // copy nor the register write.
  EXPECT_EQ(card.controlWords(), ControlWords{});
  EXPECT_EQ(words.read(kFilterPacerWordOffset, 4), 0u);
  words.write(kFilterPacerWordOffset, 4, 0x801);
  EXPECT_EQ(card.analogView().pacer.divider, 1u);
  // One edge for the assertion and one for the release; the unlocking key adds none.
  ASSERT_EQ(card.i2c().control().resetEdges().size(), 2u);

  writeControlWord(kGainWordOffset, 0xC000);
  EXPECT_EQ(card.analogView().channels[3].gain, 0.5);
}

TEST_F(BellmorCardTest, EepromWritePersistsAndStateRoundTrips) {
  int persisted = 0;
  card.setPersistSink([&] { ++persisted; });
  auto master = configMaster();
  master.unlock();
  ASSERT_TRUE(master.start(0x57, false) && master.write8(0x03) && master.write8(0x77));
  master.stop();
  // The EEPROM stores at the stop condition, so the count is checked after it and before the pots
  // are touched.
  EXPECT_EQ(persisted, 1);
  ASSERT_TRUE(master.start(0x70, false) && master.write8(0x08));
  master.stop();
  // Branch 3 is connected (0x08 is 1 << 3). Instruction 0x10 also sets the output read back below
  // as divide10, and 5 is the R3 wiper.
  ASSERT_TRUE(master.start(0x2D, false) && master.write8(0x10) && master.write8(5));
  master.stop();
  master.lock();
  writeControlWord(kSwitchWordOffset, 0x3FC1C000);

  const std::string saved = card.saveState();
  BoardOptions other;
  // A different seed gives the copy other tolerances, so equal ones after loading can only come
  // from the text.
  other.seed = 7;
  BellmorCard copy(sim::PciLocation{0, 5, 0}, other);
  ASSERT_TRUE(copy.loadState(saved));
  EXPECT_EQ(copy.i2c().eeprom().contents(), card.i2c().eeprom().contents());
  EXPECT_EQ(copy.i2c().eeprom().contents()[3], 0x77);
  EXPECT_EQ(copy.tolerances(), card.tolerances());
  EXPECT_EQ(copy.clockPots(3).r3, 5);
  EXPECT_TRUE(copy.clockPots(3).divide10);
  EXPECT_EQ(copy.i2c().busSwitch().control(), 0x08);
  EXPECT_EQ(copy.controlWords().switches, 0x3FC1C000u);
  EXPECT_EQ(copy.saveState(), saved);
}

TEST_F(BellmorCardTest, DamagedStateIsRefusedAndChangesNothing) {
  const std::string before = card.saveState();
  std::string shortEeprom = before;
  // Drops two hex digits, which leaves the EEPROM one byte short.
  shortEeprom.replace(shortEeprom.find("eeprom ") + 7, 2, "");
  std::string noWords = before.substr(0, before.find("words"));
  std::string badPot = before;
  // Puts 999 in place of a wiper position, which has to fit a byte.
  badPot.replace(badPot.find("ad5242 1 ") + 9, 3, "999");
  for (const std::string& damaged : {std::string(), std::string("bellmor-card 2\n"), shortEeprom,
                                     noWords, badPot, before + "extra 1\n"}) {
    EXPECT_FALSE(card.loadState(damaged)) << damaged;
    EXPECT_EQ(card.saveState(), before);
  }
}

// A state text holds the card's state when it stands for it, however its numbers are spelled.
TEST_F(BellmorCardTest, HoldsTheStateItsTextStandsFor) {
  const std::string saved = card.saveState();
  auto replaced = [&saved](const std::string& from, const std::string& to) {
    std::string text = saved;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Skips the 12 characters of "tolerance 0 " to the first number, which runs to the next space. A
  // case below appends a '0' to it, which keeps the value only because the drawn number has a
  // fraction: 12.5 and 12.50 are equal, 125 and 1250 are not.
  const size_t firstOhms = saved.find("tolerance 0 ") + 12;
  const std::string ohms = saved.substr(firstOhms, saved.find(' ', firstOhms) - firstOhms);
  const struct {
    std::string text;
    bool held;
  } cases[] = {
      {saved, true},
      {replaced("tolerance 0 " + ohms, "tolerance 0 " + ohms + "0"), true},
      {replaced("programmed 0\n", ""), true},  // written before the flag was kept
      {replaced("ad5242 1 128", "ad5242 1 127"), false},
      {replaced("programmed 0", "programmed 1"), false},
      {"bellmor-card 2\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(card.holdsState(c.text), c.held) << c.text;
}

// The state file's text, field by field: doubles with 17 significant digits, EEPROM bytes as two
// lower-case hex digits each, every other number in decimal.
TEST(BellmorCardState, TextKeepsItsFormat) {
  BoardOptions options;
  BoardTolerances tolerances;
  // Neither value is exact in binary, so all 17 digits show in the text.
  tolerances[1].r3 = {0.1, 1e-5};
  options.tolerances = tolerances;
  options.erasedEeprom = true;
  BellmorCard card(sim::PciLocation{0, 3, 0}, options);
  std::array<uint8_t, CalibrationEeprom::kSize> bytes;
  bytes.fill(0xFF);
  // 0x0A shows that a leading zero is kept, and 0xB0 that the high digit comes first.
  bytes[0] = 0x0A;
  bytes[1] = 0xB0;
  card.i2c().eeprom().setContents(bytes);
  // With the top bit set, a word printed as signed would come out as -1 instead of 4294967295.
  const uint32_t gain = 0xFFFFFFFF;
  std::memcpy(card.memory(kControlResource) + kGainWordOffset, &gain, sizeof gain);

  std::string expected = "bellmor-card 1\n";
  expected += "tolerance 0 1000000 0 1000000 0 10000 0\n";
  expected += "tolerance 1 1000000 0 1000000 0 0.10000000000000001 1.0000000000000001e-05\n";
  expected += "tolerance 2 1000000 0 1000000 0 10000 0\n";
  expected += "tolerance 3 1000000 0 1000000 0 10000 0\n";
  // The first two bytes take four of the digits; the rest are erased bytes, "ff" each.
  expected += "eeprom 0ab0" + std::string(2 * CalibrationEeprom::kSize - 4, 'f') + "\n";
  for (const char* pot : {"ad5242", "ad5241"}) {
    for (int clock = 0; clock < 4; ++clock) {
      expected += std::string(pot) + " " + std::to_string(clock) + " 128 128 0 0\n";
    }
  }
  expected += "switch 0\nwords 4294967295 0 0\nprogrammed 0\n";
  EXPECT_EQ(card.saveState(), expected);
}

TEST(BellmorCardKind, FactoryMakesBellmorCards) {
  ASSERT_TRUE(sim::isCardKind("bellmor"));
  auto made = sim::createCard("bellmor", sim::PciLocation{0, 9, 0});
  ASSERT_NE(dynamic_cast<BellmorCard*>(made.get()), nullptr);
  EXPECT_EQ(made->kind(), "bellmor");
  EXPECT_EQ(made->vendorId(), sim::bellmor::kVendorId);
  EXPECT_EQ(made->resources().size(), 4u);
}

TEST_F(BellmorCardTest, KindRestoresACardFromItsStateOnly) {
  writeControlWord(kGainWordOffset, 0x12345678);
  const std::string saved = card.saveState();
  // The text holds no location, so a card restored in slot 9 saves the same text as the one in
  // slot 3.
  auto restored = sim::restoreCard("bellmor", sim::PciLocation{0, 9, 0}, saved);
  ASSERT_NE(dynamic_cast<BellmorCard*>(restored.get()), nullptr);
  EXPECT_EQ(restored->saveState(), saved);
  EXPECT_EQ(static_cast<BellmorCard&>(*restored).tolerances(), card.tolerances());

  // A refused text yields no card at all, not a new one with factory state.
  EXPECT_EQ(sim::restoreCard("bellmor", sim::PciLocation{0, 9, 0}, "bellmor-card 2\n"), nullptr);
  EXPECT_EQ(sim::restoreCard("no-such-kind", sim::PciLocation{0, 9, 0}, saved), nullptr);
}

}  // namespace
