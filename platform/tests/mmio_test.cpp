/*
 * Checks that register accesses inside a trapped address range go to callbacks and that others
 * touch memory directly. The traps lie over ordinary arrays, so a test can compare what the
 * callbacks logged in a Recorder with what reached the bytes. Traps stay in force until they are
 * removed, so a test must untrap before its array and Recorder go out of scope. The last test
 * measures the cost of a trapped access.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/mmio.h"

namespace {

// The defaulted comparison lets a whole log be compared at once, order included. Reads are logged
// with value 0.
struct Access {
  bool write;
  uintptr_t offset;
  unsigned width;
  uint32_t value;
  bool operator==(const Access&) const = default;
};

// Serves as the context of a region. The answer is returned in full for reads of all widths, so
// narrowing it is left to the calling function.
struct Recorder {
  std::vector<Access> accesses;
  uint32_t answer = 0;
};

// The offset counts from the start of the trap, not from the array, and the width is in bytes.
uint32_t recordRead(void* context, uintptr_t offset, unsigned width) {
  auto* r = static_cast<Recorder*>(context);
  r->accesses.push_back({false, offset, width, 0});
  return r->answer;
}

void recordWrite(void* context, uintptr_t offset, unsigned width, uint32_t value) {
  static_cast<Recorder*>(context)->accesses.push_back({true, offset, width, value});
}

TEST(Mmio, TrappedAccessesReachTheRegionInOrderAndOthersTouchMemory) {
  alignas(8) uint8_t memory[64] = {};
  Recorder recorder;
  recorder.answer = 0xAABBCCDD;
  PlatformMmioRegion region{&recorder, recordRead, recordWrite};
  const auto base = reinterpret_cast<uintptr_t>(memory);
  // Traps bytes 16 to 31 of the array.
  ASSERT_EQ(platform_mmio_trap(base + 16, 16, &region), 1);

  platform_mmio_write8(base + 16, 0x11);
  platform_mmio_write16(base + 18, 0x2233);
  // Offset 15 is the last trapped byte, and the access runs three bytes past the end. The starting
  // address decides, and the full width is passed on.
  platform_mmio_write32(base + 31, 0x44556677);  // starts inside: trapped
  // Narrow reads keep the low end of 0xAABBCCDD: 0xDD for one byte and 0xCCDD for two.
  EXPECT_EQ(platform_mmio_read8(base + 20), 0xDD);
  EXPECT_EQ(platform_mmio_read16(base + 20), 0xCCDD);
  EXPECT_EQ(platform_mmio_read32(base + 20), 0xAABBCCDDu);
  const std::vector<Access> expected = {{true, 0, 1, 0x11},        {true, 2, 2, 0x2233},
                                        {true, 15, 4, 0x44556677}, {false, 4, 1, 0},
                                        {false, 4, 2, 0},          {false, 4, 4, 0}};
  EXPECT_EQ(recorder.accesses, expected);
  // Trapped writes must not reach the memory underneath as well.
  for (int i = 16; i < 32; ++i) EXPECT_EQ(memory[i], 0) << i;

  // Outside the trap, including unaligned accesses: plain little-endian memory.
  platform_mmio_write32(base + 1, 0x04030201);
  platform_mmio_write16(base + 8, 0xBEEF);
  // 0x04030201 stored at offset 1 puts 1, 2, 3 and 4 into bytes 1 to 4.
  EXPECT_EQ(memory[1], 1);
  EXPECT_EQ(memory[4], 4);
  EXPECT_EQ(platform_mmio_read32(base + 1), 0x04030201u);
  EXPECT_EQ(platform_mmio_read16(base + 8), 0xBEEF);
  EXPECT_EQ(recorder.accesses.size(), expected.size());

  // A trap is removed by its starting address alone; afterwards the same address is plain memory.
  platform_mmio_untrap(base + 16);
  platform_mmio_write8(base + 16, 0x5A);
  EXPECT_EQ(memory[16], 0x5A);
  EXPECT_EQ(recorder.accesses.size(), expected.size());
}

// Lookups try the region of the previous hit first: an access elsewhere must still reach its own
// region, and an untrapped region must not keep answering.
TEST(Mmio, EachAccessReachesItsOwnRegionAfterAnother) {
  alignas(8) uint8_t memory[64] = {};
  Recorder first;
  Recorder second;
  const PlatformMmioRegion firstRegion{&first, recordRead, recordWrite};
  const PlatformMmioRegion secondRegion{&second, recordRead, recordWrite};
  const auto base = reinterpret_cast<uintptr_t>(memory);
  ASSERT_EQ(platform_mmio_trap(base, 16, &firstRegion), 1);
  ASSERT_EQ(platform_mmio_trap(base + 32, 16, &secondRegion), 1);

  // The accesses alternate between the regions, with a miss in between, so a remembered hit is
  // wrong at each change.
  platform_mmio_write8(base + 1, 0x11);
  platform_mmio_write8(base + 33, 0x22);
  platform_mmio_write8(base + 20, 0x33);  // between the two: plain memory
  platform_mmio_write8(base + 2, 0x44);
  EXPECT_EQ(first.accesses, (std::vector<Access>{{true, 1, 1, 0x11}, {true, 2, 1, 0x44}}));
  EXPECT_EQ(second.accesses, (std::vector<Access>{{true, 1, 1, 0x22}}));
  EXPECT_EQ(memory[20], 0x33);

  // The last hit was in this very region, so removing it must also make the lookup forget it.
  platform_mmio_untrap(base);
  platform_mmio_write8(base + 3, 0x55);
  EXPECT_EQ(memory[3], 0x55);
  EXPECT_EQ(first.accesses.size(), 2u);
  platform_mmio_untrap(base + 32);
}

TEST(Mmio, OverlappingAndEmptyTrapsAreRefused) {
  alignas(8) uint8_t memory[64] = {};
  Recorder recorder;
  PlatformMmioRegion region{&recorder, recordRead, recordWrite};
  const auto base = reinterpret_cast<uintptr_t>(memory);
  ASSERT_EQ(platform_mmio_trap(base + 8, 16, &region), 1);
  // The existing trap covers bytes 8 to 23. This one would share byte 8, and the next would share
  // byte 23.
  EXPECT_EQ(platform_mmio_trap(base, 9, &region), 0);
  EXPECT_EQ(platform_mmio_trap(base + 23, 8, &region), 0);
  // Nothing is trapped at offset 32, so the refusal comes from the length of zero.
  EXPECT_EQ(platform_mmio_trap(base + 32, 0, &region), 0);
  EXPECT_EQ(platform_mmio_trap(base, 8, &region), 1);  // adjacent is fine
  platform_mmio_untrap(base);
  platform_mmio_untrap(base + 8);
}

// The I2C bus is bit-banged through these calls against 2.5 us delays: a trapped access must cost
// well under that even with several cards trapped (the bound leaves room for sanitizer builds
// without optimisation; an optimised build takes tens of nanoseconds).
TEST(Mmio, TrappedAccessIsCheap) {
  std::vector<std::vector<uint8_t>> buffers(8, std::vector<uint8_t>(4096));
  Recorder recorder;
  // These callbacks log nothing, because a growing vector would distort the measurement.
  PlatformMmioRegion region{&recorder, [](void*, uintptr_t, unsigned) -> uint32_t { return 1; },
                            [](void*, uintptr_t, unsigned, uint32_t) {}};
  for (auto& b : buffers)
    ASSERT_EQ(platform_mmio_trap(reinterpret_cast<uintptr_t>(b.data()), 4096, &region), 1);
  // Picks a region in the middle of the eight, neither the first nor the last one trapped.
  const auto target = reinterpret_cast<uintptr_t>(buffers[5].data()) + 0x78;
  constexpr int kAccesses = 200000;
  uint32_t sum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kAccesses; ++i) {
    platform_mmio_write8(target, static_cast<uint8_t>(i));
    sum += platform_mmio_read8(target);
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Each read returns 1, so the sum confirms that all 200000 reads reached the callback.
  EXPECT_EQ(sum, static_cast<uint32_t>(kAccesses));
  // Each turn makes one write and one read, hence the division by twice the count; the limit is 2
  // microseconds per access.
  EXPECT_LT(std::chrono::duration<double>(elapsed).count() / (2.0 * kAccesses), 2e-6);
  for (auto& b : buffers) platform_mmio_untrap(reinterpret_cast<uintptr_t>(b.data()));
}

}  // namespace
