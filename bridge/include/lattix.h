/* Lattix: access to PCI cards built around the bridge chip, through the kernel PCI driver.
 *
 * Call order: LATTIX_CountCards (which sets the library mode), LATTIX_Open with the same ids and
 * an index below the count, the session functions, LATTIX_Close. The library keeps unprotected
 * process-wide state, creates no thread and takes no lock: callers serialise their calls. It writes
 * diagnostic lines to standard output and nothing else anywhere. */
#ifndef LATTIX_H
#define LATTIX_H

#include <stdint.h>

#include "platform/kpci.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Every function below is part of the library's interface; the library builds with hidden
 * visibility so that nothing else is exported. */
#pragma GCC visibility push(default)

/* Opaque session handle; allocated by LATTIX_Open, freed by LATTIX_Close. */
typedef struct LATTIX_Session LATTIX_Session;

/* Options of LATTIX_Open. */
#define LATTIX_OPTION_INTERRUPT 0x00000001
#define LATTIX_OPTION_NO_CHECKS ((int32_t)0x80000000)

/* Windows ("spaces") of the bridge. */
#define LATTIX_APERTURE_ZERO 0
#define LATTIX_APERTURE_ONE 1
#define LATTIX_REGISTER_SPACE 2
#define LATTIX_PERIPHERAL_SPACE 3
#define LATTIX_ROM_SPACE 4

/* Result codes that LATTIX_Open stores through its last argument. */
#define LATTIX_ERROR_INVALID_HANDLE_VALUE (-23)
#define LATTIX_ERROR_INCORRECT_DRIVER_VERSION (-24)
#define LATTIX_ERROR_CANNOT_FIND_PCI_CARD (-25)
#define LATTIX_ERROR_BOARD_NUMBER_OUT_OF_RANGE (-26)
#define LATTIX_ERROR_DEVICE_ALREADY_IN_USE (-27)
#define LATTIX_ERROR_CARD_DOES_NOT_MATCH (-28)

/* Card discovery and sessions. */
uint32_t LATTIX_GetVersion(void);
char* LATTIX_GetVendorExtensions(char* buffer); /* buffer of at least 11 bytes */
uint32_t LATTIX_CountCards(uint32_t vendor_id, uint32_t device_id);
int LATTIX_Open(LATTIX_Session** session, uint32_t vendor_id, uint32_t device_id,
                uint32_t card_index, int32_t options, int32_t* result);
int LATTIX_Close(LATTIX_Session* session); /* 0 when closed, -1 in library mode 0 */
int LATTIX_IsAddrSpaceActive(LATTIX_Session* session, uint32_t window);

/* Address spaces. Offsets are ANDed with the window's mask. Writes return the driver's status word
 * for an I/O window and 0 (KPCI_STATUS_SUCCESS) for a memory window. An access in library mode 0,
 * on an inactive window, a window number outside 0-4, or with bytes past the window's length
 * touches nothing: reads return 0, writes and blocks -1. */
uint8_t LATTIX_ReadSpaceByte(LATTIX_Session* session, uint32_t window, uint32_t offset);
uint16_t LATTIX_ReadSpaceWord(LATTIX_Session* session, uint32_t window, uint32_t offset);
uint32_t LATTIX_ReadSpaceDWord(LATTIX_Session* session, uint32_t window, uint32_t offset);
int32_t LATTIX_WriteSpaceByte(LATTIX_Session* session, uint32_t window, uint32_t offset, int value);
int32_t LATTIX_WriteSpaceWord(LATTIX_Session* session, uint32_t window, uint32_t offset, int value);
int32_t LATTIX_WriteSpaceDWord(LATTIX_Session* session, uint32_t window, uint32_t offset,
                               int value);

/* Bridge registers: window 2. */
uint8_t LATTIX_ReadRegByte(LATTIX_Session* session, uint32_t offset);
uint16_t LATTIX_ReadRegWord(LATTIX_Session* session, uint32_t offset);
uint32_t LATTIX_ReadRegDWord(LATTIX_Session* session, uint32_t offset);
int32_t LATTIX_WriteRegByte(LATTIX_Session* session, uint32_t offset, int value);
int32_t LATTIX_WriteRegWord(LATTIX_Session* session, uint32_t offset, int value);
int32_t LATTIX_WriteRegDWord(LATTIX_Session* session, uint32_t offset, int value);

