/*
 * Plays the host for one loaded plug-in. The constructor builds the window, menu and button
 * bitmaps. Load opens the library and hands it the window, whose procedure passes name lookups to
 * AnswerLookup, which returns data or the addresses of the service functions below. These are
 * plain functions without a context argument, so they reach the recording object through g_host.
 * Send then calls the message procedure the plug-in registered, which makes Load the first step of
 * a test and Finish the last.
 */
#include "test_host.h"

#include <dlfcn.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <cstring>

#include "board_setup_record.h"
#include "winui/qt.h"

namespace bellmor::plugin::testing {
namespace {

// Set by the constructor and cleared by the destructor. One TestHost lives at a time, because a
// second would take over the pointer and with it the records of the first.
TestHost* g_host = nullptr;

// Services.
int32_t DefineDllModule() {
  ++g_host->defineModuleCalls;
  return g_host->defineModuleAnswer;
}

// A refused name returns before anything is recorded or cleared. An accepted one is kept by
// address, so the storage must stay valid for as long as SetExperimentRunning may write to it.
int32_t DefineDllVariable(const char* name, void* storage, uint32_t size) {
  if (g_host->refusedVariables.count(name)) return 0;
  g_host->definedVariables.push_back({name, storage, size});
  std::memset(storage, 0, size);
  return 1;
}

// Stores a copy of the record; Send uses the newest one.
int32_t RegisterModuleClass(const ModuleClassRecord* record) {
  g_host->registeredClasses.push_back(*record);
  return 1;
}

// The fixed answer differs from the 0 that Send gives when no class is registered.
intptr_t PerformDefaultAction(HostModule* module, uint32_t message, intptr_t p1, intptr_t p2) {
  g_host->defaultActions.push_back({module, message, p1, p2});
  return 77;
}

// A failed request is not counted, so blocksAllocated and blocksFreed agree once each block handed
// out has come back.
void* MemAlloc(uint32_t size) {
  if (g_host->memAllocFails) return nullptr;
  ++g_host->blocksAllocated;
  return std::calloc(1, size);
}

// Null is not counted, since freeing it releases nothing.
void DoMemFree(void* block) {
  if (block) ++g_host->blocksFreed;
  std::free(block);
}

// Changes the module as well as recording the call, so that code reading channelCount afterwards
// finds the new count.
void ChangeModuleSize(HostModule* module, int32_t, int32_t channelCount) {
  g_host->sizeChanges.push_back({module, channelCount});
  module->channelCount = channelCount;
}

HFONT CreateStackedFontIndirect(const LOGFONT* logFont) {
  HFONT font = CreateFontIndirect(logFont);
  g_host->fontsMade.push_back(font);
  return font;
}

// The recorded handle serves only for comparison with fontsMade; the object behind it is gone
// after this call.
void DeleteStackedObject(HGDIOBJ object) {
  g_host->fontsDeleted.push_back(object);
  DeleteObject(object);
}

// Answers for service names outside the table in AnswerLookup. Its address is not null, so such a
// lookup still succeeds.
intptr_t NoService() {
  return 0;
}

// The lookup messages carry the name as a pointer in lParam and get the address or value back as
// the message result.
LRESULT HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message == DAQHOST_MSG_VARIABLE || message == DAQHOST_MSG_SERVICE) && g_host)
    return g_host->AnswerLookup(message, reinterpret_cast<const char*>(lParam));
  return DefWindowProc(window, message, wParam, lParam);
}

HINSTANCE OwnInstance() {
  return WinuiInstanceFromAddress(reinterpret_cast<void*>(&NoService));
}

// Recognisable button faces: channel states never set (grey), selected (yellow), active (green),
// beyond the count (dark); less/more disabled, enabled, pressed.
HBITMAP Face(int width, int height, QColor fill, const QString& mark, QColor ink, bool sunken) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(fill);
  QPainter painter(&image);
  // Raised faces are light at the top and left and dark at the bottom and right; a sunken face
  // swaps the two, which makes it look pressed.
  painter.setPen(sunken ? Qt::black : Qt::white);
  painter.drawLine(0, 0, width - 1, 0);
  painter.drawLine(0, 0, 0, height - 1);
  painter.setPen(sunken ? Qt::white : Qt::black);
  painter.drawLine(width - 1, 0, width - 1, height - 1);
  painter.drawLine(0, height - 1, width - 1, height - 1);
  painter.setPen(ink);
  QFont font = painter.font();
  font.setPixelSize(height / 2);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter, mark);
  // Drawing has to be finished before the image is turned into a bitmap.
  painter.end();
  return winui::qt::bitmapFromImage(image);
}

}  // namespace

