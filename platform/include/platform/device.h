/* Device files and I/O control: the stand-in for opening a kernel driver by its Windows device
 * name and sending it requests. Names resolve to drivers registered in this process. The first
 * open of a name that no driver answers chooses the process's driver back end once and registers
 * its drivers (platform/backends.h). */
#ifndef PLATFORM_DEVICE_H
#define PLATFORM_DEVICE_H

#include <stdint.h>

#include "platform/backends.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Desired access, as the Windows device open takes it. */
#define PLATFORM_ACCESS_NONE 0x00000000u
#define PLATFORM_GENERIC_READ 0x80000000u
#define PLATFORM_GENERIC_WRITE 0x40000000u

/* Share mode. */
#define PLATFORM_SHARE_NONE 0x0u
#define PLATFORM_SHARE_READ 0x1u
#define PLATFORM_SHARE_WRITE 0x2u

/* Creation disposition. */
#define PLATFORM_CREATE_NEW 1u
#define PLATFORM_OPEN_EXISTING 3u

/* Flags and attributes. */
#define PLATFORM_FLAG_OVERLAPPED 0x40000000u
#define PLATFORM_FLAG_DELETE_ON_CLOSE 0x04000000u

typedef struct PlatformDevice* PLATFORM_HANDLE;
#define PLATFORM_INVALID_HANDLE ((PLATFORM_HANDLE)0)

/* Opens a device by its Windows name ("\\\\.\\WINDRVR6", ...). Returns PLATFORM_INVALID_HANDLE when
 * no driver answers to the name or the driver refuses the open arguments. */
PLATFORM_HANDLE platform_open_device(const char* name, uint32_t access, uint32_t share,
                                     uint32_t disposition, uint32_t flags);

/* One I/O control request. Returns 1 when the driver carried it out, 0 otherwise. `returned`
 * (may be null) receives the number of output bytes written. */
int platform_device_io_control(PLATFORM_HANDLE device, uint32_t code, void* in, uint32_t in_size,
                               void* out, uint32_t out_size, uint32_t* returned);

/* Closes a handle from platform_open_device; an invalid handle is ignored. */
void platform_close_device(PLATFORM_HANDLE device);

/* A driver as the device layer sees it. `open` returns 1 and sets *connection when it accepts the
 * open arguments, 0 otherwise; `io_control` returns 1 when the request was carried out. */
typedef struct PlatformDriver {
  void* context;
  int (*open)(void* context, uint32_t access, uint32_t share, uint32_t disposition, uint32_t flags,
              void** connection);
  int (*io_control)(void* context, void* connection, uint32_t code, void* in, uint32_t in_size,
                    void* out, uint32_t out_size, uint32_t* returned);
  void (*close)(void* context, void* connection);
} PlatformDriver;

/* Registers the driver answering to a device name; names compare without regard to case, as
 * Windows does. The driver structure is copied. Returns 1 on success, 0 when another driver
 * already answers to the name (it stays; unregister it first to replace it). */
int platform_register_driver(const char* name, const PlatformDriver* driver);

/* Removes the driver of a name; later opens of the name fail. Open connections stay valid until
 * they are closed. */
void platform_unregister_driver(const char* name);

#ifdef __cplusplus
}
#endif

#endif
