// Sessions in a process whose performance counter has no frequency: the timer base stays
// uncalibrated, delays fall back to register reads, and so the bit sequences with their delays can
// be read back from the register window's accesses.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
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
// "unlock" and "lock" series. A series is named only when every value it writes is the one formed
// from the byte it read (one line's bit changed, or the lock's and unlock's bits); any other write
// of the control byte shows as "write XX after reading YY".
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
  // The line operation that turned `read` into `written`, if it is one.
  const auto lineChange = [](const char* line, uint32_t bit, uint32_t read, uint32_t written) {
    const uint32_t level = written & bit;
    if (written != ((read & ~bit) | level)) return std::string();
    return std::string(line) + (level ? " 1" : " 0");
  };
  const auto hex = [](uint32_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value);
    return std::string(text);
  };
  std::string text;
  for (size_t i = 0; i < log.size();) {
    std::string token;
    if (delayAt(i)) {
      token = "D";
      i += 18;
    } else if (controlAt(i, true) && log[i].value == 0xA5 && controlAt(i + 1, false) &&
               controlAt(i + 2, true) && log[i + 2].value == (log[i + 1].value | 0x01)) {
      token = "unlock";
      i += 3;
    } else if (controlAt(i, false) && controlAt(i + 1, true) && controlAt(i + 2, true) &&
               log[i + 1].value == (log[i].value & 0xFE) &&
               log[i + 2].value == (log[i].value | 0x40)) {
      token = "lock";
      i += 3;
    } else if (controlAt(i, false) && controlAt(i + 1, true) &&
               !lineChange("data", 0x04, log[i].value, log[i + 1].value).empty()) {
      token = lineChange("data", 0x04, log[i].value, log[i + 1].value);
      i += 2;
    } else if (controlAt(i, false) && delayAt(i + 1) && controlAt(i + 19, true) &&
               !lineChange("clock", 0x08, log[i].value, log[i + 19].value).empty()) {
      token = lineChange("clock", 0x08, log[i].value, log[i + 19].value);
      i += 20;
    } else if (controlAt(i, false) && controlAt(i + 1, true)) {
      token = "write " + hex(log[i + 1].value) + " after reading " + hex(log[i].value);
      i += 2;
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

std::string startAttempts(int count, uint8_t addressByte) {
  std::string text;
  for (int attempt = 0; attempt < count; ++attempt) {
    text += (attempt == 0 ? "" : ", ") + kStartAttempt + byteSent(addressByte);
  }
  return text;
}

class UncalibratedBus : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    ASSERT_TRUE(kFrequencyFails);
    auto card = std::make_unique<sim::bellmor::BellmorCard>(kFirstSlot);
    registers_ = std::make_shared<LoggedRegisters>(card->registers());
    card->setRegion(sim::bellmor::kRegisterResource, registers_);
    card_ = card.get();
    openOnlyCard(std::move(card));
    ASSERT_NE(session_, nullptr);
    I2C_Init(session_);  // once per process; the tests look at what follows it
    registers_->log.clear();
  }
  std::string operations() const { return lineOperations(registers_->log); }

  std::shared_ptr<LoggedRegisters> registers_;
  sim::bellmor::BellmorCard* card_ = nullptr;
};

TEST_F(UncalibratedBus, StartAttemptsTowardsAnAbsentDevice) {
  I2C_UnLock(session_);
  registers_->log.clear();
  EXPECT_EQ(I2C_PollAckStart(session_, 0x21, 0), 2);
  EXPECT_EQ(operations(), startAttempts(49, 0x42));
}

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

// Every EEPROM transfer ends the same way whichever step fails: a read with its not-acknowledge,
// then the stop and the lock; a failure ends the sequence at the refused byte.
TEST_F(UncalibratedBus, EepromSequencesUpToTheirEnd) {
  const std::string writeHead = "unlock, " + startAttempts(1, 0xAE) + ", " + byteSent(3);
  const std::string readHead = writeHead + ", " + kReadStart + byteSent(0xAF);
  const std::string tail = kStop + ", lock";
  const std::string readTail = kNotAcknowledge + ", " + tail;
  const struct {
    const char* name;
    bool read;
    uint32_t refusedByte;  // counted from the first address byte; 0: none
    bool absent;
    int result;
    std::string expected;
  } cases[] = {
      {"read", true, 0, false, 1, readHead + ", " + byteReceived() + ", " + readTail},
      {"read, byte address refused", true, 2, false, 0, writeHead + ", " + readTail},
      {"read, read address refused", true, 3, false, 0, readHead + ", " + readTail},
      {"read, no EEPROM", true, 0, true, 0, "unlock, " + startAttempts(49, 0xAE) + ", " + readTail},
      {"write", false, 0, false, 1, writeHead + ", " + byteSent(0x5C) + ", " + tail},
      {"write, value refused", false, 3, false, 0, writeHead + ", " + byteSent(0x5C) + ", " + tail},
      {"write, byte address refused", false, 2, false, 0, writeHead + ", " + tail},
      {"write, no EEPROM", false, 0, true, 0, "unlock, " + startAttempts(49, 0xAE) + ", " + tail},
  };
  auto& eeprom = card_->i2c().eeprom();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    eeprom.refuseByte(c.refusedByte);
    eeprom.setAbsent(c.absent);
    registers_->log.clear();
    uint8_t value = 0x33;
    const int result = c.read ? LATTIX_EEPROMRead(session_, 7, 3, &value, 0)
                              : LATTIX_EEPROMWrite(session_, 7, 3, 0x5C, 0);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(operations(), c.expected);
    if (c.read && c.result == 0) {
      EXPECT_EQ(value, 0x33) << "nothing stored";
    }
    eeprom.refuseByte(0);
    eeprom.setAbsent(false);
    // A successful write's cycle ends before the next case starts.
    if (!c.read && c.result == 1) {
      EXPECT_EQ(eeprom.contents()[3], 0x5C);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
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
