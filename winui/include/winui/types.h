/* winui types: the handles, scalar types and records of the window layer.
 *
 * The layer gives plug-ins and the host window classes, messages, dialog templates, menus,
 * bitmaps and fonts with the meaning they have in the Windows user interface, implemented on
 * Qt 6 Widgets. The scalar types keep their Windows widths except the message parameters and
 * results, which are pointer-sized so that a parameter can carry an address on 64-bit Linux. */
#ifndef WINUI_TYPES_H
#define WINUI_TYPES_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define WINUI_API __attribute__((visibility("default")))
#else
#define WINUI_API
#endif

/* The C interface throws nothing: in C++ every call is noexcept. */
#ifdef __cplusplus
#define WINUI_NOEXCEPT noexcept
#else
#define WINUI_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t BOOL; /* non-zero is true */
#define TRUE 1
#define FALSE 0
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef uint16_t ATOM;     /* a registered window class; 0 is a failure */
typedef uint32_t COLORREF; /* 0x00BBGGRR */

typedef uintptr_t WPARAM;   /* first message parameter (pointer-sized) */
typedef intptr_t LPARAM;    /* second message parameter (pointer-sized) */
typedef intptr_t LRESULT;   /* answer of a window procedure */
typedef intptr_t INT_PTR;   /* answer of a dialog procedure, result of a modal dialog */
typedef uintptr_t UINT_PTR; /* a menu command number or a popup handle */

/* Handles. Each is an opaque value that every call checks against the live objects of its kind,
 * so a stale or foreign handle gives the call's failure result instead of a crash. */
typedef struct WinuiWindow_* HWND;        /* a window or control */
typedef struct WinuiMenu_* HMENU;         /* a menu bar or popup menu */
typedef struct WinuiDc_* HDC;             /* a device context: a window's paint target or memory */
typedef struct WinuiInstance_* HINSTANCE; /* a loaded library or program: the base address of its
                                             image, owner of its resources and window classes */
typedef void* HGDIOBJ;                    /* any drawing object: bitmap, font or brush */
typedef struct WinuiBitmap_* HBITMAP;     /* a bitmap (a drawing object) */
typedef struct WinuiFont_* HFONT;         /* a font (a drawing object) */
typedef struct WinuiBrush_* HBRUSH;       /* a brush (a drawing object) */
typedef struct WinuiCursor_* HCURSOR;     /* a mouse cursor shape */
typedef struct WinuiIcon_* HICON;         /* an icon */

typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
typedef INT_PTR (*DLGPROC)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
typedef BOOL (*WNDENUMPROC)(HWND window, LPARAM lParam); /* answer 0 stops the enumeration */

typedef struct POINT {
  LONG x;
  LONG y;
} POINT;

typedef struct SIZE {
  LONG cx;
  LONG cy;
} SIZE;

/* A rectangle; right and bottom lie just outside it. */
typedef struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT;

/* Window class: what RegisterClass records for every window of the class. */
typedef struct WNDCLASS {
  UINT style;                /* CS_* class style; CS_DBLCLKS delivers double clicks */
  WNDPROC lpfnWndProc;       /* window procedure of every window of the class */
  int cbClsExtra;            /* extra class bytes (must be 0 here) */
  int cbWndExtra;            /* extra bytes per window, zeroed at creation, for Get/SetWindowWord */
  HINSTANCE hInstance;       /* owner of the class; the class is found by name and owner */
  HICON hIcon;               /* icon of the class, or 0 */
  HCURSOR hCursor;           /* cursor shown over the windows, or 0 */
  HBRUSH hbrBackground;      /* brush that erases the background, or 0 for none */
  const char* lpszMenuName;  /* menu resource name (must be 0 here) */
  const char* lpszClassName; /* class name, compared without regard to case */
} WNDCLASS;

/* Creation parameters; WM_CREATE's lParam points to this record. */
typedef struct CREATESTRUCT {
  void* lpCreateParams; /* the creation parameter given to CreateWindowEx */
  HINSTANCE hInstance;
  HMENU hMenu; /* for a child window: its control number */
  HWND hwndParent;
  int cy;
  int cx;
  int y; /* position relative to the parent's client area */
  int x;
  LONG style;
  const char* lpszName;
  const char* lpszClass;
  DWORD dwExStyle;
} CREATESTRUCT;

/* Filled by BeginPaint. */
typedef struct PAINTSTRUCT {
  HDC hdc;      /* the device context to paint with until EndPaint */
  BOOL fErase;  /* non-zero when the background still has to be erased by the caller */
  RECT rcPaint; /* the rectangle to repaint, in client coordinates */
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT;

/* Description of a bitmap, as GetObject gives it. */
typedef struct BITMAP {
  LONG bmType;       /* 0 */
  LONG bmWidth;      /* pixels */
  LONG bmHeight;     /* pixels */
  LONG bmWidthBytes; /* bytes per row */
  WORD bmPlanes;     /* 1 */
  WORD bmBitsPixel;  /* 32 */
  void* bmBits;      /* 0: the pixels are not handed out */
} BITMAP;

#define LF_FACESIZE 32
/* Logical font: what CreateFontIndirect makes a font from and GetObject reads back. */
typedef struct LOGFONT {
  LONG lfHeight; /* < 0: character height in pixels; > 0: cell height; 0: default */
  LONG lfWidth;  /* average character width, 0 for the default */
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight; /* 0 default, 400 FW_NORMAL, 700 FW_BOLD, 100 to 900 */
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE]; /* NUL-terminated face name */
} LOGFONT;

#ifdef __cplusplus
}
#endif

#endif
