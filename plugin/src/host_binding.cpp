// The plug-in's exports and its binding to the host: the entry point keeps the instance handle;
// SetupVeruDLL looks up the host's variables and services, registers the plug-in, its variables,
// its menu popup, the module class "BELLMOR" and the selector window classes; FinishVeruDLL
// releases what must not outlive the plug-in.
#include <cstddef>
#include <cstring>

#include "apply_record.h"
#include "board_setup_record.h"
#include "channel_selector.h"
#include "daqhost/extension.h"
#include "host_names.h"
#include "machine_places.h"
#include "module_messages.h"
#include "plugin_state.h"
#include "resources.h"
#include "winui/winui.h"

// C linkage keeps the names unmangled, so they can be looked up as written; default visibility
// exports them even where a build hides symbols.
#define FERNHOOK_EXPORT extern "C" __attribute__((visibility("default")))

namespace bellmor::plugin {
namespace {

constexpr unsigned kMenuPosition = 3;  // the popup goes before the host's fourth popup
constexpr int32_t kModuleInputs = 4;
constexpr int32_t kModuleOutputs = 4;
constexpr const char* kClassName = "BELLMOR";

// Linear search by exact, case-sensitive name; -1 when the list does not hold it.
int VariableIndex(const char* name) {
  for (int i = 0; i < kHostVariableCount; ++i)
    if (std::strcmp(kHostVariableNames[i].name, name) == 0) return i;
  return -1;
}

// Reads the stored answer, so the request loop in LookUpVariables must have run. The name must be
// in kHostVariableNames, because its index is used as it comes.
intptr_t Variable(const char* name) {
  return State().variables[VariableIndex(name)];
}

// Finds the stored address by name and casts it. Nothing checks the type, so Function must match
// the service's real signature; a name outside the list gives null.
template <typename Function>
Function Service(const char* name) {
  for (int i = 0; i < kHostServiceCount; ++i)
    if (std::strcmp(kHostServiceNames[i], name) == 0)
      return reinterpret_cast<Function>(State().serviceAddresses[i]);
  return nullptr;
}

// Asks for every variable in order; stops at the first required one the host does not know.
bool LookUpVariables(HWND host) {
  PluginState& state = State();
  for (int i = 0; i < kHostVariableCount; ++i) {
    const HostVariableName& variable = kHostVariableNames[i];
    state.variables[i] =
        SendMessage(host, DAQHOST_MSG_VARIABLE, 0, reinterpret_cast<LPARAM>(variable.name));
    // The answer is stored before this test, so an optional variable keeps its 0 and the loop goes
    // on.
    if (state.variables[i] == 0 && !variable.optional) return false;
  }
  state.hostMainMenu = reinterpret_cast<HMENU>(Variable("MainMenu"));
  // This answer is the address of the host's pointer, not a module, so reading through it gives
  // whichever module is current at that moment.
  state.currentModuleCell = reinterpret_cast<HostModule**>(Variable("&CurrentModulePtr"));
  state.channelBitmaps = reinterpret_cast<const HBITMAP*>(Variable("hBitChannel"));
  state.lessMoreBitmaps = reinterpret_cast<const HBITMAP*>(Variable("hBitLessMore"));
  return true;
}

// Asks for every service in order; every one is required.
bool LookUpServices(HWND host) {
  PluginState& state = State();
  for (int i = 0; i < kHostServiceCount; ++i) {
    const LRESULT address =
        SendMessage(host, DAQHOST_MSG_SERVICE, 0, reinterpret_cast<LPARAM>(kHostServiceNames[i]));
    if (address == 0) return false;
    state.serviceAddresses[i] = reinterpret_cast<void*>(address);
  }
  // The typed pointers are filled only after every address has arrived; an early return above
  // leaves them as they were.
  HostServices& s = state.services;
  s.MemAlloc = Service<DaqMemAlloc>("MemAlloc");
  s.DoMemFree = Service<DaqDoMemFree>("DoMemFree");
  s.DefineDllModule = Service<DaqDefineDllModule>("DefineDllModule");
  s.DefineDllVariable = Service<DaqDefineDllVariable>("DefineDllVariable");
  s.RegisterModuleClass = Service<DaqRegisterModuleClass>("RegisterModuleClass");
  s.PerformDefaultAction = Service<DaqPerformDefaultAction>("PerformDefaultAction");
  s.ChangeModuleSize = Service<DaqChangeModuleSize>("ChangeModuleSize");
  s.CreateStackedFontIndirect = Service<DaqCreateStackedFontIndirect>("CreateStackedFontIndirect");
  s.DeleteStackedObject = Service<DaqDeleteStackedObject>("DeleteStackedObject");
  return true;
}

// Registers the seven variables in order; stops at the first the host refuses.
bool RegisterVariables() {
  // The host gets addresses inside the process-wide state, which stay valid after this function
  // returns; only the table listing them is local. Each size must match its field: 8 for the
  // double, 4 for the 32-bit values.
  RegisteredVariables& v = State().registered;
  const struct {
    const char* name;
    void* storage;
    uint32_t size;
  } variables[] = {
      {"fGlobalMilliSecondsPerSample", &v.fGlobalMilliSecondsPerSample, 8},
      {"uiGlobalBlockSize", &v.uiGlobalBlockSize, 4},
      {"bAnimation", &v.bAnimation, 4},
      {"bExperimentIsRunning", &v.bExperimentIsRunning, 4},
      {"bExperimentIsPaused", &v.bExperimentIsPaused, 4},
      {"dwExperimentStartTimeTicks", &v.dwExperimentStartTimeTicks, 4},
      {"BBoxModul", &v.BBoxModul, 4},
  };
  for (const auto& variable : variables)
    if (State().services.DefineDllVariable(variable.name, variable.storage, variable.size) == 0)
      return false;
  return true;
}

// The popup "&BELLMOR" of menu "UX1_MENU" goes into the host's main menu at position 3.
void InsertMenuPopup() {
  const HMENU menu = LoadMenu(State().instance, kMenuName);
  // With MF_POPUP the item argument is a menu handle, here the first submenu of the loaded menu.
  InsertMenu(State().hostMainMenu, kMenuPosition, MF_BYPOSITION | MF_POPUP,
             reinterpret_cast<UINT_PTR>(GetSubMenu(menu, 0)), "&BELLMOR");
}

void RegisterBellmorClass() {
  PluginState& state = State();
  // Both buffers receive the same string, cut to 12 and 38 characters at most. They live in the
  // state because the class record points to them and message 101 later names channels from the
  // short one.
  LoadString(state.instance, kClassNameString, state.shortClassName, kShortClassNameSize);
  LoadString(state.instance, kClassNameString, state.longClassName, kLongClassNameSize);
  ModuleClassRecord record;
  // Zeroes every field that is not assigned below.
  std::memset(&record, 0, sizeof record);
  record.instance = state.instance;
  record.className = kClassName;
  // Must be the size of BoardSetupRecord, since the message procedure treats a module's data block
  // as one.
  record.dataRecordSize = static_cast<int32_t>(kBoardSetupRecordSize);
  record.inputCount = kModuleInputs;
  record.outputCount = kModuleOutputs;
  record.commandNumber = static_cast<int32_t>(kSetupCommand);
  record.shortName = state.shortClassName;
  record.longName = state.longClassName;
  record.smallBitmap = LoadBitmap(state.instance, kIconBitmapName);
  record.bitmap = LoadBitmap(state.instance, kPictureBitmapName);
  record.messageProc = ModuleMessageProc;
  record.checkProc = ModuleClassCheck;
  state.services.RegisterModuleClass(&record);
}

// Runs in dependency order: variables and services first, because the menu needs the host's menu
// handle and the registrations call through the service table. Each failure returns 0 before the
// menu, module class or window classes are added.
int32_t Setup(HWND host) {
  machine::installMachinePlaces();
  config::setRecordingProgram("Fernhook");
  State().hostWindow = host;
  if (!LookUpVariables(host) || !LookUpServices(host)) return 0;
  if (State().services.DefineDllModule() == 0) return 0;
  if (!RegisterVariables()) return 0;
  InsertMenuPopup();
  RegisterBellmorClass();
  RegisterSelectorClasses(State().instance);
  return 1;
}

// Keeps the plug-in's own instance handle, which Setup needs to load the menu, strings and bitmaps
// from this module rather than from the host's program.
BOOL Entry(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) State().instance = instance;
  return 1;
}

}  // namespace

WINUI_DLL_ENTRY(Entry)

}  // namespace bellmor::plugin

FERNHOOK_EXPORT int32_t SetupVeruDLL(HWND hostWindow) {
  return bellmor::plugin::Setup(hostWindow);
}

FERNHOOK_EXPORT int32_t FinishVeruDLL(int32_t) {
  using namespace bellmor::plugin;
  PluginState& state = State();
  UnregisterSelectorClasses(state.instance);
  // The font was made through the host, so it goes back through the host. Either pointer can be
  // null: no selector refresh made a font, or binding stopped before the services were filled.
  // Clearing the handle keeps a second call from deleting it twice.
  if (state.dialogFont && state.services.DeleteStackedObject) {
    state.services.DeleteStackedObject(state.dialogFont);
    state.dialogFont = nullptr;
  }
  return 1;
}

// Has nothing to release and just answers 1; the clean-up is in FinishVeruDLL.
FERNHOOK_EXPORT int32_t WEP(int32_t) {
  return 1;
}
