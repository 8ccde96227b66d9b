// Window, register, block, pointer and configuration accesses, and what each costs the driver.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/kpci.h"
#include "sim_fixture.h"

namespace lattix_test {
namespace {

class Access : public SimTest {
 protected:
  // Reads the card's own memory behind the library's back, so a check on a write does not depend
  // on the library's read path and adds nothing to the request counts.
  uint32_t latched32(uint32_t offset) const {
    uint32_t value = 0;
    std::memcpy(&value, card_->memory(resource_) + offset, 4);
    return value;
  }
  void openBridge() {
    auto card = bridgeCard();
    // The raw pointer is taken before the move below, which leaves `card` empty. From then on
    // card_ only borrows the card.
    card_ = card.get();
    resource_ = sim::bellmor::kRegisterResource;
    openOnlyCard(std::move(card));
    ASSERT_NE(session_, nullptr);
  }

  sim::Card* card_ = nullptr;
  size_t resource_ = 0;
};

TEST_F(Access, MemoryWindowsGoThroughTheMappingWithoutDriverRequests) {
  openBridge();
  EXPECT_EQ(LATTIX_WriteRegDWord(session_, 0x1C, 0x11223344), 0);
  EXPECT_EQ(LATTIX_ReadRegDWord(session_, 0x11C), 0x11223344u) << "window 2's mask is 0xFF";
  // The dword lies in little-endian order as 44 33 22 11 from 0x1C, so the word at 0x1E is 0x1122
  // and the byte at 0x1D is 0x33.
  EXPECT_EQ(LATTIX_ReadRegWord(session_, 0x1E), 0x1122u);
  EXPECT_EQ(LATTIX_ReadRegByte(session_, 0x1D), 0x33u);
  LATTIX_WriteRegByte(session_, 0x1F, 0x1AB);  // only the low 8 bits count
  EXPECT_EQ(latched32(0x1C), 0xAB223344u);
  LATTIX_WriteSpaceWord(session_, LATTIX_PERIPHERAL_SPACE, 0x200, 0x5A5A);
  EXPECT_EQ(LATTIX_ReadSpaceDWord(session_, LATTIX_PERIPHERAL_SPACE, 0x200), 0x5A5Au);
  // Opening a session makes requests of its own, so the 0 expected here counts only what came
  // after the open.
  EXPECT_EQ(requests(), 0u);
  EXPECT_EQ(connections(), 0u);
}

// A register window whose model fails inside every access, as a driver back end might.
struct FailingRegion : sim::Region {
  uint32_t read(uint32_t, unsigned) override { throw std::runtime_error("model fault"); }
  void write(uint32_t, unsigned, uint32_t) override { throw std::runtime_error("model fault"); }
};

TEST_F(Access, AFailureBelowAMappedAccessIsReportedInsteadOfUnwindingIntoTheCaller) {
  openBridge();
  // Swapped in after the open, so that the session comes up on a working register window and just
  // the accesses below fail.
  card_->setRegion(resource_, std::make_shared<FailingRegion>());
  testing::internal::CaptureStderr();
  EXPECT_EQ(LATTIX_ReadRegDWord(session_, 0x40), 0xFFFFFFFFu) << "as a read no device answers";
  EXPECT_EQ(LATTIX_ReadRegByte(session_, 0x40), 0xFFu);
  // A mapped write is posted: like the bus, the library learns nothing of its fate.
  EXPECT_EQ(LATTIX_WriteRegDWord(session_, 0x40, 1), static_cast<int32_t>(KPCI_STATUS_SUCCESS));
  // Fetching the text also ends the capture, so both searches below work on this one copy.
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("bellmor-sim: a mapped read failed: model fault"), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("bellmor-sim: a mapped write failed: model fault"), std::string::npos);
}

TEST_F(Access, IoWindowAccessesCostOneRequestEach) {
  auto card = bareCard();
  addIoRegisterWindow(*card);
  addIoControlWindow(*card);
  session_ = openOnlyCard(std::move(card));
  ASSERT_NE(session_, nullptr);
  EXPECT_EQ(LATTIX_WriteSpaceDWord(session_, LATTIX_PERIPHERAL_SPACE, 0x10, 0x01020304),
            static_cast<int32_t>(KPCI_STATUS_SUCCESS));
  EXPECT_EQ(requests(KPCI_REQUEST_TRANSFER), 1u);
  // 0x01020304 is stored from 0x10 as 04 03 02 01, which puts 0x03 at 0x11.
  EXPECT_EQ(LATTIX_ReadSpaceByte(session_, LATTIX_PERIPHERAL_SPACE, 0x11), 0x03u);
  EXPECT_EQ(LATTIX_ReadRegWord(session_, 0x1A), 0u);
  // One write and two reads so far; the register window is an I/O window here too, so its read
  // costs a request as well.
  EXPECT_EQ(requests(KPCI_REQUEST_TRANSFER), 3u);
  EXPECT_EQ(requests(), 3u);
  EXPECT_EQ(connections(), 0u);

  // Pointing the variable at itself gives a recognisable non-null value, which shows that a
  // refusal leaves it untouched instead of clearing it.
  void* pointer = &pointer;
  EXPECT_EQ(LATTIX_GetPointerToSpace(session_, LATTIX_PERIPHERAL_SPACE, 0, &pointer), 0);
  EXPECT_EQ(pointer, &pointer);

  // Blocks on an I/O window use the port block commands, one request each; the 128-byte window
  // wraps offset 0xA0 to 0x20.
  machine_->clearTrace();
  uint32_t out[3] = {0x11111111, 0x22222222, 0x33333333};
  EXPECT_EQ(LATTIX_WriteSpaceBlock(session_, 0x20, out, sizeof out, LATTIX_PERIPHERAL_SPACE),
            static_cast<int32_t>(KPCI_STATUS_SUCCESS));
  EXPECT_EQ(LATTIX_ReadSpaceDWord(session_, LATTIX_PERIPHERAL_SPACE, 0x28), 0x33333333u);
  uint32_t in[3] = {};
  EXPECT_EQ(LATTIX_ReadSpaceBlock(session_, 0xA0, in, sizeof in, LATTIX_PERIPHERAL_SPACE),
            static_cast<int32_t>(KPCI_STATUS_SUCCESS));
  EXPECT_EQ(std::memcmp(in, out, sizeof in), 0);
  // The block write, the dword read and the block read make three, whatever the number of bytes
  // moved.
  EXPECT_EQ(requests(KPCI_REQUEST_TRANSFER), 3u);
  EXPECT_EQ(requests(), 3u);
}

TEST_F(Access, InactiveWindowsAndOtherNumbersAreNeverAccessed) {
  openBridge();
  void* pointer = nullptr;
  // Windows 1 and 4 exist but are inactive on this card, 5 is the first number out of range, and
  // 0xFFFFFFFF would slip through a signed comparison as -1.
  for (uint32_t window : {1u, 4u, 5u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(window);
    EXPECT_EQ(LATTIX_ReadSpaceDWord(session_, window, 0), 0u);
    EXPECT_EQ(LATTIX_WriteSpaceByte(session_, window, 0, 1), -1);
    uint32_t block = 0;
    EXPECT_EQ(LATTIX_ReadSpaceBlock(session_, 0, &block, 4, window), -1);
    EXPECT_EQ(LATTIX_GetPointerToSpace(session_, window, 0, &pointer), 0);
    EXPECT_EQ(LATTIX_IsAddrSpaceActive(session_, window), 0);
  }
  EXPECT_EQ(pointer, nullptr);
  EXPECT_EQ(requests(), 0u);
}

TEST_F(Access, AccessesPastTheWindowLengthAreRefused) {
  auto card = bareCard();
  addRegisterWindow(*card);
  addControlWindow(*card, 0x600);  // mask 0x7FF: offsets 0x600 to 0x7FF lie past the end
  card_ = card.get();
  // The control window is the second resource added, hence index 1.
  resource_ = 1;
  session_ = openOnlyCard(std::move(card));
  ASSERT_NE(session_, nullptr);
  // The pattern covers 0x5F8 to 0x607, both sides of the window's end at 0x600, so a write that
  // got through on either side would show.
  std::memset(card_->memory(resource_) + 0x5F8, 0xEE, 0x10);

  // The first two bytes would still fit, but the access ends at 0x602 and is refused as a whole;
  // the check of 0x5FC below shows that no part of it was written.
  EXPECT_EQ(LATTIX_WriteSpaceDWord(session_, LATTIX_PERIPHERAL_SPACE, 0x5FE, 0), -1);
  EXPECT_EQ(LATTIX_WriteSpaceByte(session_, LATTIX_PERIPHERAL_SPACE, 0x700, 0), -1);
  EXPECT_EQ(LATTIX_ReadSpaceByte(session_, LATTIX_PERIPHERAL_SPACE, 0x600), 0u);
  uint32_t block[2] = {0, 0};
  // 0x5FC + 8 = 0x604, four bytes past the end.
  EXPECT_EQ(LATTIX_WriteSpaceBlock(session_, 0x5FC, block, 8, LATTIX_PERIPHERAL_SPACE), -1);
  void* pointer = nullptr;
  EXPECT_EQ(LATTIX_GetPointerToSpace(session_, LATTIX_PERIPHERAL_SPACE, 0x600, &pointer), 0);
  EXPECT_EQ(requests(), 0u);
  EXPECT_EQ(latched32(0x5FC), 0xEEEEEEEEu);
  EXPECT_EQ(latched32(0x600), 0xEEEEEEEEu);

  // The last bytes inside the window are reachable, and offsets wrap at the mask.
  EXPECT_EQ(LATTIX_WriteSpaceDWord(session_, LATTIX_PERIPHERAL_SPACE, 0x85FC, 0x01020304), 0);
  EXPECT_EQ(latched32(0x5FC), 0x01020304u);
  // Eight bytes from 0x5F8 also end at 0x600; the second dword is the one just written at 0x5FC.
  EXPECT_EQ(LATTIX_ReadSpaceBlock(session_, 0x5F8, block, 8, LATTIX_PERIPHERAL_SPACE), 0);
  EXPECT_EQ(block[1], 0x01020304u);
}

TEST_F(Access, BlocksGoThroughTheDriverWithTheWindowLast) {
  openBridge();
  uint32_t out[4] = {1, 2, 3, 4};
  EXPECT_EQ(LATTIX_WriteSpaceBlock(session_, 0x110, out, sizeof out, LATTIX_PERIPHERAL_SPACE), 0);
  EXPECT_EQ(requests(KPCI_REQUEST_TRANSFER), 1u);
  // The fourth dword lands at 0x110 + 12. This read uses the mapping, which is why the count below
  // rises to 2 and not 3.
  EXPECT_EQ(LATTIX_ReadSpaceDWord(session_, LATTIX_PERIPHERAL_SPACE, 0x11C), 4u);
  uint32_t in[4] = {};
  EXPECT_EQ(LATTIX_ReadSpaceBlock(session_, 0x110, in, sizeof in, LATTIX_PERIPHERAL_SPACE), 0);
  EXPECT_EQ(std::memcmp(in, out, sizeof in), 0);
  EXPECT_EQ(requests(KPCI_REQUEST_TRANSFER), 2u);
}

TEST_F(Access, PointerToAMemoryWindow) {
  openBridge();
  void* pointer = nullptr;
  // The mask of 0xFF turns 0x140 into 0x40, and the pointer must be the very address of the card's
  // memory there.
  ASSERT_EQ(LATTIX_GetPointerToSpace(session_, LATTIX_REGISTER_SPACE, 0x140, &pointer), 1);
  EXPECT_EQ(pointer, card_->memory(resource_) + 0x40);
}

TEST_F(Access, ConfigurationAccessesStayInTheirAlignedWord) {
  auto card = bridgeCard();
  card->setConfig32(0x78, 0x44332211);
  card->setConfigWritable32(0x78, 0xFFFFFFFF);
  card_ = card.get();
  session_ = openOnlyCard(std::move(card));
  ASSERT_NE(session_, nullptr);

  EXPECT_EQ(LATTIX_ReadConfigWord(session_, 0x03), card_->readConfig32(0) >> 24);
  EXPECT_EQ(LATTIX_ReadConfigDWord(session_, 0x0A), card_->readConfig32(0x08) >> 16);
  EXPECT_EQ(LATTIX_ReadConfigByte(session_, 0x79), 0x22u);
  EXPECT_EQ(connections(), 3u);
  EXPECT_EQ(requests(KPCI_REQUEST_CONFIG_ACCESS), 3u);

  machine_->clearTrace();
  EXPECT_EQ(LATTIX_WriteConfigByte(session_, 0x78, 0x1A5), 0);
  EXPECT_EQ(connections(), 1u);
  EXPECT_EQ(requests(KPCI_REQUEST_CONFIG_ACCESS), 2u);
  EXPECT_EQ(requests(), 2u);
  EXPECT_EQ(card_->readConfig32(0x78), 0x443322A5u);
  LATTIX_WriteConfigWord(session_, 0x7B, 0xBEEF);  // reaches only the byte at 0x7B
  EXPECT_EQ(card_->readConfig32(0x78), 0xEF3322A5u);

  // A dword write, too, reads the aligned word and writes it back, on a connection of its own;
  // at 0x7A it reaches only the upper half of the word at 0x78.
  using Kind = sim::TraceEvent::Kind;
  const struct {
    uint32_t offset;
    uint32_t value;
    uint32_t word;
  } writes[] = {{0x78, 0xCAFEF00D, 0xCAFEF00D}, {0x7A, 0x12345678, 0x5678F00D}};
  for (const auto& w : writes) {
    SCOPED_TRACE(w.offset);
    machine_->clearTrace();
    EXPECT_EQ(LATTIX_WriteConfigDWord(session_, w.offset, static_cast<int>(w.value)), 0);
    EXPECT_EQ(card_->readConfig32(0x78), w.word);
    const std::vector<sim::TraceEvent> trace = machine_->trace();
    ASSERT_EQ(trace.size(), 4u);
    EXPECT_EQ(trace[0].kind, Kind::Open);
    for (int i : {1, 2}) {
      EXPECT_EQ(trace[i].kind, Kind::Request);
      EXPECT_EQ(trace[i].code, KPCI_REQUEST_CONFIG_ACCESS);
    }
    EXPECT_EQ(trace[3].kind, Kind::Close);
  }
  // The result is the write request's status word.
  sim::Faults faults;
  faults.failConfigAccess = true;
  machine_->setFaults(faults);
  EXPECT_EQ(LATTIX_WriteConfigDWord(session_, 0x78, 0), static_cast<int32_t>(KPCI_STATUS_FAILED));
  machine_->setFaults(sim::Faults{});
}

TEST_F(Access, ConfigurationAccessWithoutDriver) {
  openBridge();
  sim::Faults faults;
  // Set after the open: the session itself is valid, but a configuration access needs a new
  // connection, and that now fails. Each of the two accesses prints its own line.
  faults.noDriver = true;
  machine_->setFaults(faults);
  testing::internal::CaptureStdout();
  EXPECT_EQ(LATTIX_ReadConfigDWord(session_, 0), 0u);
  EXPECT_EQ(LATTIX_WriteConfigDWord(session_, 0x54, 0), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Cannot open WinDriver device\nCannot open WinDriver device\n");
  EXPECT_EQ(requests(), 0u);
  // Closing a session writes the saved configuration words back, which needs the driver again.
  machine_->setFaults(sim::Faults{});
}

}  // namespace
}  // namespace lattix_test