TestHost::TestHost() {
  // Comes before the window is created, so that messages arriving during creation already find the
  // host.
  g_host = this;
  WNDCLASS windowClass{};
  windowClass.lpfnWndProc = HostWindowProc;
  windowClass.hInstance = OwnInstance();
  windowClass.lpszClassName = "FernhookTestHost";
  RegisterClass(&windowClass);
  m_window = CreateWindowEx(0, "FernhookTestHost", "Test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                            20, 20, 640, 480, nullptr, nullptr, OwnInstance(), nullptr);
  m_menu = CreateMenu();
  for (const char* title : {"&File", "&Edit", "&Modules", "&Window", "&Help"}) {
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 100, "Item");
    AppendMenu(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title);
  }
  SetMenu(m_window, m_menu);
  const QColor channelFill[4] = {Qt::gray, Qt::yellow, QColor(0, 160, 0), QColor(60, 60, 60)};
  const char* channelMark[4] = {"?", "S", "A", "-"};
  for (int s = 0; s < 4; ++s)
    m_channelBitmaps[s] = Face(22, 30, channelFill[s], channelMark[s], Qt::black, false);
  // The first three bitmaps are "less", the last three "more". For example, s = 5 gives kind 2, a
  // pressed ">" on dark grey.
  for (int s = 0; s < 6; ++s) {
    const bool less = s < 3;
    const int kind = s % 3;  // disabled, enabled, pressed
    m_lessMoreBitmaps[s] = Face(24, 32, kind == 2 ? Qt::darkGray : Qt::lightGray, less ? "<" : ">",
                                kind == 0 ? Qt::gray : Qt::black, kind == 2);
  }
}

// The plug-in finishes first, while the window, menu and bitmaps it was given still exist. The
// window goes before its class, which cannot be unregistered while in use, and g_host is cleared
// last because services may be called during the finish.
TestHost::~TestHost() {
  Finish();
  DestroyWindow(m_window);
  UnregisterClass("FernhookTestHost", OwnInstance());
  for (HBITMAP b : m_channelBitmaps) DeleteObject(b);
  for (HBITMAP b : m_lessMoreBitmaps) DeleteObject(b);
  g_host = nullptr;
}

TestHost* TestHost::Current() {
  return g_host;
}

int TestHost::Load(const std::string& path) {
  // RTLD_NOW makes an unresolved function fail here instead of at its first call, and RTLD_LOCAL
  // keeps the plug-in's symbols out of later lookups by other libraries.
  m_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_library) return -1;
  auto setup = reinterpret_cast<DaqSetupProc>(dlsym(m_library, "SetupVeruDLL"));
  if (!setup) return -1;
  // Cleared before the setup call, so that Finish still runs the plug-in's finish function when
  // setup reports a failure.
  m_finished = false;
  return setup(m_window);
}

// The flag makes a second call, such as the destructor's after an explicit Finish, return 0
// without effect. Once the library is closed, procedures and storage it registered may be gone, so
// Send and SetExperimentRunning belong before this call.
int TestHost::Finish() {
  if (m_finished || !m_library) return 0;
  m_finished = true;
  auto finish = reinterpret_cast<DaqFinishProc>(dlsym(m_library, "FinishVeruDLL"));
  const int answer = finish ? finish(0) : 0;
  dlclose(m_library);
  m_library = nullptr;
  return answer;
}

// Needs a loaded library; without one, or when the library lacks the hook, the table stays as it
// is.
void TestHost::UseBoardCalls(const BoardCalls* calls) {
  using Hook = void (*)(const BoardCalls*);
  if (!m_library) return;
  auto hook = reinterpret_cast<Hook>(dlsym(m_library, "FernhookTestUseBoardCalls"));
  if (hook) hook(calls);
}

