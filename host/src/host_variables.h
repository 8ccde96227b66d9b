// The host's own variables that plug-ins look up by name. Names without "&" answer a value
// (handles, characters, flags, or the address of a buffer or table); "&" names answer the address
// of the field, which the plug-in reads whenever it needs the current value.
#pragma once

#include <cstdint>

#include "daqhost/extension.h"
#include "winui/winui.h"

namespace daqhost {

// A pen of the worksheet: what "hDkGrayPen", "hPipePenRed" and "hPipePenGreen" answer.
struct HostPen {
  COLORREF color;
  int32_t width;
};

struct HostFlowChartInfo {
  char author[128];
  char company[128];
  char department[128];
  char title[128];
  char info[256];
};

// Board set-up of the host's own acquisition hardware: none here.
struct HostDapSetup {
  int32_t boardCount;
  int32_t reserved[63];
};

struct HostSysInfo {
  int32_t processorCount;
  int32_t screenWidth;
  int32_t screenHeight;
  int32_t reserved[13];
};

struct HostSysOpt {
  int32_t autoSave;
  int32_t showToolTips;
  int32_t reserved[14];
};

struct HostVariables {
  HINSTANCE instance = nullptr;             // "hInstVeru"
  HMENU mainMenu = nullptr;                 // "MainMenu"
  HICON icons[16] = {};                     // "icons": the host's icon table
  HWND desk = nullptr;                      // "&hwndDesk": the worksheet window
  uint16_t numberOfModules = 0;             // "&wNumberOfModules"
  uint32_t highModuleNumber = 0;            // "&uiHighModuleNumber": highest number given out
  HostModule* currentModule = nullptr;      // "&CurrentModulePtr"
  uint32_t versionType = 1;                 // "uiVersionsTyp": full version
  uint32_t distributorType = 1;             // "uiDistributorTyp"
  uint32_t dateDayLeadingZero = 1;          // "bDateDayLeadingZero"
  uint32_t dateMonthLeadingZero = 1;        // "bDateMonthLeadingZero"
  uint32_t dateYearLong = 1;                // "bDateYearLong"
  uint32_t dateFormat = 1;                  // "wDateFormat": 1 day month year
  uint32_t time24h = 1;                     // "bTime24h"
  uint32_t timeLeadingZero = 1;             // "bTimeLeadingZero"
  char timeSeparator = ':';                 // "TimeTrenn"
  char decimalSeparator = '.';              // "DezTrenn"
  uint32_t decimalLeadingZero = 1;          // "bDecLeadingZero"
  char dateSeparator = '.';                 // "DateTrenn"
  int32_t pauseIsDisabled = 0;              // "&bPauseIsDisabled"
  int32_t layerOutputParam[64] = {};        // "&LAYER_OutputParam"
  int32_t streamOptions[64] = {};           // "&StreamOptionen"
  int32_t tempStreamOptions[64] = {};       // "&TempStreamOptionen"
  double coldJunctionRefs[16] = {};         // "&CJ_Refs"
  double coldJunctionTemperature = 25.0;    // "&CJ_Temp"
  HBITMAP channelBitmaps[4] = {};           // "hBitChannel": channel button states 0 to 3
  HBITMAP lessMoreBitmaps[6] = {};          // "hBitLessMore": less/more button states 0 to 5
  HostPen darkGrayPen{RGB(64, 64, 64), 1};  // "hDkGrayPen"
  HostPen pipePenRed{RGB(200, 0, 0), 2};    // "hPipePenRed": connection being drawn
  HostPen pipePenGreen{RGB(0, 140, 0), 2};  // "hPipePenGreen": connections
  HBRUSH lightRedBrush = nullptr;           // "hLightRedBrush"
  HBRUSH greenBrush = nullptr;              // "hGreenBrush"
  char initialStartupDir[260] = {};         // "InitialStartupDir"
  char nameOfFlowChart[260] = {};           // "NameOfFlowChart": the document's file name
  char fullNameOfFlowChart[260] = {};       // "FullNameOfFlowChart": with its folder
  char defStreamingDir[260] = {};           // "DefStreamingDir"
  char defFlowchartDir[260] = {};           // "DefFlowchartDir"
  char defDataDir[260] = {};                // "DefDataDir"
  char defDeviceDir[260] = {};              // "DefDeviceDir"
  char defUtilityDir[260] = {};             // "DefUtilityDir"
  HostFlowChartInfo flowChartInfo{};        // "GlobalFlowChartInfo.*": its text fields
  HostDapSetup dapSetup{};                  // "DapSetup"
  double experimentStartTime = 0;           // "&ExperimentStartTime": seconds since the epoch
  uint32_t startingTimeTicks = 0;           // "&StartingTimeTicks": milliseconds
  HostSysInfo sysInfo{};                    // "&SysInfo"
  HostSysOpt sysOpt{};                      // "&SysOpt"
  uint32_t ddeInstance = 0;                 // "&DdeInstance": no DDE here
  HWND toolTip = nullptr;                   // "&ToolTip": no tool tip window
  int32_t windowOrder = 0;                  // "&nWindowOrder"
  // Values that the host keeps current in plug-in storage registered with DefineDllVariable.
  double milliSecondsPerSample = 1.0;     // "fGlobalMilliSecondsPerSample"
  uint32_t globalBlockSize = 256;         // "uiGlobalBlockSize"
  uint32_t animation = 0;                 // "bAnimation"
  uint32_t bExperimentIsRunning = 0;      // "bExperimentIsRunning"
  uint32_t experimentIsPaused = 0;        // "bExperimentIsPaused"
  uint32_t experimentStartTimeTicks = 0;  // "dwExperimentStartTimeTicks"
  uint32_t blackBoxModule = 0;            // "BBoxModul"
};

}  // namespace daqhost
