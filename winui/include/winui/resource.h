/* winui resources: how a library or program declares the strings, menus, bitmaps, icons and dialog
 * templates that it owns, so that LoadString, LoadMenu, LoadBitmap, LoadIcon and DialogBoxParam
 * find them by its instance handle.
 *
 * A library writes its resources as constant C tables and lists them in one WINUI_RESOURCE array;
 * WINUI_RESOURCES(array) registers that array under the library's instance handle when the
 * library is loaded and withdraws it when the library is unloaded. The instance handle is the base
 * address of the loaded image (WinuiInstanceFromAddress), the same value that the library's entry
 * point receives. Example:
 *
 *   static const WINUI_MENUITEM kMenu[] = {
 *       {MF_POPUP | MF_END, 0, "&File"},
 *       {MF_END, 100, "&Open"},
 *   };
 *   static const WINUI_RESOURCE kResources[] = {
 *       WINUI_STRING_RESOURCE(2950, "BELLMOR"),
 *       WINUI_MENU_RESOURCE("MAIN_MENU", kMenu),
 *   };
 *   WINUI_RESOURCES(kResources)
 *
 * Everything a table points to must stay valid while the library is loaded (string literals and
 * static constants). */
#ifndef WINUI_RESOURCE_H
#define WINUI_RESOURCE_H

#include "winui/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Resource kinds, with the Windows resource type numbers. */
#define WINUI_RT_BITMAP 2
#define WINUI_RT_MENU 4
#define WINUI_RT_DIALOG 5
#define WINUI_RT_STRING 6
#define WINUI_RT_ICON 14

/* One menu template item. Items follow each other in order; an MF_POPUP item is followed by the
 * items of its popup, and MF_END marks the last item of each level (so the popup's last item and
 * the popup itself, when it is the last of its level, each carry MF_END). */
typedef struct WINUI_MENUITEM {
  UINT flags;       /* MF_POPUP, MF_END, MF_SEPARATOR, MF_GRAYED, MF_CHECKED */
  UINT id;          /* command number (0 for popups and separators) */
  const char* text; /* item text; "&" marks the mnemonic */
} WINUI_MENUITEM;

/* A bitmap or icon of up to 16 colours, written as text: one string per row, top row first, one
 * character per pixel, '0'-'9' and 'a'-'f' indexing the palette. */
typedef struct WINUI_BITMAPTEMPLATE {
  int width;
  int height;
  const COLORREF* palette; /* 16 colours, or 0 for WINUI_STANDARD_PALETTE */
  const char* const* rows; /* height rows of width characters */
} WINUI_BITMAPTEMPLATE;

/* The standard 16-colour palette: 0 black, 1 dark red, 2 dark green, 3 olive, 4 dark blue,
 * 5 purple, 6 teal, 7 light grey, 8 dark grey, 9 red, a green, b yellow, c blue, d magenta, e cyan,
 * f white. */
WINUI_API extern const COLORREF WINUI_STANDARD_PALETTE[16];

/* One control of a dialog template. Positions and sizes are in dialog units: a horizontal unit is
 * a quarter of the dialog font's average character width, a vertical unit an eighth of its
 * height. */
typedef struct WINUI_DLGITEM {
  const char* className; /* "BUTTON", "EDIT", "STATIC" or a registered class name */
  const char* text;      /* initial text, or 0 */
  WORD id;               /* control number */
  DWORD style;           /* WS_* and the class's own styles; WS_CHILD and WS_VISIBLE are always
                            added, as a resource compiler adds them (hide a control afterwards
                            with ShowWindow) */
  DWORD exStyle;         /* WS_EX_* */
  short x, y, cx, cy;    /* dialog units, relative to the dialog's client area */
} WINUI_DLGITEM;

