/* winui numbers: window messages, notification codes, styles and flags, with the values and
 * meaning they have in the Windows user interface. Message numbers from WM_USER (1024) up are free
 * for a program's private messages. */
#ifndef WINUI_MESSAGES_H
#define WINUI_MESSAGES_H

/* Window messages. */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001    /* sent by CreateWindowEx; lParam: CREATESTRUCT*; answer -1 refuses */
#define WM_DESTROY 0x0002   /* sent by DestroyWindow, to the window before its children */
#define WM_MOVE 0x0003      /* the window moved; lParam: new client position (x, y) */
#define WM_SIZE 0x0005      /* the window's size changed; lParam: client width, height */
#define WM_SETFOCUS 0x0007  /* the window got the keyboard focus */
#define WM_KILLFOCUS 0x0008 /* the window lost the keyboard focus */
#define WM_ENABLE 0x000A    /* the window was enabled (wParam 1) or disabled (0) */
#define WM_SETTEXT 0x000C   /* lParam: const char* new text; answer 1 */
#define WM_GETTEXT 0x000D   /* wParam: buffer size; lParam: char* buffer; answer: length copied */
#define WM_GETTEXTLENGTH 0x000E /* answer: text length without the NUL */
#define WM_PAINT 0x000F      /* the window has an invalid area; paint it between Begin/EndPaint */
#define WM_CLOSE 0x0010      /* the user asked to close the window; default: DestroyWindow */
#define WM_ERASEBKGND 0x0014 /* wParam: HDC; default fills with the class brush; answer 1 */
#define WM_SHOWWINDOW 0x0018 /* wParam: 1 shown, 0 hidden */
#define WM_SETFONT 0x0030    /* wParam: HFONT (0: system font); lParam: non-zero redraws */
#define WM_GETFONT 0x0031    /* answer: the HFONT set by WM_SETFONT, 0 for the system font */
#define WM_NCDESTROY 0x0082  /* last message of a window, after its children are destroyed */
#define WM_INITDIALOG                                             \
  0x0110 /* wParam: control to focus; lParam: creation parameter; \
            answer non-zero to focus that control */
#define WM_COMMAND                                                                               \
  0x0111                    /* wParam: MAKEWPARAM(control or command number, notification code); \
                               lParam: the control's HWND, 0 for menus */
#define WM_MOUSEMOVE 0x0200 /* lParam: MAKELPARAM(x, y) in client coordinates, as below */
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203 /* only to windows whose class has CS_DBLCLKS */
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206  /* only to windows whose class has CS_DBLCLKS */
#define WM_CAPTURECHANGED 0x0215 /* the window lost the mouse capture; lParam: the new holder */
#define WM_USER 0x0400           /* first private message number */

/* Mouse key flags in wParam of the mouse messages. */
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008

/* Edit control messages and notifications (notifications arrive in WM_COMMAND's high word). */
#define EM_LIMITTEXT 0x00C5 /* wParam: most characters the user may enter, 0 for the maximum */
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_GETLIMITTEXT 0x00D5
#define EN_SETFOCUS 0x0100  /* the edit got the focus */
#define EN_KILLFOCUS 0x0200 /* the edit lost the focus */
#define EN_CHANGE 0x0300    /* the edit's text changed (by the user or by WM_SETTEXT) */

/* Button messages, states and notifications. */
#define BM_GETCHECK 0x00F0 /* answer: BST_CHECKED or BST_UNCHECKED */
#define BM_SETCHECK 0x00F1 /* wParam: BST_CHECKED or BST_UNCHECKED */
#define BM_CLICK 0x00F5    /* acts as a click by the user */
#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BN_CLICKED 0 /* a button was clicked; also the code of a menu command */

/* Dialog command numbers. */
#define IDOK 1
#define IDCANCEL 2

/* Window styles. */
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CAPTION 0x00C00000L /* title bar */
#define WS_BORDER 0x00800000L  /* thin border (edit boxes: a framed box) */
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L /* first control of a group; the group runs to the next one */
#define WS_TABSTOP 0x00010000L
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME)

