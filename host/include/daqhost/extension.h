/* The extension interface of the data-acquisition host daq-host: what a plug-in library exports,
 * how it looks up the host's variables and services, the services' signatures and the records it
 * shares with the host.
 *
 * A plug-in is a shared library that the host opens with dlopen. The host calls its export
 * SetupVeruDLL once with the host window, then the message procedures of the module classes it
 * registered, and FinishVeruDLL before closing it. The plug-in finds everything else by name:
 *
 *   SendMessage(host, DAQHOST_MSG_VARIABLE, 0, (LPARAM)"MainMenu")  -> the variable's value
 *   SendMessage(host, DAQHOST_MSG_VARIABLE, 0, (LPARAM)"&CurrentModulePtr") -> its address
 *   SendMessage(host, DAQHOST_MSG_SERVICE, 0, (LPARAM)"MemAlloc")   -> the function's address
 *
 * An answer of 0 means that the host does not know the name. Every call happens on the host's
 * user-interface thread.
 *
 * 64-bit layout: the records below hold pointers and handles, which take 8 bytes here where the
 * host's original 32-bit layout gave them 4. Every field keeps its original offset where it
 * fits; the fields that moved say so beside them. */
#ifndef DAQHOST_EXTENSION_H
#define DAQHOST_EXTENSION_H

#include <stdint.h>

#include "winui/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Lookup messages, sent to the host window; lParam: const char* name. */
#define DAQHOST_MSG_VARIABLE 30000 /* answer: the variable's value; for "&Name" its address */
#define DAQHOST_MSG_SERVICE 30001  /* answer: the service function's address */

/* Module messages that the host sends to a module class's message procedure. */
#define DAQHOST_MODULE_SELECTED 1           /* the module became the current module */
#define DAQHOST_MODULE_CREATED 101          /* a module was inserted; its data record is zeroed */
#define DAQHOST_MODULE_LOADED 102           /* a module was read from a document */
#define DAQHOST_MODULE_SETUP 103            /* the user asks for the module's set-up */
#define DAQHOST_MODULE_DELETING 104         /* the module is about to be deleted */
#define DAQHOST_MODULE_APPLY 105            /* apply the module's setting now */
#define DAQHOST_MODULE_EXPERIMENT_START 106 /* an experiment starts */
#define DAQHOST_MODULE_EXPERIMENT_STOP 107  /* an experiment stopped */
/* An input was connected; param1: its number. Answer 1 accepts, 0 refuses (the host then removes
 * the connection). */
#define DAQHOST_MODULE_CONNECT_INPUT 201

/* Module type codes that the host gives its modules (HostModule.typeCode). */
#define DAQHOST_TYPE_SIGNAL_SOURCE 10 /* the host's built-in test signal source */
#define DAQHOST_TYPE_PLUGIN_BASE 100  /* plug-in classes: 100 + class number in register order */

#define DAQHOST_MODULE_NAME_SIZE 13
#define DAQHOST_MODULE_DESCRIPTION_SIZE 41
#define DAQHOST_MODULE_INPUTS 8

/* One module instance, byte-packed, 1024 bytes. The host allocates and owns it; a plug-in reads
 * the fields below and writes only name, description and the data record's content. */
#pragma pack(push, 1)
typedef struct HostModule {
  /* 0: the module's window, owner of its set-up dialog (8 bytes; 4 in the 32-bit layout) */
  HWND window;
  uint8_t hostPrivate8[4];
  uint16_t typeCode; /* 12: module type code (DAQHOST_TYPE_*) */
  uint8_t hostPrivate14[26];
  char name[DAQHOST_MODULE_NAME_SIZE];               /* 40: NUL-terminated, at most 12 */
  char description[DAQHOST_MODULE_DESCRIPTION_SIZE]; /* 53: NUL-terminated, at most 40 */
  uint8_t hostPrivate94[732];
  int32_t channelCount; /* 826: channel count; change it through ChangeModuleSize */
  uint8_t hostPrivate830[66];
  struct HostModule* inputs[DAQHOST_MODULE_INPUTS]; /* 896: the module connected to each input,
                           or 0; 8-byte slots, so 8 inputs fill the 64 bytes up to 960 that held
                           16 four-byte slots in the 32-bit layout */
  void* dataRecord; /* 960: the class's data record, dataRecordSize bytes (8 bytes) */
  uint8_t hostPrivate968[56];
} HostModule;
#pragma pack(pop)

