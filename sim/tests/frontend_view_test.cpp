// The front ends' view of the simulated machine: boards in scan order, the meter, the calibration
// bytes and whether a board holds a setting since its last reset, also across a saved state.
#include <gtest/gtest.h>

#include "sim/bellmor/bellmor_card.h"
#include "sim/bellmor_pci.h"
#include "sim/frontend_view.h"
#include "sim/machine.h"

namespace {

using sim::bellmor::BellmorCard;
using sim::bellmor::kSwitchWordOffset;

// Builds a machine with two boards and one unrelated card, installs it for the whole process, and
// compares what the front-end functions report with the card objects themselves. The view
// functions take no machine argument, so they see whatever is installed; the destructor puts the
// default machine back so that later tests do not inherit this one. The machine owns the cards,
// and the two raw pointers are valid only while it lives.
class FrontendViewTest : public ::testing::Test {
 protected:
  FrontendViewTest() {
    sim::bellmor::BoardOptions options;
    // The seed gives the second board clocks that differ from the first's, which the meter test
    // needs to tell the boards apart.
    options.seed = 7;
    // Added out of scan order: the view numbers boards by location, not by insertion.
    second = static_cast<BellmorCard*>(
        machine->addCard(std::make_unique<BellmorCard>(sim::PciLocation{0, 12, 0}, options)));
    first = static_cast<BellmorCard*>(
        machine->addCard(std::make_unique<BellmorCard>(sim::PciLocation{0, 4, 0})));
    machine->addCard(std::make_unique<sim::Card>(0x1234, 0x5678, sim::PciLocation{0, 8, 0}));
    sim::installMachine(machine);
  }
  ~FrontendViewTest() override { sim::installDefaultMachine(); }

  // Sends the key 0xA5, then changes only bit 7 of the byte read back: clear holds the board in
  // reset, set releases it. A byte of 0x8E becomes 0x0E when held.
  static void holdReset(BellmorCard& card, bool held) {
    sim::Region& regs = card.region(sim::kBellmorRegisterResource);
    regs.write(0x78, 1, 0xA5);
    const uint8_t byte = static_cast<uint8_t>(regs.read(0x78, 1));
    regs.write(0x78, 1, held ? byte & 0x7F : byte | 0x80);
  }

  std::shared_ptr<sim::Machine> machine = std::make_shared<sim::Machine>();
  BellmorCard* first = nullptr;
  BellmorCard* second = nullptr;
};

TEST_F(FrontendViewTest, ListsCardsInScanOrderAndNumbersOnlyBoards) {
  const sim::frontend::MachineView view = sim::frontend::readMachine();
  ASSERT_TRUE(view.usable);
  ASSERT_EQ(view.cards.size(), 3u);
  EXPECT_EQ(view.cards[0].location.slot, 4u);
  // Board numbers start at 1, and 0 marks a card that is not a board, so board 2 is boards[1] but
  // cards[2].
  EXPECT_EQ(view.cards[0].boardNumber, 1);
  EXPECT_EQ(view.cards[1].boardNumber, 0);
  EXPECT_EQ(view.cards[1].kind, "generic");
  EXPECT_EQ(view.cards[2].boardNumber, 2);
  ASSERT_EQ(view.boards.size(), 2u);
  EXPECT_EQ(view.boards[1].location.slot, 12u);
  const auto& eeprom = second->i2c().eeprom().contents();
  EXPECT_TRUE(std::equal(view.boards[1].calibration.begin(), view.boards[1].calibration.end(),
                         eeprom.begin()));
}

TEST_F(FrontendViewTest, MeterReadsEachBoardsClocksAndNothingElse) {
  for (unsigned k = 0; k < 4; ++k) {
    EXPECT_EQ(sim::frontend::meterReading(1, k), first->clockFrequency(k));
    EXPECT_EQ(sim::frontend::meterReading(2, k), second->clockFrequency(k));
  }
  EXPECT_NE(first->clockFrequency(0), second->clockFrequency(0));
  // Boards run from 1 to 2 and clocks from 0 to 3; outside those ranges there is no reading.
  EXPECT_FALSE(sim::frontend::meterReading(0, 0));
  EXPECT_FALSE(sim::frontend::meterReading(3, 0));
  EXPECT_FALSE(sim::frontend::meterReading(1, 4));
}

TEST_F(FrontendViewTest, ProgrammedFromAWordWriteUntilTheNextResetAndAcrossSavedState) {
  EXPECT_FALSE(sim::frontend::readMachine().boards[0].programmed);
  first->region(sim::kBellmorControlResource).write(kSwitchWordOffset, 4, 0x80);
  EXPECT_TRUE(sim::frontend::readMachine().boards[0].programmed);
  EXPECT_FALSE(sim::frontend::readMachine().boards[1].programmed);

  // The copy is never added to the machine, so its flag can come only from the loaded state.
  BellmorCard copy(sim::PciLocation{0, 4, 0});
  ASSERT_TRUE(copy.loadState(first->saveState()));
  EXPECT_TRUE(copy.programmed());

  holdReset(*first, true);
  holdReset(*first, false);
  EXPECT_FALSE(sim::frontend::readMachine().boards[0].programmed);
  // The copy was programmed before this load, so the saved state must be able to clear the flag as
  // well as set it.
  ASSERT_TRUE(copy.loadState(first->saveState()));
  EXPECT_FALSE(copy.programmed());
}

}  // namespace
