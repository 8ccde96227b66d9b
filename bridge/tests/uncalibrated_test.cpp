// Sessions in a process whose performance counter has no frequency: the timer base stays
// uncalibrated, delays fall back to register reads, and so the bit sequences with their delays can
// be read back from the register window's accesses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/kpci.h"
#include "platform/perfcounter.h"
#include "sim/bellmor/bellmor_card.h"
#include "sim_fixture.h"

namespace lattix_test {
namespace {

const bool kFrequencyFails = (platform_set_frequency_mode(PLATFORM_FREQUENCY_FAILS), true);

// Window 2 is an I/O window, so every register read is one transfer request.
class Uncalibrated : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    ASSERT_TRUE(kFrequencyFails);
    auto card = bareCard();
    addIoRegisterWindow(*card);
    openOnlyCard(std::move(card));
    ASSERT_NE(session_, nullptr);
  }
};

TEST_F(Uncalibrated, StopwatchReturnsZero) {
  EXPECT_EQ(LATTIX_StartEvent(), 0);
  EXPECT_EQ(LATTIX_StopEvent(), 0u);
}

TEST_F(Uncalibrated, BusDelayIsEighteenRegisterReads) {
  I2C_Delay(session_);
  EXPECT_EQ(requests(KPCI_REQUEST_TRANSFER), 18u);
}

TEST_F(Uncalibrated, ResetWaitIsRegisterReadsPerMillisecond) {
  // Eight control-byte accesses, and 7575 reads per millisecond between them.
  const struct {
    uint32_t milliseconds;
    size_t transfers;
  } cases[] = {{0, 8}, {0x10000, 8}, {0x10002, 8 + 2 * 7575}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.milliseconds);
    machine_->clearTrace();
    LATTIX_PulseLocalReset(session_, c.milliseconds, 0);
    EXPECT_EQ(requests(KPCI_REQUEST_TRANSFER), c.transfers);
  }
}

TEST_F(Uncalibrated, FrequencyOfZeroAlsoLeavesItUncalibrated) {
  platform_set_frequency_mode(PLATFORM_FREQUENCY_ZERO);
  const OpenResult again = [&] {
    LATTIX_Close(session_);
    session_ = nullptr;
    return openCard();
  }();
  ASSERT_EQ(again.ok, 1);
  session_ = again.session;
  EXPECT_EQ(LATTIX_StartEvent(), 0);
  platform_set_frequency_mode(PLATFORM_FREQUENCY_FAILS);
}

// Window 2 of a Bellmor card with every access logged, so that the bit sequences can be read back:
// each bus delay is 18 dword reads of register 0 here.
struct Access {
  bool write;
  uint32_t offset;
  unsigned width;
  uint32_t value;
};

class LoggedRegisters : public sim::Region {
 public:
  explicit LoggedRegisters(sim::Region& registers) : registers_(registers) {}
  uint32_t read(uint32_t offset, unsigned width) override {
    const uint32_t value = registers_.read(offset, width);
    log.push_back({false, offset, width, value});
    return value;
  }
  void write(uint32_t offset, unsigned width, uint32_t value) override {
    log.push_back({true, offset, width, value});
    registers_.write(offset, width, value);
  }
  std::vector<Access> log;

 private:
  sim::Region& registers_;
};

// Reads the log back in the terms of the line operations: "D" (one delay), "data v" (read and
// write of the control byte), "clock v" (read, delay, write), "sample" (a lone read), and the
// "unlock" and "lock" series.
std::string lineOperations(const std::vector<Access>& log) {
  constexpr uint32_t kControl = 0x78;
  const auto delayAt = [&](size_t k) {
    for (size_t j = k; j < k + 18; ++j) {
      if (j >= log.size() || log[j].write || log[j].offset != 0 || log[j].width != 4) return false;
    }
    return true;
  };
  const auto controlAt = [&](size_t k, bool write) {
    return k < log.size() && log[k].write == write && log[k].offset == kControl &&
           log[k].width == 1;
  };
  std::string text;
  for (size_t i = 0; i < log.size();) {
    std::string token;
    if (delayAt(i)) {
      token = "D";
      i += 18;
    } else if (controlAt(i, true) && log[i].value == 0xA5 && controlAt(i + 1, false) &&
               controlAt(i + 2, true)) {
      token = "unlock";
      i += 3;
    } else if (controlAt(i, false) && controlAt(i + 1, true) && controlAt(i + 2, true) &&
               (log[i + 2].value & 0x40) != 0) {
      token = "lock";
      i += 3;
    } else if (controlAt(i, false) && controlAt(i + 1, true)) {
      token = (log[i + 1].value & 0x04) ? "data 1" : "data 0";
      i += 2;
    } else if (controlAt(i, false) && delayAt(i + 1) && controlAt(i + 19, true)) {
      token = (log[i + 19].value & 0x08) ? "clock 1" : "clock 0";
      i += 20;
    } else if (controlAt(i, false)) {
      token = "sample";
      i += 1;
    } else {
      token = "unexpected access at " + std::to_string(log[i].offset);
      i += 1;
    }
    text += (text.empty() ? "" : ", ") + token;
  }
  return text;
}