/* Blocks of dwords through the driver; note that the window comes last. */
int32_t LATTIX_ReadSpaceBlock(LATTIX_Session* session, uint32_t offset, void* buffer,
                              uint32_t bytes, uint32_t window);
int32_t LATTIX_WriteSpaceBlock(LATTIX_Session* session, uint32_t offset, void* buffer,
                               uint32_t bytes, uint32_t window);
/* 1 with the mapped address of an active memory window plus the masked offset (which must lie
 * inside the window), else 0 with the pointer untouched. */
int LATTIX_GetPointerToSpace(LATTIX_Session* session, uint32_t window, uint32_t offset,
                             void** pointer);

/* PCI configuration space; each access costs a driver connection of its own. */
uint8_t LATTIX_ReadConfigByte(LATTIX_Session* session, uint32_t offset);
uint16_t LATTIX_ReadConfigWord(LATTIX_Session* session, uint32_t offset);
uint32_t LATTIX_ReadConfigDWord(LATTIX_Session* session, uint32_t offset);
int32_t LATTIX_WriteConfigByte(LATTIX_Session* session, uint32_t offset, int value);
int32_t LATTIX_WriteConfigWord(LATTIX_Session* session, uint32_t offset, int value);
int32_t LATTIX_WriteConfigDWord(LATTIX_Session* session, uint32_t offset, int value);

/* I2C bus on the bridge's control byte (register 0x78, also byte 0x78 of configuration space):
 * bit 1 reads the data line back, bit 2 drives it (1 releases it high), bit 3 is the clock. */
#define LATTIX_CONTROL_BYTE_REGISTER 0x78u
#define LATTIX_CONTROL_DATA_IN 0x02u
#define LATTIX_CONTROL_DATA_OUT 0x04u
#define LATTIX_CONTROL_CLOCK 0x08u
void I2C_Init(LATTIX_Session* session);
void I2C_UnLock(LATTIX_Session* session);
void I2C_Lock(LATTIX_Session* session);
int I2C_PollAckStart(LATTIX_Session* session, uint8_t address, int read); /* 0 ack, 2 none */
int I2C_Write8(LATTIX_Session* session, uint8_t byte);                    /* 0 ack, 1 nack */
void I2C_Stop(LATTIX_Session* session);
void I2C_Delay(LATTIX_Session* session);

/* Serial EEPROM at I2C address (device | 0x50); route 0 reaches the control byte through window 2,
 * otherwise through configuration space. Both return 1 on success, 0 on failure. */
int LATTIX_EEPROMWrite(LATTIX_Session* session, uint8_t device, uint8_t address, uint8_t value,
                       int route);
int LATTIX_EEPROMRead(LATTIX_Session* session, uint8_t device, uint8_t address, uint8_t* value,
                      int route);
/* Holds the local bus in reset for the low 16 bits of `milliseconds`; `route` as above, for this
 * call only. */
void LATTIX_PulseLocalReset(LATTIX_Session* session, uint32_t milliseconds, int route);

/* Interrupts, stopwatch and DMA.
 *
 * Threads: the library makes calls on one session one at a time, with one exception. After
 * LATTIX_IntEnable has returned, LATTIX_IntWait may block on a thread of its own (on a driver
 * connection of its own) while another thread calls LATTIX_IntDisable, which ends the wait with
 * the stopped flag set; several waits may be in progress at once. No other call on the session
 * (LATTIX_IntEnable and LATTIX_Close in particular) may run until every wait has returned.
 * IntWait fills the four words with the interrupt count, the lost-interrupt count, the stopped
 * flag and the value of bridge register 0xD4 read at the interrupt. */
int LATTIX_IntEnable(LATTIX_Session* session);
int32_t LATTIX_IntDisable(LATTIX_Session* session);
uint32_t* LATTIX_IntWait(LATTIX_Session* session, uint32_t* words); /* four words */
int LATTIX_StartEvent(void);
uint32_t LATTIX_StopEvent(void);
int LATTIX_DMAOpen(LATTIX_Session* session, KpciDma* record, uint32_t bytes);
int32_t LATTIX_DMAClose(LATTIX_Session* session, KpciDma* record);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif
