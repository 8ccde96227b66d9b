// The set-up dialog "BELLMOR": edits a working copy of the current module's record; Ok writes it
// back, tells the host the channel count and applies it to the board; Cancel drops it.
#pragma once

#include "board_setup_record.h"
#include "winui/winui.h"

namespace bellmor::plugin {

// Control numbers the dialog's code refers to.
inline constexpr int kModuleNameEdit = 23018;
inline constexpr int kDescriptionEdit = 23019;
inline constexpr int kSelectedChannelEdit = 23020;
inline constexpr int kChannelNameEdit = 23021;
inline constexpr int kBoardNumberEdit = 1090;
inline constexpr int kCutoffEdit = 1091;
inline constexpr int kDividerEdit = 1092;
inline constexpr int kPacerClockText = 1017;
inline constexpr int kFilterClockText = 1107;
inline constexpr int kResultLine = 1018;
inline constexpr int kFirstPacerSource = 1070;  // to 1073
inline constexpr int kFirstFilterType = 1074;   // to 1087
inline constexpr int kBandPassCheck = 1088;
inline constexpr int kFirstGain = 1096;         // to 1106
inline constexpr int kFirstClockSource = 1062;  // to 1069
inline constexpr int kAcCoupleCheck = 1108;
inline constexpr int kHelpButton = 9;

// Private messages that the host may send to the open dialog: copy the last change, or the whole
// setting of the selected channel, to the other active channels.
inline constexpr UINT kCopyLastChange = 1031;
inline constexpr UINT kCopyChannelSetting = 1032;

INT_PTR SetupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

// Shows the working copy for channel c.
void RefreshSetupDialog(HWND dialog, int channel);
// Reads the channel name, board number, cut-off and divider fields back into the working copy.
void ReadSetupEdits(HWND dialog, int channel);
void ShowFilterClock(HWND dialog, int channel);
void ShowPacerClock(HWND dialog);

}  // namespace bellmor::plugin
