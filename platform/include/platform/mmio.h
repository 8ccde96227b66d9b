/* Mapped device memory: reads and writes of 8, 16 and 32 bits at a mapped address, the way a kernel
 * driver uses readb/readw/readl. On hardware these are volatile accesses. A simulated card registers
 * its mapped windows as trapped regions so that every access through these functions reaches the
 * card model in program order; the memory itself stays plain memory that the model reads as latched
 * values (a raw pointer into it bypasses the model). */
#ifndef PLATFORM_MMIO_H
#define PLATFORM_MMIO_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

uint8_t platform_mmio_read8(uintptr_t address);
uint16_t platform_mmio_read16(uintptr_t address);
uint32_t platform_mmio_read32(uintptr_t address);
void platform_mmio_write8(uintptr_t address, uint8_t value);
void platform_mmio_write16(uintptr_t address, uint16_t value);
void platform_mmio_write32(uintptr_t address, uint32_t value);

/* A trapped region: `read` and `write` get the offset from the region's base and the width in
 * bytes (1, 2 or 4). Multi-byte values are little-endian. */
typedef struct PlatformMmioRegion {
  void* context;
  uint32_t (*read)(void* context, uintptr_t offset, unsigned width);
  void (*write)(void* context, uintptr_t offset, unsigned width, uint32_t value);
} PlatformMmioRegion;

/* Traps [base, base + length). Returns 1 on success, 0 when the range overlaps a trapped one. */
int platform_mmio_trap(uintptr_t base, size_t length, const PlatformMmioRegion* region);
void platform_mmio_untrap(uintptr_t base);

#ifdef __cplusplus
}
#endif

#endif