/* Message procedure of a module class. The message parameters are pointer-sized (32-bit in the
 * original layout) because a parameter may carry an address. */
typedef intptr_t (*DaqModuleMessageProc)(HostModule* module, uint32_t message, intptr_t param1,
                                         intptr_t param2);
/* Availability check of a module class: the host calls it with the class number before it offers
 * the class; 0 hides the class. */
typedef int32_t (*DaqModuleClassCheckProc)(int32_t classNumber);

/* The record of RegisterModuleClass, byte-packed, 224 bytes, zeroed before it is filled (180 bytes
 * in the 32-bit layout, whose offsets the comments give where a field moved). The integers at 8 to
 * 20 keep their offsets; every pointer and handle takes an 8-byte slot. */
#pragma pack(push, 1)
typedef struct ModuleClassRecord {
  HINSTANCE instance;     /* 0: the plug-in's instance handle (8 bytes) */
  int32_t dataRecordSize; /* 8: bytes of the data record the host allocates per module */
  int32_t inputCount;     /* 12: inputs the host offers to connect, at most 8 */
  int32_t outputCount;    /* 16: outputs drawn; also a new module's channel count */
  int32_t commandNumber;  /* 20: menu command that inserts a module; also its string number */
  const char* className;  /* 24 (was 4): class name, e.g. "BELLMOR" */
  char* shortName;        /* 32 (was 24): 13-byte buffer, the name new modules take */
  char* longName;         /* 40 (was 28): 39-byte buffer, the name in the module bar */
  uint64_t reserved48[3]; /* 48, 56, 64 (were 32, 36, 40): 0 */
  HBITMAP smallBitmap;    /* 72 (was 44): 24 x 24 bitmap of the module bar, or 0 */
  HBITMAP bitmap;         /* 80 (was 48): 62 x 46 bitmap of the module on the worksheet, or 0 */
  DaqModuleMessageProc messageProc;  /* 88 (was 52) */
  DaqModuleClassCheckProc checkProc; /* 96 (was 56), or 0 */
  uint8_t reserved104[120];          /* 104 (was 60 to 179): 0 */
} ModuleClassRecord;
#pragma pack(pop)

/* Exports of a plug-in, by these names. */
typedef int32_t (*DaqSetupProc)(HWND hostWindow); /* "SetupVeruDLL": 1 bound, 0 not */
typedef int32_t (*DaqFinishProc)(int32_t unused); /* "FinishVeruDLL": answer 1 */
typedef int32_t (*DaqWepProc)(int32_t unused);    /* "WEP": does nothing, answers 1 */

/* Services that do their work, by the name the plug-in looks up. */
typedef int32_t (*DaqDefineDllModule)(void); /* non-zero: the host accepts the plug-in */
/* Registers plug-in storage of size bytes under a host variable name; from then on the host keeps
 * the value current in that storage. Non-zero when registered. Names:
 * "fGlobalMilliSecondsPerSample" (double), "uiGlobalBlockSize", "bAnimation",
 * "bExperimentIsRunning", "bExperimentIsPaused", "dwExperimentStartTimeTicks", "BBoxModul" (32-bit
 * each). */
typedef int32_t (*DaqDefineDllVariable)(const char* name, void* storage, uint32_t size);
typedef int32_t (*DaqRegisterModuleClass)(const ModuleClassRecord* record); /* 1 registered */
/* The host's own handling of a module message; the plug-in passes the four arguments through. */
typedef intptr_t (*DaqPerformDefaultAction)(HostModule* module, uint32_t message, intptr_t param1,
                                            intptr_t param2);
typedef void* (*DaqMemAlloc)(uint32_t size); /* a zeroed writable block, or 0 */
typedef void (*DaqDoMemFree)(void* block);   /* frees a block of DaqMemAlloc; 0 is ignored */
/* Sets the module's channel count (HostModule.channelCount); zero: always 0. */
typedef void (*DaqChangeModuleSize)(HostModule* module, int32_t zero, int32_t channelCount);
typedef HFONT (*DaqCreateStackedFontIndirect)(const LOGFONT* logFont); /* a font, or 0 */
typedef void (*DaqDeleteStackedObject)(HGDIOBJ object); /* deletes a font of the call above */

/* Every other service that the host names answers 0 and does nothing; it may be called with any
 * arguments. */

#ifdef __cplusplus
}
#endif

#endif
