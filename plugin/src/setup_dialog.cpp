/*
 * Runs the modal set-up dialog on a copy of the current module's record. SetupDialogProc hands
 * WM_INITDIALOG to Open, which makes the copy; commands, channel presses and copy messages then
 * work on it, sharing it and the last changed control through g_dialog and the selected channel
 * through Selection(). ReadSetupEdits pulls the edit fields into the copy and RefreshSetupDialog
 * pushes the copy into the controls, so a handler that moves the selection must read first, select
 * second and refresh last. Ok writes the copy back and applies it to the board; Cancel frees it.
 */
#include "setup_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "apply_board_setup.h"
#include "bellmor.h"
#include "bellmor_common.h"
#include "channel_selector.h"
#include "clock_text.h"
#include "field_numbers.h"
#include "module_messages.h"
#include "plugin_state.h"
#include "result_names.h"

namespace bellmor::plugin {
namespace {

constexpr int kFieldTextSize = 24;  // number fields are read up to 23 characters
// One less than the host's field size, which leaves room for the ending NUL.
constexpr int kMaxModuleNameLength = DAQHOST_MODULE_NAME_SIZE - 1;
constexpr int kMaxDescriptionLength = DAQHOST_MODULE_DESCRIPTION_SIZE - 1;

struct DialogState {
  // Null before Open and after Ok or Cancel. The message handlers test it; RefreshSetupDialog and
  // ReadSetupEdits rely on their callers for that.
  BoardSetupRecord* workingCopy = nullptr;
  // Zero lies in no group, so a copy of the last change then does nothing.
  int lastChanged = 0;  // control number of the group the user changed last
};

DialogState g_dialog;

// The range is half-open: a group of 11 controls from 1096 takes 1096 to 1106 and leaves out 1107.
bool InGroup(int control, int first, int count) {
  return control >= first && control < first + count;
}

// Checks the radio button of `index` in its group; an index outside the group (a stored value
// the dialog has no button for) leaves every button of the group unchecked.
void CheckGroupButton(HWND dialog, int first, int count, int index) {
  if (index >= 0 && index < count) {
    CheckRadioButton(dialog, first, first + count - 1, first + index);
    return;
  }
  for (int control = first; control < first + count; ++control)
    CheckDlgButton(dialog, control, BST_UNCHECKED);
}

void SetCheck(HWND dialog, int control, int32_t value) {
  CheckDlgButton(dialog, control, value ? BST_CHECKED : BST_UNCHECKED);
}

// The text of a fixed-size name field, which need not end in a NUL.
std::string FieldText(const char* field, size_t size) {
  return std::string(field, strnlen(field, size));
}

void SetNumberText(HWND dialog, int control, const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  SetDlgItemText(dialog, control, text);
}

std::string ReadField(HWND dialog, int control) {
  char text[kFieldTextSize] = "";
  GetDlgItemText(dialog, control, text, sizeof text);
  return text;
}

// A stored flag may be any nonzero number: 5 becomes 0, and the next toggle gives 1.
int32_t Toggled(int32_t flag) {
  return flag == 0 ? 1 : 0;
}

void FocusModuleName(HWND dialog) {
  SetFocus(GetDlgItem(dialog, kModuleNameEdit));
}

// Clearing the pointer makes a second call do nothing and lets the handlers ignore messages that
// arrive while the dialog closes.
void ReleaseWorkingCopy() {
  if (g_dialog.workingCopy && State().services.DoMemFree)
    State().services.DoMemFree(g_dialog.workingCopy);
  g_dialog.workingCopy = nullptr;
}

INT_PTR Open(HWND dialog) {
  HostModule* module = CurrentModule();
  const DaqMemAlloc memAlloc = State().services.MemAlloc;
  // The allocation stands last in the chain, so it is tried only when there is a module with a
  // record to copy.
  if (!module || !module->dataRecord || !memAlloc ||
      !(g_dialog.workingCopy = static_cast<BoardSetupRecord*>(memAlloc(kBoardSetupRecordSize)))) {
    EndDialog(dialog, 0);
    return 0;
  }
  std::memcpy(g_dialog.workingCopy, module->dataRecord, kBoardSetupRecordSize);
  // The selector takes part with at most eight channels; a larger count shows (and is told back
  // to the host on Ok) as eight.
  ChannelSelection& selection = Selection();
  selection.limit = kChannelLimit;
  const int32_t channelCount = module->channelCount;  // a packed field: read by value
  // A count of 12 becomes 8 and a negative one 0, which keeps the loops over active channels
  // within the selector's range.
  selection.activeCount = std::clamp<int32_t>(channelCount, 0, kChannelLimit);
  selection.selected = 0;
  RefreshChannelSelector(dialog);
  RefreshSetupDialog(dialog, 0);
  // EM_LIMITTEXT bounds what the user types, not text set by code, so the reads on Ok still pass
  // their own buffer sizes.
  SendDlgItemMessage(dialog, kChannelNameEdit, EM_LIMITTEXT, kMaxChannelNameLength, 0);
  SendDlgItemMessage(dialog, kModuleNameEdit, EM_LIMITTEXT, kMaxModuleNameLength, 0);
  SendDlgItemMessage(dialog, kDescriptionEdit, EM_LIMITTEXT, kMaxDescriptionLength, 0);
  SetDlgItemText(dialog, kModuleNameEdit, FieldText(module->name, sizeof module->name).c_str());
  SetDlgItemText(dialog, kDescriptionEdit,
                 FieldText(module->description, sizeof module->description).c_str());
  FocusModuleName(dialog);
  // Set after the focus move, because the EN_SETFOCUS it raises would otherwise leave the module
  // name field recorded as a change.
  g_dialog.lastChanged = 0;
  // Zero from WM_INITDIALOG keeps the focus set above; a nonzero answer would let the dialog
  // manager choose the control.
  return 0;
}

void Commit(HWND dialog) {
  HostModule* module = CurrentModule();
  // Takes in the fields that no notification has stored yet, such as the channel name and board
  // number.
  ReadSetupEdits(dialog, Selection().selected);
  if (!module || !module->dataRecord) {
    // No module to write to: the edits cannot be kept.
    ReleaseWorkingCopy();
    EndDialog(dialog, 0);
    return;
  }
  GetDlgItemText(dialog, kModuleNameEdit, module->name, kMaxModuleNameLength + 1);
  GetDlgItemText(dialog, kDescriptionEdit, module->description, kMaxDescriptionLength + 1);
  auto* record = static_cast<BoardSetupRecord*>(module->dataRecord);
  std::memcpy(record, g_dialog.workingCopy, kBoardSetupRecordSize);
  ReleaseWorkingCopy();
  if (State().services.ChangeModuleSize)
    State().services.ChangeModuleSize(module, 0, Selection().activeCount);
  EndDialog(dialog, 1);
  // Comes last because a failed apply can open the set-up dialog again from inside this call, and
  // the new dialog uses the same g_dialog. The apply reads the module's record, since the working
  // copy is already freed.
  StoreApplyResult(module, ApplyBoardSetup(*record));
}

void Cancel(HWND dialog) {
  ReleaseWorkingCopy();
  EndDialog(dialog, 0);
}

// Clicks and commands (notification code 0); answers 1 for the dialog's own controls.
INT_PTR OnClick(HWND dialog, int control) {
  // Commit and Cancel free the record behind this reference, so nothing may use it after those two
  // branches.
  BoardSetupRecord& r = *g_dialog.workingCopy;
  const int channel = Selection().selected;
  // Clock source, filter type and cut-off are stored per pair of channels: 2 and 3 both use index
  // 1.
  const int pair = channel / 2;
  if (control == IDOK) {
    Commit(dialog);
  } else if (control == IDCANCEL) {
    Cancel(dialog);
  } else if (control == kHelpButton) {
    g_dialog.lastChanged = 0;
  } else if (InGroup(control, kFirstClockSource, BELLMOR_CLOCK_SOURCE_COUNT)) {
    r.m_clockSource[pair] = control - kFirstClockSource;
    g_dialog.lastChanged = control;
    ShowFilterClock(dialog, channel);
  } else if (InGroup(control, kFirstPacerSource, BELLMOR_PACER_SOURCE_COUNT)) {
    r.m_pacerClockSource = control - kFirstPacerSource;
    g_dialog.lastChanged = control;
    ShowPacerClock(dialog);
  } else if (InGroup(control, kFirstFilterType, BELLMOR_FILTER_TYPE_COUNT)) {
    r.m_filterType[pair] = control - kFirstFilterType;
    g_dialog.lastChanged = control;
    ShowFilterClock(dialog, channel);
  } else if (control == kBandPassCheck) {
    r.m_bandPassMode = Toggled(r.m_bandPassMode);
    g_dialog.lastChanged = control;
    SetCheck(dialog, kBandPassCheck, r.m_bandPassMode);
  } else if (InGroup(control, kFirstGain, BELLMOR_GAIN_COUNT)) {
    r.m_gain[channel] = control - kFirstGain;
    g_dialog.lastChanged = control;
    ShowFilterClock(dialog, channel);
  } else if (control == kAcCoupleCheck) {
    r.m_acCouple[channel] = Toggled(r.m_acCouple[channel]);
    g_dialog.lastChanged = control;
    SetCheck(dialog, kAcCoupleCheck, r.m_acCouple[channel]);
  } else if (control == kLessButton || control == kMoreButton) {
    // Must come before the count changes: the less button can remove the selected channel, and the
    // refresh overwrites the fields. From there on the selection is read anew, as `channel` may be
    // out of date.
    ReadSetupEdits(dialog, channel);
    ChangeActiveChannelCount(dialog, control);
    RefreshSetupDialog(dialog, Selection().selected);
    g_dialog.lastChanged = kFirstChannelButton;
    FocusModuleName(dialog);
  } else {
    return 0;
  }
  return 1;
}

INT_PTR OnCommand(HWND dialog, int control, int code) {
  // Edits can notify before Open has made the copy and after Ok or Cancel has freed it.
  if (!g_dialog.workingCopy) return 0;
  const int channel = Selection().selected;
  if (code == EN_CHANGE && control == kCutoffEdit) {
    ReadSetupEdits(dialog, channel);
    ShowFilterClock(dialog, channel);
    return 1;
  }
  if (code == EN_CHANGE && control == kDividerEdit) {
    ReadSetupEdits(dialog, channel);
    ShowPacerClock(dialog);
    return 1;
  }
  // For the name fields, gaining the focus already counts as the last change, whether or not any
  // text is typed. The answer 0 leaves the notification to default handling.
  if (code == EN_SETFOCUS &&
      (control == kModuleNameEdit || control == kDescriptionEdit || control == kChannelNameEdit)) {
    g_dialog.lastChanged = control;
    return 0;
  }
  return code == BN_CLICKED ? OnClick(dialog, control) : 0;
}

// The message carries the button's window in `button` and its state in the low word of
// `buttonState`. A button in another state than active moves no selection, but the last change is
// still forgotten and the focus still moves.
INT_PTR OnChannelPressed(HWND dialog, WPARAM button, LPARAM buttonState) {
  if (g_dialog.workingCopy && LOWORD(buttonState) == kChannelActive) {
    ReadSetupEdits(dialog, Selection().selected);
    SelectChannel(dialog, reinterpret_cast<HWND>(button));
    RefreshSetupDialog(dialog, Selection().selected);
  }
  g_dialog.lastChanged = kFirstChannelButton;
  FocusModuleName(dialog);
  return 1;
}

// Message 1031: the other active channels take the value of the group changed last.
void CopyLastChange() {
  BoardSetupRecord& r = *g_dialog.workingCopy;
  const int selected = Selection().selected;
  const int control = g_dialog.lastChanged;
  for (int i = 0; i < Selection().activeCount; ++i) {
    if (i == selected) continue;
    // Pair settings are written once per channel: with channel 1 selected and four active, i = 0
    // writes pair 0 onto itself, and i = 2 and 3 both write pair 1.
    if (InGroup(control, kFirstClockSource, BELLMOR_CLOCK_SOURCE_COUNT))
      r.m_clockSource[i / 2] = r.m_clockSource[selected / 2];
    else if (InGroup(control, kFirstFilterType, BELLMOR_FILTER_TYPE_COUNT))
      r.m_filterType[i / 2] = r.m_filterType[selected / 2];
    else if (InGroup(control, kFirstGain, BELLMOR_GAIN_COUNT))
      r.m_gain[i] = r.m_gain[selected];
    else if (control == kChannelNameEdit)
      std::memcpy(r.m_channelNames[i], r.m_channelNames[selected], kChannelNameSize);
  }
}

// Message 1032: the other active channels take the selected channel's name, gain, clock source
// and filter type.
void CopyChannelSetting() {
  BoardSetupRecord& r = *g_dialog.workingCopy;
  const int selected = Selection().selected;
  for (int i = 0; i < Selection().activeCount; ++i) {
    // Skipping the selected channel also keeps memcpy from copying a name onto itself.
    if (i == selected) continue;
    std::memcpy(r.m_channelNames[i], r.m_channelNames[selected], kChannelNameSize);
    r.m_gain[i] = r.m_gain[selected];
    r.m_clockSource[i / 2] = r.m_clockSource[selected / 2];
    r.m_filterType[i / 2] = r.m_filterType[selected / 2];
  }
}

INT_PTR OnCopy(HWND dialog, UINT message) {
  if (!g_dialog.workingCopy) return 0;
  // Reads first, so that a name still being typed is what gets spread. The refresh may precede the
  // copying because neither copy alters the values shown for the selected channel.
  ReadSetupEdits(dialog, Selection().selected);
  RefreshSetupDialog(dialog, Selection().selected);
  if (message == kCopyLastChange)
    CopyLastChange();
  else
    CopyChannelSetting();
  return 0;
}

}  // namespace

// Needs a working copy, and `channel` should be the selected one, because notifications raised
// here are handled for Selection().selected.
void RefreshSetupDialog(HWND dialog, int channel) {
  const BoardSetupRecord& r = *g_dialog.workingCopy;
  const int pair = channel / 2;
  SetNumberText(dialog, kSelectedChannelEdit, "%d", channel);
  SetDlgItemText(dialog, kChannelNameEdit,
                 FieldText(r.m_channelNames[channel], kChannelNameSize).c_str());
  RefreshChannelSelector(dialog);
  SetNumberText(dialog, kBoardNumberEdit, "%x", r.m_boardNumber);
  // Setting this text can raise EN_CHANGE, on which OnCommand reads the edits back into the copy.
  // The name and board number must already show this channel's values by then, or the former
  // channel's name would be stored here.
  SetDlgItemText(dialog, kCutoffEdit, FrequencyText(r.m_cutoff[pair]).c_str());
  CheckGroupButton(dialog, kFirstPacerSource, BELLMOR_PACER_SOURCE_COUNT, r.m_pacerClockSource);
  SetNumberText(dialog, kDividerEdit, "%d", r.m_pacerClockDivider);
  CheckGroupButton(dialog, kFirstFilterType, BELLMOR_FILTER_TYPE_COUNT, r.m_filterType[pair]);
  SetCheck(dialog, kBandPassCheck, r.m_bandPassMode);
  SetCheck(dialog, kAcCoupleCheck, r.m_acCouple[channel]);
  CheckGroupButton(dialog, kFirstGain, BELLMOR_GAIN_COUNT, r.m_gain[channel]);
  CheckGroupButton(dialog, kFirstClockSource, BELLMOR_CLOCK_SOURCE_COUNT, r.m_clockSource[pair]);
  ShowPacerClock(dialog);
  ShowFilterClock(dialog, channel);
  if (r.m_lastResult != SUCCESSFUL)
    SetDlgItemText(dialog, kResultLine, ResultLineText(r.m_lastResult).c_str());
}

// `channel` must be the channel that the fields show at this moment; with another one, the name
// and cut-off on screen would land in the wrong channel and pair.
void ReadSetupEdits(HWND dialog, int channel) {
  BoardSetupRecord& r = *g_dialog.workingCopy;
  GetDlgItemText(dialog, kChannelNameEdit, r.m_channelNames[channel], kMaxChannelNameLength + 1);
  ParseHex(ReadField(dialog, kBoardNumberEdit), r.m_boardNumber);
  ParseFloat(ReadField(dialog, kCutoffEdit), r.m_cutoff[channel / 2]);
  ParseDecimal(ReadField(dialog, kDividerEdit), r.m_pacerClockDivider);
}

// Has an effect beyond the text: UpdateFilterClock also stores the new clock frequency in the
// working copy, so a change of clock source, filter type or cut-off has to be followed by this
// call.
void ShowFilterClock(HWND dialog, int channel) {
  SetDlgItemText(dialog, kFilterClockText,
                 UpdateFilterClock(*g_dialog.workingCopy, channel / 2).c_str());
}

void ShowPacerClock(HWND dialog) {
  SetDlgItemText(dialog, kPacerClockText, PacerClockText(*g_dialog.workingCopy).c_str());
}

INT_PTR SetupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  switch (message) {
    case WM_INITDIALOG:
      return Open(dialog);
    case WM_COMMAND:
      return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case kChannelPressed:
      return OnChannelPressed(dialog, wParam, lParam);
    case kCopyLastChange:
    case kCopyChannelSetting:
      return OnCopy(dialog, message);
    default:
      return 0;
  }
}

}  // namespace bellmor::plugin
