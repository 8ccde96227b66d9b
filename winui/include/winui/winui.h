/* winui: the window layer. Window classes, windows and messages, controls, modal dialogs from
 * templates, menus, drawing with device contexts, bitmaps, fonts and brushes, each with its
 * meaning in the Windows user interface, implemented on Qt 6 Widgets.
 *
 * Every call is made on the thread that runs the QApplication, which the program creates before
 * its first call. Every call checks its handles: a null, destroyed or foreign handle, or a handle
 * of another kind, gives the failure result documented beside the call and changes nothing.
 * Texts are NUL-terminated and UTF-8 (plain ANSI texts are the same bytes). */
#ifndef WINUI_WINUI_H
#define WINUI_WINUI_H

#include "winui/messages.h"
#include "winui/resource.h"
#include "winui/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Window classes ---------------------------------------------------------------------- */

/* Registers a window class under its name and instance. Returns 0 when the class is already
 * registered for that instance, the record or its name or procedure is missing, cbClsExtra is not
 * 0, cbWndExtra is negative or above 256, or a menu name is given. */
WINUI_API ATOM RegisterClass(const WNDCLASS* windowClass) WINUI_NOEXCEPT;
/* Removes a class registered for the instance. 0 when there is none or windows of it still
 * exist. */
WINUI_API BOOL UnregisterClass(const char* className, HINSTANCE instance) WINUI_NOEXCEPT;
/* Copies the class record of a registered class (instance's own, then the built-in ones). */
WINUI_API BOOL GetClassInfo(HINSTANCE instance, const char* className,
                            WNDCLASS* windowClass) WINUI_NOEXCEPT;

/* Built-in classes: "BUTTON", "EDIT" and "STATIC" (their styles in messages.h). */

/* ---- Windows ----------------------------------------------------------------------------- */

/* Creates a window of a class registered for the instance (or a built-in class). With WS_CHILD,
 * parent is required and menu is the control number; x, y are relative to the parent's client
 * area. Without WS_CHILD the window is top-level and parent, if given, is its owner; menu is then
 * a menu bar or 0. The window procedure gets WM_CREATE (lParam: CREATESTRUCT*) before the call
 * returns; an answer of -1 destroys the window and the call returns 0. WS_VISIBLE shows it.
 * Returns 0 for an unknown class or a bad parent. */
WINUI_API HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName,
                              DWORD style, int x, int y, int width, int height, HWND parent,
                              HMENU menu, HINSTANCE instance, void* param) WINUI_NOEXCEPT;
/* Destroys a window, the top-level windows it owns and its children: WM_DESTROY to the window,
 * then to its children; then WM_NCDESTROY to the children and last to the window. A window
 * holding the mouse capture loses it first (WM_CAPTURECHANGED). A top-level window's menu bar is
 * destroyed with it. 0 for a bad handle. */
WINUI_API BOOL DestroyWindow(HWND window) WINUI_NOEXCEPT;
/* Non-zero while the handle names a live window. */
WINUI_API BOOL IsWindow(HWND window) WINUI_NOEXCEPT;

/* Default handling: WM_ERASEBKGND fills the client area with the class brush (answer 1, or 0
 * without a brush); WM_CLOSE destroys the window; WM_SETTEXT and WM_GETTEXT keep the window text;
 * everything else answers 0. */
WINUI_API LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam,
                                LPARAM lParam) WINUI_NOEXCEPT;
/* Calls the window's procedure at once and returns its answer; 0 for a bad handle. */
WINUI_API LRESULT SendMessage(HWND window, UINT message, WPARAM wParam,
                              LPARAM lParam) WINUI_NOEXCEPT;
/* Queues the message for the window procedure and returns at once; it is delivered when the
 * event loop runs again, after messages posted earlier. Dropped if the window is destroyed first.
 * 0 for a bad handle. */
WINUI_API BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) WINUI_NOEXCEPT;

/* Extra window bytes (cbWndExtra of the class), addressed from 0. Get answers 0 and Set answers 0
 * (changing nothing) when the bytes at offset do not all exist; Set answers the previous value. */
WINUI_API WORD GetWindowWord(HWND window, int offset) WINUI_NOEXCEPT;
WINUI_API WORD SetWindowWord(HWND window, int offset, WORD value) WINUI_NOEXCEPT;
WINUI_API LONG GetWindowLong(HWND window, int offset) WINUI_NOEXCEPT;
WINUI_API LONG SetWindowLong(HWND window, int offset, LONG value) WINUI_NOEXCEPT;
/* Pointer-sized values: offsets 0 and up are extra bytes; GWLP_USERDATA, GWLP_ID, GWL_STYLE,
 * GWL_EXSTYLE, GWLP_HINSTANCE, GWLP_HWNDPARENT and GWLP_WNDPROC are the window's own values. Set
 * answers the previous value and changes the extra bytes, GWLP_USERDATA, GWLP_ID and GWLP_WNDPROC
 * (which subclasses the window); the others are fixed at creation (Set answers 0). */
