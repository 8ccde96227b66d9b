// Control numbers of the board settings form and command numbers of its Same commands. Every
// control's object name is its number in decimal, so code and tests speak the same numbers.
#pragma once

namespace bellmor::dunmore {

// The form's controls; per-channel controls start at channel 0's number.
enum FormControl {
  kBoardNumberEdit = 1000,
  kOkButton = 1001,
  kApplyButton = 1002,
  kCancelButton = 1003,
  kGainList0 = 1005,
  kBypassBox0 = 1039,
  kChannelLabel0 = 1047,
  kFcEdit0 = 1071,
  kAcCoupleBox0 = 1088,
  kFilterTypeList0 = 1096,
  kClockSourceList0 = 1105,
  kPacerDividerEdit = 1122,
  kPacerInputEdit = 1123,
  kPacerOutputEdit = 1124,
  kPacerSourceList = 1125,
  kBandPassBox = 1126,
  kStatusLine = 1139,
};

// The form's commands.
enum FormCommand {
  kSameBypass = 2000,
  kSameCoupling = 2001,
  kSameGain = 2002,
  kSameFilterType = 2003,
  kSameClockSource = 2004,
  kClockCalibration = 2005,
};

}  // namespace bellmor::dunmore
