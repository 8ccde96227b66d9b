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
  add(bridgeCard(kFirstSlot));
  add(bridgeCard(kSecondSlot));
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
  sim::Faults noDriver;
  noDriver.noDriver = true;
  noDriver.countingDriverPresent = true;
  noDriver.countingDriverCount = 3;
  sim::Faults oldDriver;
  oldDriver.driverVersion = KPCI_MINIMUM_VERSION - 1;
  oldDriver.countingDriverPresent = true;
  oldDriver.countingDriverNames = sim::CountingDriverNames::Plain;
  oldDriver.countingDriverCount = 2;
  sim::Faults noCard;  // the PCI driver works but this machine holds no card
  noCard.countingDriverPresent = true;
  noCard.countingDriverCount = 4;
  sim::Faults nothing;
  nothing.noDriver = true;
  const CountingCase cases[] = {
      {"no PCI driver", noDriver, 3, "Cannot open WinDriver device\n"},
      {"old PCI driver, plain name", oldDriver, 2, "error - incorrect WinDriver version\n"},
      {"PCI driver finds no card", noCard, 4, ""},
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
  const auto onlyCard = [](std::function<std::unique_ptr<sim::Card>()> make) {
    return [make](sim::Machine& machine) {
      std::string error;
      std::vector<std::unique_ptr<sim::Card>> cards;
      cards.push_back(make());
      ASSERT_TRUE(machine.replaceCards(std::move(cards), &error)) << error;
    };
  };
  const auto withoutInterrupt = [] {
    auto card = bareCard();
    addRegisterWindow(*card);
    return card;
  };
  const auto twoInterrupts = [] {
    auto card = bareCard();
    addInterrupt(*card);
    addRegisterWindow(*card);
    addInterrupt(*card);
    return card;
  };
  const auto withoutRegisters = [] {
    auto card = bareCard();
    addControlWindow(*card);
    return card;
  };
  const char* kMismatch =
      "error - card does not have all items expected for LATTIX\nGoing to try No Checks option\n";
  const OpenFailureCase cases[] = {
      {"no driver", fault([](sim::Faults& f) { f.noDriver = true; }), 0, -23,
       "Cannot open WinDriver device\n"},
      {"old driver", fault([](sim::Faults& f) { f.driverVersion = KPCI_MINIMUM_VERSION - 1; }), 0,
       -24, "error - incorrect WinDriver version\n"},
      {"no card", onlyCard([] { return std::make_unique<sim::Card>(0x1234, 0x5678, kFirstSlot); }),
       0, -25, "error - Cannot find PCI card\n"},
      {"registration refused", fault([](sim::Faults& f) { f.refuseRegistration = true; }), 0, -27,
       "error - could not lock device, already in use\n"},
      {"interrupt wanted, none there", onlyCard(withoutInterrupt), LATTIX_OPTION_INTERRUPT, -28,
       kMismatch},
      {"two interrupts", onlyCard(twoInterrupts), LATTIX_OPTION_INTERRUPT, -28, kMismatch},
      {"two interrupts, no checks", onlyCard(twoInterrupts),
       LATTIX_OPTION_INTERRUPT | LATTIX_OPTION_NO_CHECKS, -28, kMismatch},
      {"no register window", onlyCard(withoutRegisters), 0, -28, kMismatch},
  };
  for (const OpenFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    add(bridgeCard());
    ASSERT_EQ(LATTIX_CountCards(kVendor, kDevice), 1u);
    c.arrange(*machine_);
    machine_->clearTrace();

    const OpenResult opened = openCard(0, c.options);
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
  add(bridgeCard(kFirstSlot));
  sim::Card* second = add(bridgeCard(kSecondSlot));
  ASSERT_EQ(LATTIX_CountCards(kVendor, kDevice), 2u);

  for (uint32_t index : {2u, 0xFFFFFFFFu}) {
    const OpenResult opened = openCard(index);
    EXPECT_EQ(opened.ok, 0);
    EXPECT_EQ(opened.code, -26);
    EXPECT_EQ(opened.printed, "Card out of range of available cards\n");
  }

  const OpenResult opened = openCard(1);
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
  session_ = openOnlyCard(bridgeCard());
  ASSERT_NE(session_, nullptr);
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    const OpenResult refused = openCard(0, 0);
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
  const OpenResult reopened = openCard(0, 0);
  EXPECT_EQ(reopened.ok, 1) << reopened.printed;
  session_ = reopened.session;
}

TEST_F(Sessions, InterruptOptionsAndNoChecks) {
  // Without interrupt wanted, the card's interrupt is not registered and the open succeeds.
  const OpenResult plain = [&] {
    add(bridgeCard());
    LATTIX_CountCards(kVendor, kDevice);
    return openCard(0, 0);
  }();
  EXPECT_EQ(plain.ok, 1);
  EXPECT_EQ(plain.printed, "");
  LATTIX_Close(plain.session);

  std::string error;
  std::vector<std::unique_ptr<sim::Card>> cards;
  cards.push_back(bareCard());
  addRegisterWindow(*cards.back());
  addControlWindow(*cards.back());
  ASSERT_TRUE(machine_->replaceCards(std::move(cards), &error)) << error;

  const OpenResult unchecked = openCard(0, LATTIX_OPTION_INTERRUPT | LATTIX_OPTION_NO_CHECKS);
  EXPECT_EQ(unchecked.ok, 1);
  EXPECT_EQ(unchecked.printed,
            "   No Checks options - did not find an Interrupt\n"
            "   No Checks options - did not find Aperture Zero Space\n"
            "   No Checks options - did not find ROM Space\n");
  session_ = unchecked.session;
}

TEST_F(Sessions, NoChecksOpenWithoutRegisterWindow) {
  auto card = bareCard();
  addControlWindow(*card);
  add(std::move(card));
  LATTIX_CountCards(kVendor, kDevice);
  const OpenResult opened = openCard(0, LATTIX_OPTION_NO_CHECKS);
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
    auto card = bareCard();
    for (uint32_t baseRegister : {0x10, 0x14, 0x18, 0x1C, 0x30}) {
      card->setConfig32(baseRegister, 0xF0000000);
    }
    for (int i = 0; i < c.items; ++i) {
      card->addResource({sim::ResourceKind::Memory, true, 0xF0000000, c.length});
    }
    LATTIX_Session* session = openOnlyCard(std::move(card), LATTIX_OPTION_NO_CHECKS);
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
  uint32_t baseRegister;
  uint32_t baseValue;
  uint32_t sizeRegister;  // 0: none besides the base register
  uint32_t sizeValue;
  sim::ResourceKind kind;
  uint64_t itemBase;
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
    auto card = bareCard();
    addRegisterWindow(*card);
    card->setConfig32(c.baseRegister, c.baseValue);
    if (c.sizeRegister != 0) card->setConfig32(c.sizeRegister, c.sizeValue);
    card->addResource({c.kind, true, c.itemBase, 0x1000});
    LATTIX_Session* session = openOnlyCard(std::move(card));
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
  auto card = bridgeCard();
  sim::Card* raw = card.get();
  session_ = openOnlyCard(std::move(card));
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
std::unique_ptr<sim::Card> revisionZeroCard(uint32_t apertureOneBase = 0xF0400000,
                                            uint32_t apertureOneSize = 0x00000010) {
  auto card = bareCard();
  card->setConfig32(0x08, 0x11800000);  // revision 0
  card->setConfig32(0x10, 0xF0000000);
  card->setConfig32(0x14, apertureOneBase);
  card->setConfig32(0x54, apertureOneSize);
  card->setConfigWritable32(0x54, 0xFFFFFFFF);
  card->addResource({sim::ResourceKind::Memory, true, apertureOneBase, 0x200000});
  addRegisterWindow(*card, 0xF0100100);  // base register bit 8 set
  card->setConfigWritable32(0x18, 0xFFFFFFFF);
  return card;
}

TEST_F(Sessions, RevisionZeroBridgeReachesRegistersThroughApertureOne) {
  auto card = revisionZeroCard();
  sim::Card* raw = card.get();
  session_ = openOnlyCard(std::move(card));
  ASSERT_NE(session_, nullptr);
  EXPECT_EQ(raw->readConfig32(0x54), 0x00000000u);
  EXPECT_EQ(raw->readConfig32(0x18), 0xF05000C0u);

  uint8_t* aperture = raw->memory(0);
  void* registers = nullptr;
  ASSERT_EQ(LATTIX_GetPointerToSpace(session_, LATTIX_REGISTER_SPACE, 0, &registers), 1);
  EXPECT_EQ(registers, aperture + 0x100000);

  // The mapping and the driver's transfers reach the same place.
  LATTIX_WriteRegDWord(session_, 0x40, 0x0BADF00D);
  uint32_t throughDriver = 0;
  EXPECT_EQ(LATTIX_ReadSpaceBlock(session_, 0x40, &throughDriver, 4, LATTIX_REGISTER_SPACE), 0);
  EXPECT_EQ(throughDriver, 0x0BADF00Du);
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
  uint32_t apertureOneBase;
  uint32_t apertureOneSize;
  std::function<void(sim::Card&)> change;  // null: none
  uint32_t sizeAfter;                      // configuration register 0x54 once open
  uint32_t registerBaseAfter;              // configuration register 0x18 once open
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
    auto card = revisionZeroCard(c.apertureOneBase, c.apertureOneSize);
    if (c.change) c.change(*card);
    sim::Card* raw = card.get();
    LATTIX_Session* session = openOnlyCard(std::move(card));
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(raw->readConfig32(0x54), c.sizeAfter);
    EXPECT_EQ(raw->readConfig32(0x18), c.registerBaseAfter);
    const bool applied = c.sizeAfter != c.apertureOneSize;
    void* registers = nullptr;
    ASSERT_EQ(LATTIX_GetPointerToSpace(session, LATTIX_REGISTER_SPACE, 0, &registers), 1);
    EXPECT_EQ(registers, applied ? raw->memory(0) + 0x100000 : raw->memory(1));
    LATTIX_Close(session);
    session_ = nullptr;
    EXPECT_EQ(raw->readConfig32(0x54), c.apertureOneSize);
  }
}

TEST_F(Sessions, FailedOpenUndoesTheRevisionZeroAdjustment) {
  auto card = revisionZeroCard();
  sim::Card* raw = card.get();
  add(std::move(card));
  LATTIX_CountCards(kVendor, kDevice);
  const OpenResult opened = openCard(0, LATTIX_OPTION_INTERRUPT);  // the card has none
  EXPECT_EQ(opened.code, -28);
  EXPECT_EQ(raw->readConfig32(0x54), 0x00000010u);
  EXPECT_EQ(raw->readConfig32(0x18), 0xF0100100u);
}

}  // namespace
}  // namespace lattix_test