// The sequences as the bus needs them; clock steps hold a delay of their own.
std::string byteSent(uint8_t byte) {
  std::string text;
  for (int bit = 7; bit >= 0; --bit) {
    text += std::string("data ") + (((byte >> bit) & 1) ? "1" : "0") +
            ", D, clock 1, D, D, clock 0, D, ";
  }
  return text + "data 1, D, clock 1, D, sample, D, clock 0, D, D";
}
const std::string kStartAttempt = "clock 1, D, D, data 0, D, D, clock 0, D, ";
const std::string kReadStart = "clock 1, D, D, data 0, D, clock 0, D, ";
const std::string kStop = "data 0, D, clock 1, D, D, data 1, D";
std::string byteReceived() {
  std::string text = "data 1, D";
  for (int bit = 0; bit < 8; ++bit) text += ", clock 1, D, sample, D, clock 0, D, D";
  return text;
}
const std::string kNotAcknowledge = "data 1, D, clock 1, D, D, clock 0, D";

class UncalibratedBus : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    ASSERT_TRUE(kFrequencyFails);
    auto card = std::make_unique<sim::bellmor::BellmorCard>(kFirstSlot);
    registers_ = std::make_shared<LoggedRegisters>(card->registers());
    card->setRegion(sim::bellmor::kRegisterResource, registers_);
    openOnlyCard(std::move(card));
    ASSERT_NE(session_, nullptr);
    I2C_Init(session_);  // once per process; the tests look at what follows it
    registers_->log.clear();
  }
  std::string operations() const { return lineOperations(registers_->log); }

  std::shared_ptr<LoggedRegisters> registers_;
};

TEST_F(UncalibratedBus, ByteAndStopSequences) {
  I2C_UnLock(session_);
  registers_->log.clear();
  I2C_Write8(session_, 0xA6);
  EXPECT_EQ(operations(), byteSent(0xA6));
  registers_->log.clear();
  I2C_Stop(session_);
  EXPECT_EQ(operations(), kStop);
  registers_->log.clear();
  I2C_Lock(session_);
  EXPECT_EQ(operations(), "lock");
}

TEST_F(UncalibratedBus, StartAttemptsTowardsAnAbsentDevice) {
  I2C_UnLock(session_);
  registers_->log.clear();
  EXPECT_EQ(I2C_PollAckStart(session_, 0x21, 0), 2);
  std::string expected;
  for (int attempt = 0; attempt < 49; ++attempt) {
    expected += (attempt == 0 ? "" : ", ") + kStartAttempt + byteSent(0x42);
  }
  EXPECT_EQ(operations(), expected);
}

TEST_F(UncalibratedBus, EepromReadSequence) {
  uint8_t value = 0;
  ASSERT_EQ(LATTIX_EEPROMRead(session_, 7, 3, &value, 0), 1);
  EXPECT_EQ(operations(), "unlock, " + kStartAttempt + byteSent(0xAE) + ", " + byteSent(3) + ", " +
                              kReadStart + byteSent(0xAF) + ", " + byteReceived() + ", " +
                              kNotAcknowledge + ", " + kStop + ", lock");
}

TEST_F(UncalibratedBus, ResetPulseIsEightControlByteAccessesAroundTheWait) {
  LATTIX_PulseLocalReset(session_, 1, 0);
  const std::vector<Access>& log = registers_->log;
  ASSERT_EQ(log.size(), 8u + 7575u);
  for (size_t i = 4; i < 4 + 7575; ++i) {
    ASSERT_FALSE(log[i].write);
    ASSERT_EQ(log[i].offset, 0u);
    ASSERT_EQ(log[i].width, 2u);
  }
  const Access* before = &log[0];
  const Access* after = &log[4 + 7575];
  for (const Access* series : {before, after}) {
    EXPECT_TRUE(series[0].write && series[0].value == 0xA5);
    EXPECT_FALSE(series[1].write);
    EXPECT_TRUE(series[2].write && series[3].write);
  }
  EXPECT_EQ(before[2].value, before[1].value & 0x7Fu);
  EXPECT_EQ(before[3].value, (before[1].value & 0x7Fu) | 0x40u);
  EXPECT_EQ(after[2].value, after[1].value | 0x80u);
  EXPECT_EQ(after[3].value, after[1].value | 0xC0u);
}

}  // namespace
}  // namespace lattix_test
