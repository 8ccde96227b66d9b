/* Driver back ends: who answers the kernel PCI driver's device names in this process. Every back
 * end offers a probe of one shape. The device layer's own back ends (the Linux PCI back end) come
 * first; after them the back-end modules, shared libraries in the folder "bellmor-backends" beside
 * this library, each exporting PLATFORM_BACKEND_PROBE_SYMBOL, loaded in the order of their file
 * names when first needed (the simulated machine is one).
 *
 * The choice is made once per process, at the first open of a device name that no driver answers
 * or the first platform_pci_backend(). BELLMOR_PCI_BACKEND names the back end; unset, empty or
 * "auto" takes the first back end whose probe finds a card that the process looks for (callers
 * name those cards with platform_look_for_pci_card), else the fallback back end. */
#ifndef PLATFORM_BACKENDS_H
#define PLATFORM_BACKENDS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PlatformPciIds {
  uint32_t vendor_id;
  uint32_t device_id;
} PlatformPciIds;

typedef struct PlatformBackendProbe {
  /* What BELLMOR_PCI_BACKEND names it by: "linux", "sim", ... */
  const char* name;
  /* 1: the automatic choice takes this back end when no probe finds a card. */
  int fallback;
  /* 1 when the back end reaches a card with one of the `count` ids; null for a back end that
   * serves only when named or as the fallback. */
  int (*finds_card)(const PlatformPciIds* ids, size_t count);
  /* Registers the back end's drivers with the device layer (platform/device.h); 1 when it serves
   * from now on, 0 after saying on standard error why it cannot. */
  int (*install)(void);
  /* The back end's interface of that name for front ends (its header says what it is), or null. */
  const void* (*find_interface)(const char* name);
} PlatformBackendProbe;

/* What a back-end module exports: a function returning its probe, which lives as long as the
 * module. */
#define PLATFORM_BACKEND_PROBE_SYMBOL "platform_backend_probe"
typedef const PlatformBackendProbe* (*PlatformBackendProbeFunction)(void);

#define PLATFORM_BACKEND_ENV "BELLMOR_PCI_BACKEND"

/* Adds a card (vendor and device id) to those this process looks for, which the automatic choice
 * asks the probes about. Names added after the choice change nothing. */
void platform_look_for_pci_card(uint32_t vendor_id, uint32_t device_id);

/* The driver back end of this process, choosing it now if no open has yet: its probe's name, or
 * "none" when BELLMOR_PCI_BACKEND names no back end or the chosen one could not be set up (a
 * message on standard error said why). */
const char* platform_pci_backend(void);

/* The interface `interface` of back end `backend` (loading the back-end modules if need be), or
 * null when there is no such back end or it offers no such interface. Neither chooses nor
 * installs a back end. */
const void* platform_backend_interface(const char* backend, const char* interface);

#ifdef __cplusplus
}
#endif

#endif
