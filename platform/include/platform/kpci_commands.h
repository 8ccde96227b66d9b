/* The shape of a transfer command of the kernel PCI driver (KPCI_READ_* / KPCI_WRITE_*): memory
 * or port, read or write, single access or block of dwords, and its access width in bytes. */
#ifndef PLATFORM_KPCI_COMMANDS_H
#define PLATFORM_KPCI_COMMANDS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KpciCommandShape {
  int memory;     /* 1: memory address, 0: port */
  int write;      /* 1: write, 0: read */
  int block;      /* 1: a block of dwords at the record's buffer address */
  unsigned width; /* bytes per access: 1, 2 or 4 */
} KpciCommandShape;

/* Fills *shape and returns 1 for a known command code; returns 0 for any other. */
int kpci_command_shape(uint32_t command, KpciCommandShape* shape);

/* The bits of an access of `width` bytes (1, 2 or 4): 0xFF, 0xFFFF or 0xFFFFFFFF. */
uint32_t kpci_width_mask(unsigned width);

#ifdef __cplusplus
}
#endif

#endif