WINUI_API intptr_t GetWindowLongPtr(HWND window, int index) WINUI_NOEXCEPT;
WINUI_API intptr_t SetWindowLongPtr(HWND window, int index, intptr_t value) WINUI_NOEXCEPT;

/* Window text: the caption of a top-level window, the text of a control. */
WINUI_API BOOL SetWindowText(HWND window, const char* text) WINUI_NOEXCEPT;
/* Copies at most size - 1 characters and a NUL; returns the number copied (0 for a bad handle
 * or size 0). */
WINUI_API int GetWindowText(HWND window, char* buffer, int size) WINUI_NOEXCEPT;
WINUI_API int GetWindowTextLength(HWND window) WINUI_NOEXCEPT;

/* Relations. GetParent gives a child's parent or a top-level window's owner, 0 for neither. */
WINUI_API HWND GetParent(HWND window) WINUI_NOEXCEPT;
/* Calls proc for every child and grandchild, in creation order (depth first), until it answers
 * 0. Returns 0 for a bad parent. */
WINUI_API BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) WINUI_NOEXCEPT;
/* Copies the class name (as registered) into buffer; returns its length, 0 for a bad handle. */
WINUI_API int GetClassName(HWND window, char* buffer, int size) WINUI_NOEXCEPT;
/* The control number of a child window; 0 for a bad handle or a top-level window. */
WINUI_API int GetDlgCtrlID(HWND window) WINUI_NOEXCEPT;

/* Keyboard focus. SetFocus returns the window that had it (0 if none or for a bad handle). */
WINUI_API HWND SetFocus(HWND window) WINUI_NOEXCEPT;
WINUI_API HWND GetFocus(void) WINUI_NOEXCEPT;

/* State. ShowWindow returns whether the window was visible before. EnableWindow returns whether it
 * was disabled before, and sends WM_ENABLE. */
WINUI_API BOOL ShowWindow(HWND window, int command) WINUI_NOEXCEPT;
WINUI_API BOOL IsWindowVisible(HWND window) WINUI_NOEXCEPT;
WINUI_API BOOL EnableWindow(HWND window, BOOL enable) WINUI_NOEXCEPT;
WINUI_API BOOL IsWindowEnabled(HWND window) WINUI_NOEXCEPT;

/* Geometry. Window rectangle: the window with its frame, in screen coordinates. Client rectangle:
 * (0, 0, width, height) of the client area. */
WINUI_API BOOL GetWindowRect(HWND window, RECT* rect) WINUI_NOEXCEPT;
WINUI_API BOOL GetClientRect(HWND window, RECT* rect) WINUI_NOEXCEPT;
WINUI_API BOOL ClientToScreen(HWND window, POINT* point) WINUI_NOEXCEPT;
WINUI_API BOOL ScreenToClient(HWND window, POINT* point) WINUI_NOEXCEPT;
/* Moves and sizes the window (with its frame); x, y relative to the parent's client area for a
 * child, on the screen for a top-level window. repaint 0: the window is not invalidated. */
WINUI_API BOOL MoveWindow(HWND window, int x, int y, int width, int height,
                          BOOL repaint) WINUI_NOEXCEPT;
/* SM_CXSCREEN, SM_CYSCREEN: the primary screen's size in pixels; 0 for other indexes. */
WINUI_API int GetSystemMetrics(int index) WINUI_NOEXCEPT;
/* The desktop window: the primary screen. It answers GetWindowRect and GetClientRect and is the
 * parent of nothing; every other call refuses it. */
WINUI_API HWND GetDesktopWindow(void) WINUI_NOEXCEPT;

/* ---- Painting ---------------------------------------------------------------------------- */

/* Marks rect (0: the whole client area) for repainting at the next paint; erase non-zero also
 * asks for the background to be erased (WM_ERASEBKGND from BeginPaint). Several calls merge;
 * erase stays asked once asked. */
WINUI_API BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) WINUI_NOEXCEPT;
/* Sends WM_PAINT at once if the window is visible and has an invalid area. */
WINUI_API BOOL UpdateWindow(HWND window) WINUI_NOEXCEPT;
/* Valid only while the window handles WM_PAINT: sends WM_ERASEBKGND when an erase was asked
 * (fErase tells whether it was left undone), fills ps and returns the paint device context, which
 * paints only inside the invalid area. Returns 0 outside WM_PAINT. */
WINUI_API HDC BeginPaint(HWND window, PAINTSTRUCT* ps) WINUI_NOEXCEPT;
/* Ends painting and validates the window. */
WINUI_API BOOL EndPaint(HWND window, const PAINTSTRUCT* ps) WINUI_NOEXCEPT;