/* Extended window styles. */
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_CLIENTEDGE 0x00000200L /* sunken border */
#define WS_EX_STATICEDGE 0x00020000L /* thin sunken border */

/* Class styles. */
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008 /* deliver WM_LBUTTONDBLCLK and WM_RBUTTONDBLCLK */

/* Dialog template styles. */
#define DS_SETFONT 0x40L    /* the template names the dialog font */
#define DS_MODALFRAME 0x80L /* modal dialog frame */

/* Edit styles. */
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_AUTOHSCROLL 0x0080L /* scroll the text horizontally instead of stopping at the edge */
#define ES_READONLY 0x0800L

/* Button styles (the low four bits are the kind). */
#define BS_PUSHBUTTON 0x0L
#define BS_DEFPUSHBUTTON 0x1L /* default button: Enter in the dialog presses it */
#define BS_CHECKBOX 0x2L
#define BS_AUTOCHECKBOX 0x3L /* check box that toggles itself on a click */
#define BS_RADIOBUTTON 0x4L
#define BS_GROUPBOX 0x7L        /* frame with a title around a group */
#define BS_AUTORADIOBUTTON 0x9L /* radio button that checks itself and unchecks its group */
#define BS_TYPEMASK 0xFL

/* Static styles. */
#define SS_LEFT 0x00L
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ETCHEDFRAME 0x12L /* an etched rectangle, no text */
#define SS_TYPEMASK 0x1FL
#define SS_SUNKEN 0x1000L /* sunken edge around the text */

/* ShowWindow commands. */
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5

/* Indexes for GetWindowLongPtr/SetWindowLongPtr (0 and up address the extra window bytes). */
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)

/* GetSystemMetrics indexes. */
#define SM_CXSCREEN 0 /* width of the primary screen in pixels */
#define SM_CYSCREEN 1 /* height of the primary screen in pixels */

/* Mapping modes (GetMapMode, SetMapMode). Logical units: */
#define MM_TEXT 1      /* one pixel, y down */
#define MM_LOMETRIC 2  /* 0.1 mm, y up */
#define MM_HIMETRIC 3  /* 0.01 mm, y up */
#define MM_LOENGLISH 4 /* 0.01 inch, y up */
#define MM_HIENGLISH 5 /* 0.001 inch, y up */
#define MM_TWIPS 6     /* 1/1440 inch, y up */

/* Raster operation of BitBlt. */
#define SRCCOPY 0x00CC0020u /* plain copy of the source */

/* Stock objects (GetStockObject). */
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5

/* Font weights. */
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700

/* Menu flags (InsertMenu, AppendMenu, GetMenuState, GetMenuString, menu templates). */
#define MF_STRING 0x0000u
#define MF_BYCOMMAND 0x0000u
#define MF_BYPOSITION 0x0400u /* the item is given by its 0-based position */
#define MF_GRAYED 0x0001u
#define MF_DISABLED 0x0002u
#define MF_CHECKED 0x0008u
#define MF_POPUP 0x0010u /* the item opens a popup; its "command" is the popup's HMENU */
#define MF_SEPARATOR 0x0800u
#define MF_END 0x0080u /* menu templates: last item of its level */

/* Predefined cursor for LoadCursor(0, IDC_ARROW). */
#define IDC_ARROW ((const char*)(uintptr_t)32512)

/* Packing of parameters. */
#define MAKEWORD(low, high) ((WORD)(((BYTE)(low)) | ((WORD)((BYTE)(high))) << 8))
#define MAKELONG(low, high) ((LONG)(((WORD)(low)) | ((DWORD)((WORD)(high))) << 16))
#define MAKEWPARAM(low, high) ((WPARAM)(DWORD)MAKELONG(low, high))
#define MAKELPARAM(low, high) ((LPARAM)(DWORD)MAKELONG(low, high))
#define LOWORD(value) ((WORD)(((uintptr_t)(value)) & 0xFFFF))
#define HIWORD(value) ((WORD)((((uintptr_t)(value)) >> 16) & 0xFFFF))
/* Signed coordinates of a mouse message's lParam. */
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#define RGB(r, g, b) \
  ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))

#endif
