// The plug-in tests' host: daq-host's own host (daqhost::Host, in process, as the host's tests use
// it) answers the plug-in's lookups and services and keeps its module records. Around it a winui
// window that records each lookup before the host answers it, a main menu of five popups and
// channel and less/more bitmaps. The plug-in library is opened with dlopen as a host opens it and
// closed again at the end of each test, so every test starts with a fresh plug-in.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "board_calls.h"
#include "daqhost/extension.h"
#include "host.h"
#include "winui/winui.h"

namespace bellmor::plugin::testing {

class TestHost {
 public:
  TestHost();
  ~TestHost();  // finishes and closes the plug-in, destroys the window

  // Opens the library and calls SetupVeruDLL; returns its answer (-1 when it cannot be opened).
  int Load(const std::string& path);
  // Calls FinishVeruDLL (once) and closes the library.
  int Finish();
  // The tests' copy of the plug-in exports a hook that replaces its board-call table.
  void UseBoardCalls(const BoardCalls* calls);

  HWND Window() const { return m_window; }
  HMENU MainMenu() const { return m_menu; }

  // The host itself: its switches (refuseName, failService) and what the plug-in registered or
  // holds (registeredVariables, blocksInUse, stackedObjects, defaultActions).
  daqhost::Host host;
  std::vector<std::string> lookups;  // "variable NAME" / "service NAME", in order

  // The module classes that the plug-in registered, in order.
  std::vector<ModuleClassRecord> RegisteredClasses() const;
  // How often the plug-in called the host's service `name`.
  int ServiceCalls(const std::string& name) const;

  // A module of the plug-in's class, made current, its window the host window. NewModule sends
  // nothing; Insert sends 101 as a host does on insertion.
  HostModule* NewModule(const char* name = "Board", int32_t channelCount = 8);
  HostModule* Insert(const char* name = "Board", int32_t channelCount = 8);
  intptr_t Send(HostModule* module, uint32_t message, intptr_t param1 = 0, intptr_t param2 = 0);

  // Starts or stops an experiment: the host keeps "bExperimentIsRunning" current.
  void SetExperimentRunning(bool running);

  static TestHost* Current();
  intptr_t AnswerLookup(UINT message, const char* name);

 private:
  HWND m_window = nullptr;
  HMENU m_menu = nullptr;
  void* m_library = nullptr;
  bool m_finished = true;
};

}  // namespace bellmor::plugin::testing
