// The host tests' own plug-in: binds with a few lookups, registers two variables, inserts its
// menu popup at position 3, registers the module class "TESTMOD" with its resources, and opens a
// set-up dialog from its own dialog template.
#include <cstring>

#include "daqhost/extension.h"
#include "test_plugin.h"
#include "winui/winui.h"

namespace {

// MF_END marks the last entry of each level. The outer level only wraps the popup, which
// SetupVeruDLL takes out with GetSubMenu.
const WINUI_MENUITEM kMenu[] = {{MF_POPUP | MF_END, 0, "&Test"}, {MF_END, 2950, "&Test Module"}};
const char* const kIconRows[] = {"cccccc", "cffffc", "cf99fc", "cf99fc", "cffffc", "cccccc"};
// The size must match the rows: six strings of six characters, one character for each pixel.
const WINUI_BITMAPTEMPLATE kIcon = {6, 6, nullptr, kIconRows};
const char* const kBitmapRows[] = {"4444444444444444", "4ffffffffffffff4", "4f9999ffffaaaaf4",
                                   "4f9999ffffaaaaf4", "4ffffffffffffff4", "4fccccccccccccf4",
                                   "4ffffffffffffff4", "4444444444444444"};
const WINUI_BITMAPTEMPLATE kBitmap = {16, 8, nullptr, kBitmapRows};
const WINUI_DLGITEM kItems[] = {
    {"STATIC", "Name:", 10, SS_LEFT, 0, 5, 7, 30, 8},
    {"EDIT", "", 11, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 0, 40, 5, 80, 12},
    {"BUTTON", "Ok", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 130, 5, 40, 14}};
// The final 3 is the number of entries in kItems and has to change with them.
const WINUI_DLGTEMPLATE kDialog = {DS_SETFONT | DS_MODALFRAME | WS_CAPTION | WS_SYSMENU,
                                   0,
                                   10,
                                   10,
                                   180,
                                   30,
                                   "Test module set-up",
                                   "MS Sans Serif",
                                   8,
                                   0,
                                   kItems,
                                   3};
const WINUI_RESOURCE kResources[] = {
    WINUI_STRING_RESOURCE(2950, "TESTMOD"),
    WINUI_STRING_RESOURCE(3950, "Module of the host tests"),
    WINUI_MENU_RESOURCE("TEST_MENU", kMenu),
    WINUI_BITMAP_RESOURCE("TEST_ICO", kIcon),
    WINUI_BITMAP_RESOURCE("TEST_BMP", kBitmap),
    WINUI_DIALOG_RESOURCE("TESTDLG", kDialog),
};
WINUI_RESOURCES(kResources)

TestPluginRecord record;
// Set first in SetupVeruDLL, because variable() and service() send their lookups to this window.
HWND host;
// The class record holds pointers to these two buffers, so they are static and not locals of
// SetupVeruDLL. The short name needs 8 of its 13 bytes and the long name 25 of its 39, terminators
// included.
char shortName[13];
char longName[39];
DaqPerformDefaultAction performDefaultAction;
DaqMemAlloc memAlloc;
DaqDoMemFree memFree;
DaqChangeModuleSize changeModuleSize;

// Runs while the library is being loaded, so record.instance is ready when SetupVeruDLL uses it to
// load resources.
BOOL entry(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) record.instance = instance;
  return 1;
}
WINUI_DLL_ENTRY(entry)

intptr_t variable(const char* name) {
  return SendMessage(host, DAQHOST_MSG_VARIABLE, 0, reinterpret_cast<LPARAM>(name));
}
// The caller names the function type, and nothing checks it against the service. A name that is
// not known gives a null pointer.
template <typename Function>
Function service(const char* name) {
  return reinterpret_cast<Function>(
      SendMessage(host, DAQHOST_MSG_SERVICE, 0, reinterpret_cast<LPARAM>(name)));
}

// Reads the current module anew for each message through the host's cell, which may hold null.
INT_PTR dialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  HostModule* module = *record.currentModuleCell;
  if (message == WM_INITDIALOG) {
    SetDlgItemText(dialog, 11, module ? module->name : "");
    // Posted, not sent, so that the dialog finishes initialising before it is closed.
    PostMessage(dialog, WM_USER + 1, 0, 0);
    return 0;
  }
  if (message == WM_USER + 1) {  // confirms at once: the tests only need the round trip
    void* copy = memAlloc(64);
    memFree(copy);
    // Changes the 4 channels a new module has to 6, which the host test reads back after the
    // dialog.
    if (module) changeModuleSize(module, 0, 6);
    EndDialog(dialog, IDOK);
    return 1;
  }
  return 0;
}

