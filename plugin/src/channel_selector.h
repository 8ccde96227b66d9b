// The set-up dialog's channel selector: sixteen bitmap channel buttons ("EVA:CONTROLKANAL") and
// a less and a more button ("EVA:CONTROLLESSMORE"), drawn with the host's bitmaps, and the logic
// that keeps their states in step with the active channel count and the selected channel. Every
// refresh of the selector also centres the dialog over the host window and gives its labels and
// buttons a normal-weight font.
#pragma once

#include "winui/winui.h"

namespace bellmor::plugin {

inline constexpr const char* kChannelButtonClass = "EVA:CONTROLKANAL";
inline constexpr const char* kLessMoreButtonClass = "EVA:CONTROLLESSMORE";

// Control numbers in the set-up dialog.
inline constexpr int kLessButton = 23000;
inline constexpr int kMoreButton = 23001;
inline constexpr int kFirstChannelButton = 23002;  // channel c is 23002 + c, for c = 0 to 15

// Private messages.
inline constexpr UINT kSetStateMessage = 254;  // to a button: wParam the new state
inline constexpr UINT kChannelPressed = 1025;  // to the dialog: wParam button, lParam state
inline constexpr UINT kChannelReleased = 1026;
inline constexpr UINT kChannelDoubleClick = 1027;
inline constexpr UINT kChannelRightDoubleClick = 1028;
inline constexpr UINT kDeselectMessage = 1029;  // to a channel button: state 1 becomes 2

// Channel button states.
inline constexpr WORD kChannelNeverSet = 0;
inline constexpr WORD kChannelSelected = 1;
inline constexpr WORD kChannelActive = 2;
inline constexpr WORD kChannelInactive = 3;

// Less/more button states.
inline constexpr WORD kLessDisabled = 0;
inline constexpr WORD kLessEnabled = 1;
inline constexpr WORD kLessPressed = 2;
inline constexpr WORD kMoreDisabled = 3;
inline constexpr WORD kMoreEnabled = 4;
inline constexpr WORD kMorePressed = 5;

inline constexpr int kChannelLimit = 8;  // of the sixteen buttons only the first eight take part

// The selector state of the open set-up dialog.
struct ChannelSelection {
  int activeCount = 0;  // 0 to the limit
  int selected = 0;     // 0 to limit - 1
  int limit = kChannelLimit;
};

ChannelSelection& Selection();

// Registers and unregisters both button classes for the plug-in's instance.
void RegisterSelectorClasses(HINSTANCE instance);
void UnregisterSelectorClasses(HINSTANCE instance);

// A button's state, kept in its two extra window bytes.
WORD ButtonState(HWND button);

// Sets every button's state from the selection, then CenterOverHost and ApplyDialogFont.
void RefreshChannelSelector(HWND dialog);

// Less (kLessButton) removes the last active channel, more (kMoreButton) adds one. Less with
// fewer than two active channels and more at the limit change nothing.
void ChangeActiveChannelCount(HWND dialog, int command);

// Moves the selection to the clicked channel button, when it is one of the active channels.
void SelectChannel(HWND dialog, HWND clickedButton);

// Centres the dialog over the host window's client area (the desktop without one), keeping it on
// the primary screen, without repainting.
void CenterOverHost(HWND dialog, HWND hostWindow);

// Gives every child but edit boxes and lists the normal-weight copy of the dialog font (made once
// through the host and kept until FinishVeruDLL).
void ApplyDialogFont(HWND dialog);

}  // namespace bellmor::plugin
