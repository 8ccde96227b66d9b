/*
 * Builds simulated PCI cards piece by piece and opens them through the bridge library. A test
 * starts from a bare or fully configured card, adds windows or an interrupt, and hands it to the
 * machine that SetUp installed. Each window helper that follows sets a base register and adds the
 * matching resource, so the two must agree.
 */
#include "sim_fixture.h"

#include "platform/kpci.h"

namespace lattix_test {

std::unique_ptr<sim::Card> bareCard(sim::PciLocation location) {
  auto card = std::make_unique<sim::Card>(kVendor, kDevice, location);
  card->setConfig32(0x08, 0x11800001);  // revision 1
  return card;
}

std::unique_ptr<sim::Card> bridgeCard(sim::PciLocation location) {
  auto card = std::make_unique<sim::Card>(kVendor, kDevice, location);
  sim::bellmor::configurePci(*card);
  return card;
}

void addRegisterWindow(sim::Card& card, uint32_t base) {
  card.setConfig32(0x18, base);
  // Only the upper 24 bits take writes, so a sizing probe of all ones gives 0x100 bytes.
  card.setConfigWritable32(0x18, 0xFFFFFF00);
  card.addResource({sim::ResourceKind::Memory, true, base, 256});
}

void addIoRegisterWindow(sim::Card& card, uint32_t port) {
  // Bit 0 marks an I/O base: port 0xD000 is stored as 0xD001, while the resource keeps the plain
  // port.
  card.setConfig32(0x18, port | 1);
  card.addResource({sim::ResourceKind::Io, true, port, 256});
}

void addControlWindow(sim::Card& card, uint32_t length) {
  card.setConfig32(0x1C, 0xF0200000);  // size field 0: base mask 0xFFF80000
  card.addResource({sim::ResourceKind::Memory, true, 0xF0200000, length});
}

void addIoControlWindow(sim::Card& card, uint32_t port) {
  card.setConfig32(0x1C, port | 0x31);  // size field 3: base mask 0xFFFFFF00
  card.addResource({sim::ResourceKind::Io, true, port, 0x80});
}

void addInterrupt(sim::Card& card) {
  card.addResource({sim::ResourceKind::Interrupt, false, 11, 0});
}

OpenResult openCard(uint32_t index, int32_t options) {
  OpenResult result;
  result.code = 12345;  // untouched marker
  testing::internal::CaptureStdout();
  result.ok = LATTIX_Open(&result.session, kVendor, kDevice, index, options, &result.code);
  result.printed = testing::internal::GetCapturedStdout();
  return result;
}

void SimTest::SetUp() {
  machine_ = std::make_shared<sim::Machine>();
  sim::installMachine(machine_);
}

void SimTest::TearDown() {
  // Close while the session's own machine is still installed; a test that closes session_ itself
  // must null it first.
  if (session_ != nullptr) LATTIX_Close(session_);
  sim::installMachine(std::make_shared<sim::Machine>());
}

sim::Card* SimTest::add(std::unique_ptr<sim::Card> card) {
  sim::Card* added = machine_->addCard(std::move(card));
  EXPECT_NE(added, nullptr);
  return added;
}

LATTIX_Session* SimTest::openOnlyCard(std::unique_ptr<sim::Card> card, int32_t options) {
  add(std::move(card));
  EXPECT_EQ(LATTIX_CountCards(kVendor, kDevice), 1u);
  const OpenResult opened = openCard(0, options);
  // A failed expectation does not stop here, so callers must check for a null session.
  EXPECT_EQ(opened.ok, 1) << opened.printed;
  session_ = opened.session;
  // Drops the requests made by counting and opening, so tests count only their own.
  machine_->clearTrace();
  return session_;
}

}  // namespace lattix_test