/* ---- Mouse capture and cursors ----------------------------------------------------------- */

/* The window gets every mouse message until ReleaseCapture, wherever the pointer is: a button
 * release outside it still reaches it (client coordinates, possibly negative). Returns the
 * previous holder, which gets WM_CAPTURECHANGED. */
WINUI_API HWND SetCapture(HWND window) WINUI_NOEXCEPT;
/* Ends the capture (WM_CAPTURECHANGED to the holder). 0 when no window held it. */
WINUI_API BOOL ReleaseCapture(void) WINUI_NOEXCEPT;
WINUI_API HWND GetCapture(void) WINUI_NOEXCEPT;
/* instance 0 and IDC_ARROW: the arrow cursor. 0 otherwise. */
WINUI_API HCURSOR LoadCursor(HINSTANCE instance, const char* name) WINUI_NOEXCEPT;

/* ---- Dialogs ----------------------------------------------------------------------------- */

/* Creates a modal dialog from the instance's dialog template, owned by owner (input to the
 * program's other windows is blocked meanwhile), sends WM_INITDIALOG with param, shows it and
 * runs a nested event loop until EndDialog. Dialog units are converted with the dialog font's
 * metrics; every control gets the dialog font by WM_SETFONT. Enter presses the default button
 * (WM_COMMAND IDOK unless another default button exists), Escape and the close box send
 * WM_COMMAND IDCANCEL. The dialog procedure answers non-zero for handled messages; SendMessage to
 * the dialog returns that answer. Returns EndDialog's result, or -1 when the template is not
 * found or the dialog cannot be made. */
WINUI_API INT_PTR DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner,
                                 DLGPROC dialogProc, LPARAM param) WINUI_NOEXCEPT;
/* Makes DialogBoxParam return result once the dialog procedure returns; hides the dialog at once.
 * 0 for a bad handle or a window that is not a modal dialog. */
WINUI_API BOOL EndDialog(HWND dialog, INT_PTR result) WINUI_NOEXCEPT;
/* Dialog units to pixels with the dialog's font: left and right scale by the average character
 * width / 4, top and bottom by the character height / 8. */
WINUI_API BOOL MapDialogRect(HWND dialog, RECT* rect) WINUI_NOEXCEPT;
/* The child with the control number, 0 if none. */
WINUI_API HWND GetDlgItem(HWND dialog, int id) WINUI_NOEXCEPT;
WINUI_API LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam,
                                     LPARAM lParam) WINUI_NOEXCEPT;
WINUI_API BOOL SetDlgItemText(HWND dialog, int id, const char* text) WINUI_NOEXCEPT;
WINUI_API UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size) WINUI_NOEXCEPT;
/* check: BST_CHECKED or BST_UNCHECKED. */
WINUI_API BOOL CheckDlgButton(HWND dialog, int id, UINT check) WINUI_NOEXCEPT;
WINUI_API UINT IsDlgButtonChecked(HWND dialog, int id) WINUI_NOEXCEPT;
/* Checks button check and unchecks every other button whose number lies from first to last. */
WINUI_API BOOL CheckRadioButton(HWND dialog, int first, int last, int check) WINUI_NOEXCEPT;

/* ---- Drawing ----------------------------------------------------------------------------- */

/* A memory device context compatible with dc (0: with the screen); it draws into the bitmap
 * selected into it. */
WINUI_API HDC CreateCompatibleDC(HDC dc) WINUI_NOEXCEPT;
/* Deletes a memory device context (its selected bitmap stays alive). */
WINUI_API BOOL DeleteDC(HDC dc) WINUI_NOEXCEPT;
/* Selects a bitmap (memory contexts only), font or brush; returns the previous object of that
 * kind, 0 on failure. */
WINUI_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) WINUI_NOEXCEPT;
WINUI_API int GetMapMode(HDC dc) WINUI_NOEXCEPT;
/* MM_TEXT to MM_TWIPS; returns the previous mode, 0 for other modes or a bad handle. */
WINUI_API int SetMapMode(HDC dc, int mode) WINUI_NOEXCEPT;
/* Converts count device points to logical points in place by the mapping mode. */
WINUI_API BOOL DPtoLP(HDC dc, POINT* points, int count) WINUI_NOEXCEPT;
WINUI_API BOOL LPtoDP(HDC dc, POINT* points, int count) WINUI_NOEXCEPT;
/* Copies width x height (logical units) from source at (sx, sy) to dest at (x, y). Only SRCCOPY.
 * The source must be a memory context with a bitmap. */
WINUI_API BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                      DWORD rop) WINUI_NOEXCEPT;
/* Fills rect with the brush. */
WINUI_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush) WINUI_NOEXCEPT;
/* Draws text at (x, y) (top left) in the selected font and the text colour. */
WINUI_API BOOL TextOut(HDC dc, int x, int y, const char* text, int length) WINUI_NOEXCEPT;
WINUI_API COLORREF SetTextColor(HDC dc, COLORREF color) WINUI_NOEXCEPT;