// The current module is given by the address of the pointer itself, so MakeCurrent takes effect
// without a new lookup. Other names share sixteen slots by length: names of 5 and 21 characters
// both get slot 5, so no value stored there can be relied on.
intptr_t TestHost::VariableAddress(const std::string& name) {
  if (name == "&CurrentModulePtr") return reinterpret_cast<intptr_t>(&m_currentModule);
  return reinterpret_cast<intptr_t>(&m_scratch[name.size() % 16]);
}

intptr_t TestHost::AnswerLookup(UINT message, const char* name) {
  const bool variable = message == DAQHOST_MSG_VARIABLE;
  // Recorded before the unknown-name test, so that lookups answered with 0 appear in the list too.
  lookups.push_back(std::string(variable ? "variable " : "service ") + name);
  if (unknownNames.count(name)) return 0;
  const std::string n = name;
  if (variable) {
    if (n[0] == '&') return VariableAddress(n);
    if (n == "MainMenu") return reinterpret_cast<intptr_t>(m_menu);
    if (n == "hBitChannel") return reinterpret_cast<intptr_t>(m_channelBitmaps);
    if (n == "hBitLessMore") return reinterpret_cast<intptr_t>(m_lessMoreBitmaps);
    // Any other variable gets a nonzero value, because 0 means that the name is unknown.
    return 1;
  }
  const struct {
    const char* name;
    void* address;
  } services[] = {
      {"DefineDllModule", reinterpret_cast<void*>(&DefineDllModule)},
      {"DefineDllVariable", reinterpret_cast<void*>(&DefineDllVariable)},
      {"RegisterModuleClass", reinterpret_cast<void*>(&RegisterModuleClass)},
      {"PerformDefaultAction", reinterpret_cast<void*>(&PerformDefaultAction)},
      {"MemAlloc", reinterpret_cast<void*>(&MemAlloc)},
      {"DoMemFree", reinterpret_cast<void*>(&DoMemFree)},
      {"ChangeModuleSize", reinterpret_cast<void*>(&ChangeModuleSize)},
      {"CreateStackedFontIndirect", reinterpret_cast<void*>(&CreateStackedFontIndirect)},
      {"DeleteStackedObject", reinterpret_cast<void*>(&DeleteStackedObject)},
  };
  for (const auto& service : services)
    if (n == service.name) return reinterpret_cast<intptr_t>(service.address);
  return reinterpret_cast<intptr_t>(&NoService);
}

// The host owns the module and its data record until it is destroyed. Both are held through
// unique_ptr, so the returned pointer stays valid when the vectors grow. Names too long for the
// record are cut off by snprintf.
HostModule* TestHost::NewModule(const char* name, int32_t channelCount) {
  auto module = std::make_unique<HostModule>();
  std::memset(module.get(), 0, sizeof(HostModule));
  module->window = m_window;
  std::snprintf(module->name, sizeof module->name, "%s", name);
  std::snprintf(module->description, sizeof module->description, "%s module", name);
  module->channelCount = channelCount;
  m_records.push_back(std::make_unique<uint8_t[]>(kBoardSetupRecordSize));
  std::memset(m_records.back().get(), 0, kBoardSetupRecordSize);
  module->dataRecord = m_records.back().get();
  m_modules.push_back(std::move(module));
  m_currentModule = m_modules.back().get();
  return m_currentModule;
}

HostModule* TestHost::Insert(const char* name, int32_t channelCount) {
  HostModule* module = NewModule(name, channelCount);
  Send(module, 101);
  return module;
}

// Calls the procedure directly, without the window's message queue, so the plug-in has handled the
// message on return.
intptr_t TestHost::Send(HostModule* module, uint32_t message, intptr_t param1, intptr_t param2) {
  if (registeredClasses.empty()) return 0;
  return registeredClasses.back().messageProc(module, message, param1, param2);
}

// Writes four bytes into each storage registered under this name, and does nothing if there is
// none.
void TestHost::SetExperimentRunning(uint32_t running) {
  for (const DefinedVariable& v : definedVariables)
    if (v.name == "bExperimentIsRunning") std::memcpy(v.storage, &running, sizeof running);
}

}  // namespace bellmor::plugin::testing
