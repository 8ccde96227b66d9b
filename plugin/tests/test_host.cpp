/*
 * Plays the host application around a plug-in opened with dlopen. Lookups from the plug-in arrive
 * as window messages at HostWindowProc, which passes them through g_host to AnswerLookup, where
 * they are logged and then answered by the daqhost::Host member. Module messages travel the other
 * way, through Send. Load must run before UseBoardCalls can have an effect and before NewModule
 * can find a registered class. As g_host and the window class name are shared by the whole
 * process, one TestHost should live at a time.
 */
#include "test_host.h"

#include <dlfcn.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "winui/qt.h"

namespace bellmor::plugin::testing {
namespace {

// The window procedure has no object of its own, so it finds the living TestHost here; while this
// is null, lookups fall through to DefWindowProc.
TestHost* g_host = nullptr;

LRESULT HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message == DAQHOST_MSG_VARIABLE || message == DAQHOST_MSG_SERVICE) && g_host)
    return g_host->AnswerLookup(message, reinterpret_cast<const char*>(lParam));
  return DefWindowProc(window, message, wParam, lParam);
}

HINSTANCE OwnInstance() {
  // The instance is derived from an address in this code, so registering, creating and
  // unregistering agree on the same one.
  return WinuiInstanceFromAddress(reinterpret_cast<void*>(&HostWindowProc));
}

// Recognisable button faces: channel states never set (grey), selected (yellow), active (green),
// beyond the count (dark); less/more disabled, enabled, pressed.
HBITMAP Face(int width, int height, QColor fill, const QString& mark, QColor ink, bool sunken) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(fill);
  QPainter painter(&image);
  // The top and left edges take one colour and the bottom and right the other; swapping them makes
  // a raised button look pressed.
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
  // Painting has to end before the image is read for the bitmap.
  painter.end();
  return winui::qt::bitmapFromImage(image);
}

}  // namespace

TestHost::TestHost() {
  // Set before the window is created, so the window procedure has its target from the first
  // message on.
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
  host.setWindow(m_window);
  daqhost::HostVariables& v = host.variables();
  v.instance = OwnInstance();
  v.mainMenu = m_menu;
  const QColor channelFill[4] = {Qt::gray, Qt::yellow, QColor(0, 160, 0), QColor(60, 60, 60)};
  const char* channelMark[4] = {"?", "S", "A", "-"};
  for (int s = 0; s < 4; ++s)
    v.channelBitmaps[s] = Face(22, 30, channelFill[s], channelMark[s], Qt::black, false);
  for (int s = 0; s < 6; ++s) {
    // Entries 0 to 2 are the less button and 3 to 5 the more button. For example, s = 4 gives kind
    // 1, an enabled ">" in black on light grey.
    const bool less = s < 3;
    const int kind = s % 3;  // disabled, enabled, pressed
    v.lessMoreBitmaps[s] = Face(24, 32, kind == 2 ? Qt::darkGray : Qt::lightGray, less ? "<" : ">",
                                kind == 0 ? Qt::gray : Qt::black, kind == 2);
  }
}

TestHost::~TestHost() {
  // The plug-in finishes first, while the window, the modules and the host variables it may still
  // use exist.
  Finish();
  host.clearModules();
  DestroyWindow(m_window);
  // A window class can be unregistered only once its windows are gone, hence after DestroyWindow.
  UnregisterClass("FernhookTestHost", OwnInstance());
  daqhost::HostVariables& v = host.variables();
  for (HBITMAP b : v.channelBitmaps) DeleteObject(b);
  for (HBITMAP b : v.lessMoreBitmaps) DeleteObject(b);
  v.mainMenu = nullptr;  // destroyed with the window
  g_host = nullptr;
}

TestHost* TestHost::Current() {
  return g_host;
}

int TestHost::Load(const std::string& path) {
  // RTLD_NOW makes an unresolved function fail here instead of at its first call, and RTLD_LOCAL
  // keeps the plug-in's symbols from serving libraries loaded later.
  m_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_library) return -1;
  auto setup = reinterpret_cast<DaqSetupProc>(dlsym(m_library, "SetupVeruDLL"));
  if (!setup) return -1;
  // Cleared before setup runs, so Finish still does its work when setup answers something other
  // than 1.
  m_finished = false;
  return setup(m_window);
}

int TestHost::Finish() {
  // The destructor calls Finish again after a test has done so; the second call stops here and
  // answers 0.
  if (m_finished || !m_library) return 0;
  m_finished = true;
  auto finish = reinterpret_cast<DaqFinishProc>(dlsym(m_library, "FinishVeruDLL"));
  const int answer = finish ? finish(0) : 0;
  // The finish function lives in the library, so it must have returned before the library is
  // closed.
  dlclose(m_library);
  m_library = nullptr;
  return answer;
}

void TestHost::UseBoardCalls(const BoardCalls* calls) {
  using Hook = void (*)(const BoardCalls*);
  // A recorder that outlasts Finish still hands back its table; with the library closed there is
  // nothing to restore.
  if (!m_library) return;
  auto hook = reinterpret_cast<Hook>(dlsym(m_library, "FernhookTestUseBoardCalls"));
  if (hook) hook(calls);
}

intptr_t TestHost::AnswerLookup(UINT message, const char* name) {
  const bool variable = message == DAQHOST_MSG_VARIABLE;
  lookups.push_back(std::string(variable ? "variable " : "service ") + name);
  return variable ? host.lookUpVariable(name) : host.lookUpService(name);
}

std::vector<ModuleClassRecord> TestHost::RegisteredClasses() const {
  std::vector<ModuleClassRecord> records;
  for (const auto& moduleClass : host.classes())
    if (moduleClass.get() != host.signalSourceClass()) records.push_back(moduleClass->record);
  return records;
}

int TestHost::ServiceCalls(const std::string& name) const {
  const auto& calls = host.serviceCalls();
  return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

HostModule* TestHost::NewModule(const char* name, int32_t channelCount) {
  // The class registered last is the one used; with none registered the result is null.
  const std::vector<ModuleClassRecord> classes = RegisteredClasses();
  if (classes.empty()) return nullptr;
  daqhost::Module* module = host.addModule(host.classByName(classes.back().className), {});
  HostModule& record = module->record;
  record.window = m_window;
  // snprintf cuts a long name to the record's fixed field and still terminates it.
  std::snprintf(record.name, sizeof record.name, "%s", name);
  std::snprintf(record.description, sizeof record.description, "%s module", name);
  record.channelCount = channelCount;
  host.variables().currentModule = &record;
  return &record;
}

HostModule* TestHost::Insert(const char* name, int32_t channelCount) {
  HostModule* module = NewModule(name, channelCount);
  // Sent after the record is filled, so the plug-in already sees the name, window and channel
  // count.
  Send(module, DAQHOST_MODULE_CREATED);
  return module;
}

intptr_t TestHost::Send(HostModule* module, uint32_t message, intptr_t param1, intptr_t param2) {
  // The host finds its Module from the record, so the pointer must be one that NewModule or Insert
  // returned.
  return host.sendModuleMessage(host.moduleOf(module), message, param1, param2);
}

void TestHost::SetExperimentRunning(bool running) {
  if (running)
    host.startExperiment();
  else
    host.stopExperiment();
}

}  // namespace bellmor::plugin::testing
