/* The kernel PCI driver's request interface ("\\\\.\\WINDRVR6"): request codes and record layouts.
 *
 * Every request is one I/O control call whose input buffer is the request record, which the driver
 * reads and writes in place, and whose output buffer is a 4-byte status word that the caller
 * presets to KPCI_STATUS_UNSET; the driver sets it to KPCI_STATUS_SUCCESS or an error.
 *
 * The records keep the sizes of the 32-bit driver interface. Where the driver hands out addresses
 * (kernel and user mappings, the DMA buffer, caller buffers and command lists) the fields are 64
 * bits wide; the records are packed to 4-byte alignment so that the sizes stay those of the 32-bit
 * layout. Fields not named in a comment are reserved and zero. */
#ifndef PLATFORM_KPCI_H
#define PLATFORM_KPCI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KPCI_DEVICE_NAME "\\\\.\\WINDRVR6"

/* The lowest driver version that the bridge library works with; older drivers are refused. */
#define KPCI_MINIMUM_VERSION 602u

#define KPCI_REQUEST_VERSION 0x95382443u
#define KPCI_REQUEST_PCI_SCAN 0x9538243Bu
#define KPCI_REQUEST_CARD_INFO 0x9538243Fu
#define KPCI_REQUEST_REGISTER_CARD 0x953825F7u
#define KPCI_REQUEST_UNREGISTER_CARD 0x953824AFu
#define KPCI_REQUEST_CONFIG_ACCESS 0x9538246Bu
#define KPCI_REQUEST_TRANSFER 0x9538240Fu
#define KPCI_REQUEST_DMA_LOCK 0x95382407u
#define KPCI_REQUEST_DMA_UNLOCK 0x9538240Bu
#define KPCI_REQUEST_INT_ENABLE 0x9538247Bu
#define KPCI_REQUEST_INT_DISABLE 0x9538247Fu
#define KPCI_REQUEST_INT_WAIT 0x9538252Fu

#define KPCI_STATUS_UNSET 0xFFFFFFFFu
#define KPCI_STATUS_SUCCESS 0u
#define KPCI_STATUS_INVALID_RECORD 0x20000001u /* wrong size or malformed record */
#define KPCI_STATUS_NOT_FOUND 0x20000002u      /* no card at the location, unknown handle */
#define KPCI_STATUS_REFUSED 0x20000003u        /* card held elsewhere, request refused */
#define KPCI_STATUS_FAILED 0x20000004u         /* injected failure or unsupported command */

/* Transfer command codes. */
#define KPCI_READ_PORT_BYTE 10u
#define KPCI_READ_PORT_WORD 11u
#define KPCI_READ_PORT_DWORD 12u
#define KPCI_WRITE_PORT_BYTE 13u
#define KPCI_WRITE_PORT_WORD 14u
#define KPCI_WRITE_PORT_DWORD 15u
#define KPCI_READ_PORT_BLOCK_DWORDS 22u
#define KPCI_WRITE_PORT_BLOCK_DWORDS 25u
#define KPCI_READ_MEM_DWORD 32u
#define KPCI_WRITE_MEM_DWORD 35u
#define KPCI_READ_MEM_BLOCK_DWORDS 42u
#define KPCI_WRITE_MEM_BLOCK_DWORDS 45u

/* Resource item kinds. */
#define KPCI_ITEM_NONE 0u
#define KPCI_ITEM_INTERRUPT 1u
#define KPCI_ITEM_MEMORY 2u
#define KPCI_ITEM_IO 3u

#define KPCI_MAX_CARDS 100
#define KPCI_MAX_ITEMS 20
#define KPCI_MAX_DMA_PAGES 171

#pragma pack(push, 4)

/* Version request, 132 bytes. */
typedef struct KpciVersion {
  uint32_t version;         /* out: version number, e.g. 1010 */
  char description[128];    /* out: NUL-terminated text */
} KpciVersion;

typedef struct KpciLocation {
  uint32_t bus;
  uint32_t slot;
  uint32_t function;
} KpciLocation;

typedef struct KpciScanEntry {
  uint32_t vendor_id;
  uint32_t device_id;
  KpciLocation location;
} KpciScanEntry;

/* PCI scan, 2012 bytes: in vendor_id/device_id; out count and the cards in scan order. */
typedef struct KpciScan {
  uint32_t vendor_id;
  uint32_t device_id;
  uint32_t count;
  KpciScanEntry cards[KPCI_MAX_CARDS];
} KpciScan;

