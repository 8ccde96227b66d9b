// Counting cards, opening sessions (failure codes, printed lines, resource matching) and closing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/kpci.h"
#include "sim_fixture.h"

namespace lattix_test {
namespace {

class Sessions : public SimTest {};

TEST_F(Sessions, CountFindsCardsAndSetsTheVendorText) {
  add(bridge_card(kFirstSlot));
  add(bridge_card(kSecondSlot));
  EXPECT_EQ(LATTIX_CountCards(kVendor, kDevice), 2u);
  EXPECT_EQ(LATTIX_CountCards(kVendor, kDevice + 1), 0u);

  char text[11];
  std::memset(text, 0x55, sizeof text);
  EXPECT_EQ(LATTIX_GetVendorExtensions(text), text);
  EXPECT_EQ(std::strlen(text), 8u);
  EXPECT_EQ(text[9], 3);
  EXPECT_EQ(text[10], 0);
  EXPECT_EQ(LATTIX_GetVersion(), 1u);
}

struct CountingCase {
  const char* name;
  sim::Faults faults;
  uint32_t expected;
  const char* printed;
};

TEST_F(Sessions, CountFallsBackToTheCountingDriver) {
  sim::Faults no_driver;
  no_driver.noDriver = true;
  no_driver.countingDriverPresent = true;
  no_driver.countingDriverCount = 3;
  sim::Faults old_driver;
  old_driver.driverVersion = KPCI_MINIMUM_VERSION - 1;
  old_driver.countingDriverPresent = true;
  old_driver.countingDriverNames = sim::CountingDriverNames::Plain;
  old_driver.countingDriverCount = 2;
  sim::Faults no_card;  // the PCI driver works but this machine holds no card
  no_card.countingDriverPresent = true;
  no_card.countingDriverCount = 4;
  sim::Faults nothing;
  nothing.noDriver = true;
  const CountingCase cases[] = {
      {"no PCI driver", no_driver, 3, "Cannot open WinDriver device\n"},
      {"old PCI driver, plain name", old_driver, 2, "error - incorrect WinDriver version\n"},
      {"PCI driver finds no card", no_card, 4, ""},
      {"no driver at all", nothing, 0, "Cannot open WinDriver device\n"},
  };
  for (const CountingCase& c : cases) {
    SCOPED_TRACE(c.name);
    machine_->setFaults(c.faults);
    testing::internal::CaptureStdout();
    EXPECT_EQ(LATTIX_CountCards(kVendor, kDevice), c.expected);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
  }
  // Each count that reached the counting driver closed the connection an earlier count kept; the
  // PCI driver's connections were all closed again. Only the latest counting connection is open.
  EXPECT_EQ(machine_->openCount(), machine_->closeCount() + 1);
}

struct OpenFailureCase {
  const char* name;
  std::function<void(sim::Machine&)> arrange;  // the machine holds one bridge card, counted
  int32_t options;
  int32_t code;
  const char* printed;
};

TEST_F(Sessions, FailedOpensReportTheirCodeAndLeaveNothingBehind) {
  const auto fault = [](auto change) {
    return [change](sim::Machine& machine) {
      sim::Faults faults = machine.faults();
      change(faults);
      machine.setFaults(faults);
    };
  };
  const auto only_card = [](std::function<std::unique_ptr<sim::Card>()> make) {
    return [make](sim::Machine& machine) {
      std::string error;
      std::vector<std::unique_ptr<sim::Card>> cards;
      cards.push_back(make());
      ASSERT_TRUE(machine.replaceCards(std::move(cards), &error)) << error;
    };
  };
  const auto without_interrupt = [] {
    auto card = bare_card();
    add_register_window(*card);
    return card;
  };
  const auto two_interrupts = [] {
    auto card = bare_card();
    add_interrupt(*card);
    add_register_window(*card);
    add_interrupt(*card);
    return card;
  };
  const auto without_registers = [] {
    auto card = bare_card();
    add_control_window(*card);
    return card;
  };
  const char* kMismatch =
      "error - card does not have all items expected for LATTIX\nGoing to try No Checks option\n";
  const OpenFailureCase cases[] = {
      {"no driver", fault([](sim::Faults& f) { f.noDriver = true; }), 0, -23,
       "Cannot open WinDriver device\n"},
      {"old driver", fault([](sim::Faults& f) { f.driverVersion = KPCI_MINIMUM_VERSION - 1; }), 0, -24,
       "error - incorrect WinDriver version\n"},
      {"no card", only_card([] { return std::make_unique<sim::Card>(0x1234, 0x5678, kFirstSlot); }),
       0, -25, "error - Cannot find PCI card\n"},
      {"registration refused", fault([](sim::Faults& f) { f.refuseRegistration = true; }), 0, -27,
       "error - could not lock device, already in use\n"},
      {"interrupt wanted, none there", only_card(without_interrupt), LATTIX_OPTION_INTERRUPT, -28,
       kMismatch},
      {"two interrupts", only_card(two_interrupts), LATTIX_OPTION_INTERRUPT, -28, kMismatch},
      {"two interrupts, no checks", only_card(two_interrupts),
       LATTIX_OPTION_INTERRUPT | LATTIX_OPTION_NO_CHECKS, -28, kMismatch},
      {"no register window", only_card(without_registers), 0, -28, kMismatch},
  };
  for (const OpenFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    add(bridge_card());
    ASSERT_EQ(LATTIX_CountCards(kVendor, kDevice), 1u);
    c.arrange(*machine_);
    machine_->clearTrace();

    const OpenResult opened = open_card(0, c.options);
    EXPECT_EQ(opened.ok, 0);
    EXPECT_EQ(opened.code, c.code);
    EXPECT_EQ(opened.session, nullptr);
    EXPECT_EQ(opened.printed, c.printed);
    // Every connection opened was closed again, and what was registered was unregistered.
    EXPECT_EQ(machine_->openCount(), machine_->closeCount());
    EXPECT_EQ(requests(KPCI_REQUEST_REGISTER_CARD) - (c.code == -27 ? 1 : 0),
              requests(KPCI_REQUEST_UNREGISTER_CARD));
  }
}

TEST_F(Sessions, CardIndexPicksInScanOrderAndIsRangeChecked) {
  add(bridge_card(kFirstSlot));
  sim::Card* second = add(bridge_card(kSecondSlot));
  ASSERT_EQ(LATTIX_CountCards(kVendor, kDevice), 2u);

  for (uint32_t index : {2u, 0xFFFFFFFFu}) {
    const OpenResult opened = open_card(index);
    EXPECT_EQ(opened.ok, 0);
    EXPECT_EQ(opened.code, -26);
    EXPECT_EQ(opened.printed, "Card out of range of available cards\n");
  }

  const OpenResult opened = open_card(1);
  ASSERT_EQ(opened.ok, 1);
  session_ = opened.session;
  EXPECT_EQ(opened.code, 12345) << "a successful open writes no result code";
  LATTIX_WriteRegDWord(session_, 0x40, 0x600DCAFE);
  uint32_t latched = 0;
  std::memcpy(&latched, second->memory(sim::bellmor::kRegisterResource) + 0x40, 4);
  EXPECT_EQ(latched, 0x600DCAFEu);
}

// The card stays held by the first session: a second open is refused with nothing left behind,
// and the refusal does not release the first session's hold.
TEST_F(Sessions, HeldCardIsRefusedUntilItsSessionCloses) {
  session_ = open_only_card(bridge_card());
  ASSERT_NE(session_, nullptr);
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    const OpenResult refused = open_card(0, 0);
    EXPECT_EQ(refused.ok, 0);
    EXPECT_EQ(refused.code, -27);
    EXPECT_EQ(refused.session, nullptr);
    EXPECT_EQ(refused.printed, "error - could not lock device, already in use\n");
  }
  EXPECT_EQ(requests(KPCI_REQUEST_UNREGISTER_CARD), 0u);
  EXPECT_EQ(machine_->openCount(), machine_->closeCount());
  EXPECT_EQ(LATTIX_WriteRegDWord(session_, 0x40, 0x5EED), 0);
  EXPECT_EQ(LATTIX_ReadRegDWord(session_, 0x40), 0x5EEDu);

