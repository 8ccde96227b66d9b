// The board library over the Linux back end and a fake sysfs tree: the card's windows are plain
// files, so everything up to the I2C bus works and the first I2C transaction finds no device.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bellmor.h"
#include "fake_sysfs.h"
#include "platform/device.h"
#include "platform/mmio.h"

namespace {

using platform_test::FakeSysfs;
using platform_test::kBellmorCardName;

// The start of this process's mapping of a file, 0 when it has none.
uintptr_t mappingOf(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(path) != std::string::npos) return std::stoull(line, nullptr, 16);
  }
  return 0;
}

// The bridge's register window as a card with no I2C device wires it: bit 1 of the control byte
// 0x78 follows the data line, which the pull-up holds high. A plain file cannot show that (it
// keeps the 0 that the unlock value writes there, so every acknowledge would read as given), so
// the test traps the window's accesses and answers the line itself.
constexpr uintptr_t kControlByte = 0x78;
constexpr uint8_t kDataLine = 0x02;

uint32_t readPulledUp(void* context, uintptr_t offset, unsigned width) {
  uint32_t value = 0;
  std::memcpy(&value, static_cast<uint8_t*>(context) + offset, width);
  if (offset <= kControlByte && kControlByte < offset + width) {
    value |= uint32_t{kDataLine} << (8 * (kControlByte - offset));
  }
  return value;
}

void writeThrough(void* context, uintptr_t offset, unsigned width, uint32_t value) {
  std::memcpy(static_cast<uint8_t*>(context) + offset, &value, width);
}

TEST(LinuxPciBoardTest, AnApplyReachesTheI2cStageAndLeavesNothingRegistered) {
  setenv(PLATFORM_BACKEND_ENV, "linux", 1);
  FakeSysfs tree;
  tree.addBellmorCard();
  const std::string folder = tree.folder(kBellmorCardName).string();

  ASSERT_EQ(BELLMOR_OpenBoard(0), SUCCESSFUL);
  const uintptr_t registers = mappingOf(folder + "/resource2");
  ASSERT_NE(registers, 0u);
  const PlatformMmioRegion noDevice{reinterpret_cast<void*>(registers), readPulledUp, writeThrough};
  ASSERT_EQ(platform_mmio_trap(registers, 256, &noDevice), 1);
  // The open set up the bridge through its registers.
  EXPECT_EQ(tree.read32(kBellmorCardName, "resource2", 0x94), 0x81038589u);
  EXPECT_EQ(tree.read32(kBellmorCardName, "resource2", 0xA4), 0x81038589u);
  // Channel settings are control words in window 3.
  EXPECT_EQ(BELLMOR_GainLevel(0, 3), SUCCESSFUL);
  EXPECT_NE(tree.read32(kBellmorCardName, "resource3", 0x100), 0u);
  // No bus switch answers on a file.
  EXPECT_EQ(BELLMOR_ClockFrequency(0, 100000.0f), ERROR_I2C_BUS_SELECT_ADDRESS);
  platform_mmio_untrap(registers);
  EXPECT_EQ(BELLMOR_CloseBoard(0), SUCCESSFUL);

  EXPECT_EQ(mappingOf(folder + "/resource"), 0u);
  const int config = open((folder + "/config").c_str(), O_RDONLY);
  EXPECT_EQ(flock(config, LOCK_EX | LOCK_NB), 0) << "the card is still held";
  close(config);
}

}  // namespace
