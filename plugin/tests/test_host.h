// A host for the plug-in tests, in process: a winui window that answers the plug-in's name
// lookups, the services the plug-in calls (recording what it asked for), a main menu of five
// popups, channel and less/more bitmaps, and module records. Switches make a name unknown or a
// variable registration refused. The plug-in library is opened with dlopen as a host opens it.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board_calls.h"
#include "daqhost/extension.h"
#include "winui/winui.h"

namespace bellmor::plugin::testing {

struct DefinedVariable {
  std::string name;
  void* storage;
  uint32_t size;
};

struct DefaultAction {
  HostModule* module;
  uint32_t message;
  intptr_t param1, param2;
};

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
  HBITMAP ChannelBitmap(int state) const { return m_channelBitmaps[state]; }
  HBITMAP LessMoreBitmap(int state) const { return m_lessMoreBitmaps[state]; }

  // Switches.
  std::set<std::string> unknownNames;      // lookups of these answer 0
  std::set<std::string> refusedVariables;  // DefineDllVariable answers 0
  int defineModuleAnswer = 1;
  bool memAllocFails = false;

  // What the plug-in did.
  std::vector<std::string> lookups;  // "variable NAME" / "service NAME", in order
  int defineModuleCalls = 0;
  std::vector<DefinedVariable> definedVariables;
  std::vector<ModuleClassRecord> registeredClasses;
  std::vector<DefaultAction> defaultActions;
  std::vector<HFONT> fontsMade;
  std::vector<HGDIOBJ> fontsDeleted;
  int blocksAllocated = 0, blocksFreed = 0;
  std::vector<std::pair<HostModule*, int32_t>> sizeChanges;

  // A module of the registered class: zeroed HostModule and data record, made current. Sends
  // nothing; Insert also sends 101 as a host does on insertion.
  HostModule* NewModule(const char* name = "Board", int32_t channelCount = 8);
  HostModule* Insert(const char* name = "Board", int32_t channelCount = 8);
  void MakeCurrent(HostModule* module) { m_currentModule = module; }
  intptr_t Send(HostModule* module, uint32_t message, intptr_t param1 = 0, intptr_t param2 = 0);

  // Sets the registered "bExperimentIsRunning" as the host keeps it current.
  void SetExperimentRunning(uint32_t running);

  static TestHost* Current();

  intptr_t AnswerLookup(UINT message, const char* name);
  intptr_t VariableAddress(const std::string& name);

 private:
  HWND m_window = nullptr;
  HMENU m_menu = nullptr;
  void* m_library = nullptr;
  bool m_finished = true;
  HostModule* m_currentModule = nullptr;
  HBITMAP m_channelBitmaps[4] = {};
  HBITMAP m_lessMoreBitmaps[6] = {};
  std::vector<std::unique_ptr<HostModule>> m_modules;
  std::vector<std::unique_ptr<uint8_t[]>> m_records;
  intptr_t m_scratch[16] = {};  // storage behind the "&" names the plug-in only stores
};

}  // namespace bellmor::plugin::testing