  LATTIX_Close(session_);
  session_ = nullptr;
  const OpenResult reopened = open_card(0, 0);
  EXPECT_EQ(reopened.ok, 1) << reopened.printed;
  session_ = reopened.session;
}

TEST_F(Sessions, InterruptOptionsAndNoChecks) {
  // Without interrupt wanted, the card's interrupt is not registered and the open succeeds.
  const OpenResult plain = [&] {
    add(bridge_card());
    LATTIX_CountCards(kVendor, kDevice);
    return open_card(0, 0);
  }();
  EXPECT_EQ(plain.ok, 1);
  EXPECT_EQ(plain.printed, "");
  LATTIX_Close(plain.session);

  std::string error;
  std::vector<std::unique_ptr<sim::Card>> cards;
  cards.push_back(bare_card());
  add_register_window(*cards.back());
  add_control_window(*cards.back());
  ASSERT_TRUE(machine_->replaceCards(std::move(cards), &error)) << error;

  const OpenResult unchecked = open_card(0, LATTIX_OPTION_INTERRUPT | LATTIX_OPTION_NO_CHECKS);
  EXPECT_EQ(unchecked.ok, 1);
  EXPECT_EQ(unchecked.printed,
            "   No Checks options - did not find an Interrupt\n"
            "   No Checks options - did not find Aperture Zero Space\n"
            "   No Checks options - did not find ROM Space\n");
  session_ = unchecked.session;
}

TEST_F(Sessions, NoChecksOpenWithoutRegisterWindow) {
  auto card = bare_card();
  add_control_window(*card);
  add(std::move(card));
  LATTIX_CountCards(kVendor, kDevice);
  const OpenResult opened = open_card(0, LATTIX_OPTION_NO_CHECKS);
  EXPECT_EQ(opened.ok, 1);
  EXPECT_EQ(opened.printed,
            "   No Checks options - did not find Configuration Register Space\n"
            "   No Checks options - did not find Aperture Zero Space\n"
            "   No Checks options - did not find ROM Space\n");
  session_ = opened.session;
  EXPECT_EQ(LATTIX_IsAddrSpaceActive(session_, LATTIX_REGISTER_SPACE), 0);
  EXPECT_EQ(LATTIX_ReadRegDWord(session_, 0), 0u);
  EXPECT_EQ(LATTIX_WriteRegDWord(session_, 0, 1), -1);
}

struct LengthRuleCase {
  const char* name;
  uint32_t length;  // of every item
  int items;
  int expected[5];  // whether each window is active afterwards
};

// Every base register accepts the items' base, so only the length rule decides: windows 0, 1 and
// 3 refuse 256 bytes, window 2 takes nothing else, window 4 takes any length.
TEST_F(Sessions, LengthRuleDecidesWhichWindowsMayTakeAnItem) {
  const LengthRuleCase cases[] = {
      {"256-byte items: the register window, then ROM, then none", 256, 3, {0, 0, 1, 0, 1}},
      {"longer items pass over the register window", 0x1000, 5, {1, 1, 0, 1, 1}},
  };
  for (const LengthRuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    auto card = bare_card();
    for (uint32_t base_register : {0x10, 0x14, 0x18, 0x1C, 0x30}) {
      card->setConfig32(base_register, 0xF0000000);
    }
    for (int i = 0; i < c.items; ++i) {
      card->addResource({sim::ResourceKind::Memory, true, 0xF0000000, c.length});
    }
    LATTIX_Session* session = open_only_card(std::move(card), LATTIX_OPTION_NO_CHECKS);
    ASSERT_NE(session, nullptr);
    for (uint32_t window = 0; window < 5; ++window) {
      EXPECT_EQ(LATTIX_IsAddrSpaceActive(session, window), c.expected[window]) << window;
    }
    EXPECT_EQ(LATTIX_IsAddrSpaceActive(session, 5), 0);
    LATTIX_Close(session);
    session_ = nullptr;
  }
}

struct BaseMaskCase {
  const char* name;
  uint32_t base_register;
  uint32_t base_value;
  uint32_t size_register;  // 0: none besides the base register
  uint32_t size_value;
  sim::ResourceKind kind;
  uint64_t item_base;
  int window;  // where the item lands, -1 nowhere
};

// An item goes to a window only when the base register ANDed with the window's mask (built from
// its size field) equals the item's base and the base register's kind bit agrees with the item.
TEST_F(Sessions, BaseMasksFollowTheSizeFields) {
  using sim::ResourceKind;
  const BaseMaskCase cases[] = {
      {"aperture zero, size 2: mask 0xFFC00000", 0x10, 0xF0300000, 0x50, 0x20, ResourceKind::Memory,
       0xF0000000, 0},
      {"aperture zero, size 2: low base bits are not compared", 0x10, 0xF0300000, 0x50, 0x20,
       ResourceKind::Memory, 0xF0300000, -1},
      {"aperture zero with an I/O base register", 0x10, 0xF0000001, 0x50, 0, ResourceKind::Memory,
       0xF0000000, -1},
      {"peripheral I/O, size 3: mask 0xFFFFFF00", 0x1C, 0xE131, 0, 0, ResourceKind::Io, 0xE100, 3},
      {"peripheral I/O, size 5: port inside the mask", 0x1C, 0xE251, 0, 0, ResourceKind::Io, 0xE200,
       -1},
      {"peripheral I/O, size below 3: mask 0", 0x1C, 0xE021, 0, 0, ResourceKind::Io, 0xE000, -1},
      {"peripheral memory, size 1: mask 0xFFF00000", 0x1C, 0xF0280010, 0, 0, ResourceKind::Memory,
       0xF0200000, 3},
      {"ROM, size from bits 4-5 only: mask 0xFFFC0000", 0x30, 0xF0030000, 0x58, 0xE0,
       ResourceKind::Memory, 0xF0000000, 4},
  };
  for (const BaseMaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    auto card = bare_card();
    add_register_window(*card);
    card->setConfig32(c.base_register, c.base_value);
    if (c.size_register != 0) card->setConfig32(c.size_register, c.size_value);
    card->addResource({c.kind, true, c.item_base, 0x1000});
    LATTIX_Session* session = open_only_card(std::move(card));
    ASSERT_NE(session, nullptr);
    for (int window = 0; window < 5; ++window) {
      const bool expected = window == c.window || window == LATTIX_REGISTER_SPACE;
      EXPECT_EQ(LATTIX_IsAddrSpaceActive(session, window), expected ? 1 : 0) << window;
    }
    LATTIX_Close(session);
    session_ = nullptr;
  }
}

TEST_F(Sessions, CloseRestoresTheSavedConfigurationWords) {
  auto card = bridge_card();
  sim::Card* raw = card.get();
  session_ = open_only_card(std::move(card));
  const uint32_t saved18 = raw->readConfig32(0x18);
  const uint32_t saved54 = raw->readConfig32(0x54);
  LATTIX_WriteConfigDWord(session_, 0x18, 0x12345600);
  LATTIX_WriteConfigDWord(session_, 0x54, 0x000000A0);
  ASSERT_NE(raw->readConfig32(0x54), saved54);

  EXPECT_EQ(LATTIX_Close(session_), 0);
  session_ = nullptr;
  EXPECT_EQ(raw->readConfig32(0x18), saved18);
  EXPECT_EQ(raw->readConfig32(0x54), saved54);
  EXPECT_EQ(requests(KPCI_REQUEST_UNREGISTER_CARD), 1u);
  // The session's own connection, opened before the trace was cleared, is closed too.
  EXPECT_EQ(machine_->openCount() + 1, machine_->closeCount());
}

// A revision-0 bridge with two memory apertures: aperture one (2 MB) shrinks to its lower half
// and the register window moves into its upper half.
// Size field 1 gives aperture one the mask 0xFFE00000; a caller giving another size passes a base
// that the mask keeps.
std::unique_ptr<sim::Card> revision_zero_card(uint32_t aperture_one_base = 0xF0400000,
                                              uint32_t aperture_one_size = 0x00000010) {
  auto card = bare_card();
  card->setConfig32(0x08, 0x11800000);  // revision 0
  card->setConfig32(0x10, 0xF0000000);
  card->setConfig32(0x14, aperture_one_base);
  card->setConfig32(0x54, aperture_one_size);
  card->setConfigWritable32(0x54, 0xFFFFFFFF);
  card->addResource({sim::ResourceKind::Memory, true, aperture_one_base, 0x200000});
  add_register_window(*card, 0xF0100100);  // base register bit 8 set
  card->setConfigWritable32(0x18, 0xFFFFFFFF);
  return card;
}

TEST_F(Sessions, RevisionZeroBridgeReachesRegistersThroughApertureOne) {
  auto card = revision_zero_card();
  sim::Card* raw = card.get();
  session_ = open_only_card(std::move(card));
  ASSERT_NE(session_, nullptr);
  EXPECT_EQ(raw->readConfig32(0x54), 0x00000000u);
  EXPECT_EQ(raw->readConfig32(0x18), 0xF05000C0u);

  uint8_t* aperture = raw->memory(0);
  void* registers = nullptr;
  ASSERT_EQ(LATTIX_GetPointerToSpace(session_, LATTIX_REGISTER_SPACE, 0, &registers), 1);
  EXPECT_EQ(registers, aperture + 0x100000);

  // The mapping and the driver's transfers reach the same place.
  LATTIX_WriteRegDWord(session_, 0x40, 0x0BADF00D);
  uint32_t through_driver = 0;
  EXPECT_EQ(LATTIX_ReadSpaceBlock(session_, 0x40, &through_driver, 4, LATTIX_REGISTER_SPACE), 0);
  EXPECT_EQ(through_driver, 0x0BADF00Du);
  // Aperture one now ends at its half: the last byte of the half is reachable, the mask wraps.
  EXPECT_EQ(LATTIX_WriteSpaceByte(session_, LATTIX_APERTURE_ONE, 0xFFFFF, 0x77), 0);
  EXPECT_EQ(aperture[0xFFFFF], 0x77);

  LATTIX_Close(session_);
  session_ = nullptr;
  EXPECT_EQ(raw->readConfig32(0x54), 0x00000010u);
  EXPECT_EQ(raw->readConfig32(0x18), 0xF0100100u);
}

struct RevisionZeroCase {
  const char* name;
  uint32_t aperture_one_base;
  uint32_t aperture_one_size;
  std::function<void(sim::Card&)> change;  // null: none
  uint32_t size_after;                     // configuration register 0x54 once open
  uint32_t register_base_after;            // configuration register 0x18 once open
};

// The adjustment needs all three signs of a revision-0 bridge and a size field from 0x10 to 0xA0;
// it halves only bits 4-7 of register 0x54.
TEST_F(Sessions, RevisionZeroAdjustmentOnlyWhereItApplies) {
  const RevisionZeroCase cases[] = {
      {"size field 0xA0 halves, other bits kept", 0xC0000000, 0x000012A5, nullptr, 0x00001255,
       0xC01000C0},
      {"size field 0xB0", 0x80000000, 0x000000B0, nullptr, 0x000000B0, 0xF0100100},
      {"revision 1", 0xF0400000, 0x10, [](sim::Card& c) { c.setConfig32(0x08, 0x11800001); }, 0x10,
       0xF0100100},
      {"apertures of two kinds", 0xF0400000, 0x10,
       [](sim::Card& c) { c.setConfig32(0x10, 0xF0000001); }, 0x10, 0xF0100100},
  };
  for (const RevisionZeroCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    auto card = revision_zero_card(c.aperture_one_base, c.aperture_one_size);
    if (c.change) c.change(*card);
    sim::Card* raw = card.get();
    LATTIX_Session* session = open_only_card(std::move(card));
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(raw->readConfig32(0x54), c.size_after);
    EXPECT_EQ(raw->readConfig32(0x18), c.register_base_after);
    const bool applied = c.size_after != c.aperture_one_size;
    void* registers = nullptr;
    ASSERT_EQ(LATTIX_GetPointerToSpace(session, LATTIX_REGISTER_SPACE, 0, &registers), 1);
    EXPECT_EQ(registers, applied ? raw->memory(0) + 0x100000 : raw->memory(1));
    LATTIX_Close(session);
    session_ = nullptr;
    EXPECT_EQ(raw->readConfig32(0x54), c.aperture_one_size);
  }
}

TEST_F(Sessions, FailedOpenUndoesTheRevisionZeroAdjustment) {
  auto card = revision_zero_card();
  sim::Card* raw = card.get();
  add(std::move(card));
  LATTIX_CountCards(kVendor, kDevice);
  const OpenResult opened = open_card(0, LATTIX_OPTION_INTERRUPT);  // the card has none
  EXPECT_EQ(opened.code, -28);
  EXPECT_EQ(raw->readConfig32(0x54), 0x00000010u);
  EXPECT_EQ(raw->readConfig32(0x18), 0xF0100100u);
}

}  // namespace
}  // namespace lattix_test