/* Drawing objects. GetObject copies a BITMAP (bitmaps) or a LOGFONT (fonts) of at most size bytes
 * and returns the bytes copied, 0 for a bad handle or a too small buffer. */
WINUI_API int GetObject(HGDIOBJ object, int size, void* buffer) WINUI_NOEXCEPT;
/* Deletes a bitmap, font or brush that is selected into no context; stock objects are kept (and
 * the call answers non-zero). */
WINUI_API BOOL DeleteObject(HGDIOBJ object) WINUI_NOEXCEPT;
/* WHITE_BRUSH to NULL_BRUSH. 0 for other indexes. */
WINUI_API HGDIOBJ GetStockObject(int index) WINUI_NOEXCEPT;
WINUI_API HBRUSH CreateSolidBrush(COLORREF color) WINUI_NOEXCEPT;
/* A font from a LOGFONT: face, height, weight, italic, underline, strike-out. 0 for a null
 * record. */
WINUI_API HFONT CreateFontIndirect(const LOGFONT* logFont) WINUI_NOEXCEPT;
/* A bitmap of width x height pixels, all black; 0 for sizes below 1 or above 16384. */
WINUI_API HBITMAP CreateBitmap(int width, int height) WINUI_NOEXCEPT;

/* ---- Resources --------------------------------------------------------------------------- */

/* Copies string number id of the instance into buffer, truncated to size - 1 characters and a
 * NUL; returns the characters copied, 0 when the string is missing (buffer left as it was). */
WINUI_API int LoadString(HINSTANCE instance, UINT id, char* buffer, int size) WINUI_NOEXCEPT;
/* A new menu made from the instance's menu resource; 0 when missing. */
WINUI_API HMENU LoadMenu(HINSTANCE instance, const char* name) WINUI_NOEXCEPT;
/* A new bitmap from the instance's bitmap resource; 0 when missing. */
WINUI_API HBITMAP LoadBitmap(HINSTANCE instance, const char* name) WINUI_NOEXCEPT;
/* The instance's icon resource (the same handle for every call); 0 when missing. */
WINUI_API HICON LoadIcon(HINSTANCE instance, const char* name) WINUI_NOEXCEPT;

/* ---- Menus ------------------------------------------------------------------------------- */

WINUI_API HMENU CreateMenu(void) WINUI_NOEXCEPT;      /* an empty menu bar */
WINUI_API HMENU CreatePopupMenu(void) WINUI_NOEXCEPT; /* an empty popup */
/* Destroys the menu and its popups. */
WINUI_API BOOL DestroyMenu(HMENU menu) WINUI_NOEXCEPT;
/* Makes menu the window's menu bar (0 removes it); the window's procedure gets WM_COMMAND
 * (command number, code 0, lParam 0) when the user chooses an item. Top-level windows only. */
WINUI_API BOOL SetMenu(HWND window, HMENU menu) WINUI_NOEXCEPT;
WINUI_API HMENU GetMenu(HWND window) WINUI_NOEXCEPT;
/* Shows changes of the window's menu bar (winui also shows them without it). */
WINUI_API BOOL DrawMenuBar(HWND window) WINUI_NOEXCEPT;
/* Inserts an item before position (MF_BYPOSITION; a position past the end appends) or before the
 * item with that command number. With MF_POPUP, item is the popup's HMENU, which the menu then
 * owns; otherwise it is the command number. */
WINUI_API BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item,
                          const char* text) WINUI_NOEXCEPT;
WINUI_API BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR item, const char* text) WINUI_NOEXCEPT;
/* Removes an item; a popup it opens is destroyed. */
WINUI_API BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) WINUI_NOEXCEPT;
/* -1 for a bad handle. */
WINUI_API int GetMenuItemCount(HMENU menu) WINUI_NOEXCEPT;
/* The command number at a position; (UINT)-1 for a popup, a bad position or handle. */
WINUI_API UINT GetMenuItemID(HMENU menu, int position) WINUI_NOEXCEPT;
/* The popup that the item at a position opens; 0 if it opens none. */
WINUI_API HMENU GetSubMenu(HMENU menu, int position) WINUI_NOEXCEPT;
/* Copies an item's text (by position or by command, as flags say); returns its length, 0 when
 * the item does not exist. */
WINUI_API int GetMenuString(HMENU menu, UINT item, char* buffer, int size,
                            UINT flags) WINUI_NOEXCEPT;
/* The item's MF_* flags (MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED); (UINT)-1 if missing. */
WINUI_API UINT GetMenuState(HMENU menu, UINT item, UINT flags) WINUI_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
