// What the host tests' own plug-in records, read by the tests through its export TestPluginState.
#pragma once

#include <cstdint>

#include "daqhost/extension.h"

struct TestPluginMessage {
  HostModule* module;
  uint32_t message;
  intptr_t param1;
  HostModule* current;  // the host's current module when the message came
};

struct TestPluginRecord {
  HINSTANCE instance;  // from the entry point
  int setupCalls;
  int finishCalls;
  int32_t experimentIsRunning;     // kept current by the host
  double milliSecondsPerSample;    // kept current by the host
  HostModule** currentModuleCell;  // "&CurrentModulePtr"
  HBITMAP* channelBitmaps;         // "hBitChannel"
  int messageCount;
  TestPluginMessage messages[64];
  int dialogs;  // set-up dialogs shown
  intptr_t lastDialogResult;
  int refuseClass;  // the class check answers 0 while set
};

using TestPluginStateProc = TestPluginRecord* (*)();
