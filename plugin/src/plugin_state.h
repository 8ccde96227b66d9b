// The plug-in's process-wide state: what the loader and the binding keep (instance, host window,
// looked-up variables and services, the registered variables, the class name buffers) and the
// dialog font. One set per process, used on the host's user-interface thread only.
#pragma once

#include <cstdint>

#include "daqhost/extension.h"
#include "host_names.h"
#include "winui/winui.h"

namespace bellmor::plugin {

inline constexpr int kShortClassNameSize = 13;
inline constexpr int kLongClassNameSize = 39;

// The host services that the plug-in calls; the other looked-up services are only stored.
struct HostServices {
  DaqMemAlloc MemAlloc;
  DaqDoMemFree DoMemFree;
  DaqDefineDllModule DefineDllModule;
  DaqDefineDllVariable DefineDllVariable;
  DaqRegisterModuleClass RegisterModuleClass;
  DaqPerformDefaultAction PerformDefaultAction;
  DaqChangeModuleSize ChangeModuleSize;
  DaqCreateStackedFontIndirect CreateStackedFontIndirect;
  DaqDeleteStackedObject DeleteStackedObject;
};

// Storage of the variables that the plug-in registers; the host keeps them current.
struct RegisteredVariables {
  double fGlobalMilliSecondsPerSample;
  uint32_t uiGlobalBlockSize;
  uint32_t bAnimation;
  uint32_t bExperimentIsRunning;
  uint32_t bExperimentIsPaused;
  uint32_t dwExperimentStartTimeTicks;
  uint32_t BBoxModul;
};

struct PluginState {
  HINSTANCE instance;
  HWND hostWindow;
  intptr_t variables[kHostVariableCount];  // answers to the variable requests, in request order
  void* serviceAddresses[kHostServiceCount];
  HMENU hostMainMenu;              // "MainMenu"
  HostModule** currentModuleCell;  // "&CurrentModulePtr"
  const HBITMAP* channelBitmaps;   // "hBitChannel", indexed by button state 0 to 3
  const HBITMAP* lessMoreBitmaps;  // "hBitLessMore", indexed by button state 0 to 5
  HostServices services;
  RegisteredVariables registered;
  char shortClassName[kShortClassNameSize];  // string 2950 for the class record and channel names
  char longClassName[kLongClassNameSize];
  HFONT dialogFont;  // normal-weight dialog font, made at the first selector refresh
};

PluginState& State();

// The module that the host's current-module pointer names now, or null.
HostModule* CurrentModule();

}  // namespace bellmor::plugin