// Handles the messages the host sends to a module of this class. Each is recorded before it is
// handled, with the module that was current at that moment, so tests can check the order and the
// selection.
intptr_t moduleMessage(HostModule* module, uint32_t message, intptr_t p1, intptr_t p2) {
  // After 64 entries recording stops, while messages are still handled. The last entry is then no
  // longer the latest message.
  if (record.messageCount < 64)
    record.messages[record.messageCount++] = {module, message, p1, *record.currentModuleCell};
  switch (message) {
    case DAQHOST_MODULE_CREATED: {
      auto* data = static_cast<uint8_t*>(module->dataRecord);
      // Gives each of the 32 bytes a different value that is not zero, from 1 to 218, so lost or
      // shifted bytes show. The count must not exceed dataRecordSize in the class record.
      for (int i = 0; i < 32; ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
      return 1;
    }
    case DAQHOST_MODULE_SETUP:
      ++record.dialogs;
      record.lastDialogResult =
          DialogBoxParam(record.instance, "TESTDLG", module->window, dialogProc, 0);
      return 1;
    case DAQHOST_MODULE_CONNECT_INPUT: {
      // p1 is the input index, and the host has already put the proposed source there. An empty
      // slot is refused.
      HostModule* source = module->inputs[p1];
      return source && source->typeCode == DAQHOST_TYPE_SIGNAL_SOURCE ? 1 : 0;
    }
    case DAQHOST_MODULE_APPLY:
      return 1;
    default:
      return performDefaultAction(module, message, p1, p2);
  }
}

// Answers 1 unless a test has set refuseClass; the argument plays no part.
int32_t checkClass(int32_t) {
  return record.refuseClass ? 0 : 1;
}

}  // namespace

extern "C" {

// Exported so that the tests can find it with dlsym. It returns the record itself, not a copy, so
// they can also reset counters and set refuseClass.
__attribute__((visibility("default"))) TestPluginRecord* TestPluginState() {
  return &record;
}

// Does the lookups first, then the registrations, and touches the menu only when everything before
// has succeeded. Returning 0 makes loadPlugin() report that the plug-in did not bind.
__attribute__((visibility("default"))) int32_t SetupVeruDLL(HWND hostWindow) {
  ++record.setupCalls;
  host = hostWindow;
  auto mainMenu = reinterpret_cast<HMENU>(variable("MainMenu"));
  record.currentModuleCell = reinterpret_cast<HostModule**>(variable("&CurrentModulePtr"));
  record.channelBitmaps = reinterpret_cast<HBITMAP*>(variable("hBitChannel"));
  if (!mainMenu || !record.currentModuleCell || !record.channelBitmaps || !variable("hBitLessMore"))
    return 0;
  auto defineModule = service<DaqDefineDllModule>("DefineDllModule");
  auto defineVariable = service<DaqDefineDllVariable>("DefineDllVariable");
  auto registerClass = service<DaqRegisterModuleClass>("RegisterModuleClass");
  performDefaultAction = service<DaqPerformDefaultAction>("PerformDefaultAction");
  memAlloc = service<DaqMemAlloc>("MemAlloc");
  memFree = service<DaqDoMemFree>("DoMemFree");
  changeModuleSize = service<DaqChangeModuleSize>("ChangeModuleSize");
  if (!defineModule || !defineVariable || !registerClass || !performDefaultAction || !memAlloc ||
      !memFree || !changeModuleSize)
    return 0;
  if (!defineModule()) return 0;
  // The host goes on writing to these two fields after binding, so they must live in storage that
  // lasts as long as the library.
  if (!defineVariable("fGlobalMilliSecondsPerSample", &record.milliSecondsPerSample, 8) ||
      !defineVariable("bExperimentIsRunning", &record.experimentIsRunning, 4))
    return 0;
  // Entry 0 of the loaded menu is the "&Test" popup; only that goes into the host's menu bar.
  HMENU popup = GetSubMenu(LoadMenu(record.instance, "TEST_MENU"), 0);
  InsertMenu(mainMenu, 3, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&Test");
  LoadString(record.instance, 2950, shortName, sizeof shortName);
  LoadString(record.instance, 3950, longName, sizeof longName);
  ModuleClassRecord moduleClass;
  // Fields that are not set below stay zero or null.
  std::memset(&moduleClass, 0, sizeof moduleClass);
  moduleClass.instance = record.instance;
  moduleClass.className = "TESTMOD";
  moduleClass.dataRecordSize = 32;
  moduleClass.inputCount = 2;
  moduleClass.outputCount = 4;
  // The same number as the menu entry, which lets the host find the class from the command.
  moduleClass.commandNumber = 2950;
  moduleClass.shortName = shortName;
  moduleClass.longName = longName;
  moduleClass.smallBitmap = LoadBitmap(record.instance, "TEST_ICO");
  moduleClass.bitmap = LoadBitmap(record.instance, "TEST_BMP");
  moduleClass.messageProc = moduleMessage;
  moduleClass.checkProc = checkClass;
  registerClass(&moduleClass);
  return 1;
}

// Called by finishPlugins(); the count lets a test see that it ran exactly once.
__attribute__((visibility("default"))) int32_t FinishVeruDLL(int32_t) {
  ++record.finishCalls;
  return 1;
}

}  // extern "C"