/* One resource item, 40 bytes. Interrupt: base is the interrupt line and interrupt_handle is set
 * by registration. Memory: base is the physical base; kernel_address is what transfers use and
 * user_address is the process's mapping. I/O: base is the port base. */
typedef struct KpciItem {
  uint32_t kind;             /* KPCI_ITEM_* */
  uint32_t not_sharable;
  uint64_t base;
  uint32_t length;
  uint32_t interrupt_handle;
  uint64_t kernel_address;
  uint64_t user_address;
} KpciItem;

typedef struct KpciResources {
  uint32_t count;
  KpciItem items[KPCI_MAX_ITEMS];
} KpciResources;

/* Card info, 816 bytes: in location; out the resource list. */
typedef struct KpciCardInfo {
  KpciLocation location;
  KpciResources resources;
} KpciCardInfo;

/* Register and unregister card, 948 bytes. Register: in location, resources, lock_check_only;
 * out handle (0 when refused) and the interrupt handles of interrupt items. Unregister: the record
 * as registration returned it. */
typedef struct KpciRegistration {
  KpciLocation location;
  KpciResources resources;
  uint32_t lock_check_only;
  uint32_t handle;
  uint8_t reserved[124];
} KpciRegistration;

/* Configuration access, 32 bytes: 4 bytes at a multiple-of-4 offset, read into or written from
 * the caller's buffer. */
typedef struct KpciConfigAccess {
  KpciLocation location;
  uint64_t buffer;          /* address of the caller's buffer */
  uint32_t offset;
  uint32_t bytes;
  uint32_t read;            /* 1 read, 0 write */
} KpciConfigAccess;

/* Transfer, 28 bytes. Single accesses carry their value in data; block accesses carry the
 * caller's buffer address in data. */
typedef struct KpciTransfer {
  uint64_t address;         /* port, or kernel-mode address of a memory window */
  uint64_t data;
  uint32_t command;         /* KPCI_READ_* / KPCI_WRITE_* */
  uint32_t bytes;           /* byte count of a block */
  uint16_t auto_increment;
  uint16_t options;
} KpciTransfer;

/* Interrupt enable, disable and wait, 48 bytes. */
typedef struct KpciInterrupt {
  uint32_t handle;          /* from registration */
  uint32_t options;
  uint64_t commands;        /* address of an array of KpciTransfer run at each interrupt */
  uint32_t command_count;
  uint32_t interrupt_count; /* out: interrupts so far */
  uint32_t lost_count;      /* out: interrupts that found no waiter */
  uint32_t stopped;         /* out: non-zero once the interrupt was disabled */
  uint32_t enabled;         /* out: set by enable */
  uint8_t reserved[12];
} KpciInterrupt;

typedef struct KpciDmaPage {
  uint64_t physical;
  uint32_t length;
} KpciDmaPage;

/* DMA lock and unlock, 2076 bytes. */
typedef struct KpciDma {
  uint32_t handle;          /* out: 0 when the lock failed */
  uint32_t options;         /* 1: the driver allocates the buffer */
  uint32_t bytes;
  uint32_t page_count;      /* out */
  uint64_t user_address;    /* in 0 with options 1; out the buffer's address */
  KpciDmaPage pages[KPCI_MAX_DMA_PAGES];
} KpciDma;

#pragma pack(pop)

/* The older counting driver, which answers to either name; the bridge library tries them in this
 * order. */
#define LATTIXDRV_VXD_DEVICE_NAME "\\\\.\\LATTIXDRV.VXD"
#define LATTIXDRV_DEVICE_NAME "\\\\.\\LATTIXDRV"
#define LATTIXDRV_REQUEST_COUNT 0x22200Bu

#ifdef __cplusplus
}

static_assert(sizeof(KpciVersion) == 132);
static_assert(sizeof(KpciScan) == 2012);
static_assert(sizeof(KpciItem) == 40);
static_assert(sizeof(KpciCardInfo) == 816);
static_assert(sizeof(KpciRegistration) == 948);
static_assert(sizeof(KpciConfigAccess) == 32);
static_assert(sizeof(KpciTransfer) == 28);
static_assert(sizeof(KpciInterrupt) == 48);
static_assert(sizeof(KpciDma) == 2076);
#endif

#endif