/* A dialog template. */
typedef struct WINUI_DLGTEMPLATE {
  DWORD style; /* WS_CAPTION, WS_SYSMENU, DS_MODALFRAME, DS_SETFONT */
  DWORD exStyle;
  short x, y, cx, cy; /* dialog units; the position is relative to the owner's client
                         area, the size is the client area's */
  const char* caption;
  const char* fontFace; /* with DS_SETFONT: the dialog font's face name */
  WORD pointSize;       /* with DS_SETFONT: its size in points */
  WORD weight;          /* its weight; 0 gives FW_BOLD, the classic dialog font */
  const WINUI_DLGITEM* items;
  UINT itemCount;
} WINUI_DLGTEMPLATE;

/* One resource. Strings are found by number, everything else by name. */
typedef struct WINUI_RESOURCE {
  UINT type;        /* WINUI_RT_* */
  UINT id;          /* strings: the string number */
  const char* name; /* menus, bitmaps, icons, dialogs: the name, compared without regard to case */
  const void* data; /* strings: const char*; menus: const WINUI_MENUITEM*; bitmaps and icons:
                       const WINUI_BITMAPTEMPLATE*; dialogs: const WINUI_DLGTEMPLATE* */
  UINT count;       /* menus: number of items; otherwise 0 */
} WINUI_RESOURCE;

#define WINUI_STRING_RESOURCE(number, text) \
  { WINUI_RT_STRING, (number), 0, (text), 0 }
#define WINUI_MENU_RESOURCE(name, items) \
  { WINUI_RT_MENU, 0, (name), (items), (UINT)(sizeof(items) / sizeof((items)[0])) }
#define WINUI_BITMAP_RESOURCE(name, bitmap) \
  { WINUI_RT_BITMAP, 0, (name), &(bitmap), 0 }
#define WINUI_ICON_RESOURCE(name, bitmap) \
  { WINUI_RT_ICON, 0, (name), &(bitmap), 0 }
#define WINUI_DIALOG_RESOURCE(name, dialog) \
  { WINUI_RT_DIALOG, 0, (name), &(dialog), 0 }

/* Registers a resource table under an instance handle (tables add up). Returns 0 for a null
 * instance or table, or when an entry has an unknown type or no data. */
WINUI_API BOOL WinuiRegisterResources(HINSTANCE instance, const WINUI_RESOURCE* table,
                                      UINT count) WINUI_NOEXCEPT;
/* Withdraws every table of the instance. Returns 0 when it had none. */
WINUI_API BOOL WinuiUnregisterResources(HINSTANCE instance) WINUI_NOEXCEPT;

/* The instance handle of the loaded library or program that contains an address: the base
 * address of its image. 0 for an address in no loaded image. */
WINUI_API HINSTANCE WinuiInstanceFromAddress(const void* address) WINUI_NOEXCEPT;

/* Entry point reasons. */
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1

#ifdef __cplusplus
}
#endif

/* Registers the table when the image that contains it is loaded, withdraws it on unload. */
#define WINUI_RESOURCES(table)                                                      \
  __attribute__((constructor)) static void winuiRegisterOwnResources(void) {        \
    WinuiRegisterResources(WinuiInstanceFromAddress((const void*)(table)), (table), \
                           (UINT)(sizeof(table) / sizeof((table)[0])));             \
  }                                                                                 \
  __attribute__((destructor)) static void winuiUnregisterOwnResources(void) {       \
    WinuiUnregisterResources(WinuiInstanceFromAddress((const void*)(table)));       \
  }

/* Calls entry(instance, DLL_PROCESS_ATTACH, 0) when the image is loaded and
 * entry(instance, DLL_PROCESS_DETACH, 0) when it is unloaded, entry having the type
 * BOOL entry(HINSTANCE, DWORD, void*). Its answer is not looked at. */
#define WINUI_DLL_ENTRY(entry)                                                              \
  __attribute__((constructor)) static void winuiEntryAttach(void) {                         \
    entry(WinuiInstanceFromAddress((const void*)&winuiEntryAttach), DLL_PROCESS_ATTACH, 0); \
  }                                                                                         \
  __attribute__((destructor)) static void winuiEntryDetach(void) {                          \
    entry(WinuiInstanceFromAddress((const void*)&winuiEntryAttach), DLL_PROCESS_DETACH, 0); \
  }

#endif
