// The host with a plug-in: lookups, refused names and failing services, binding, the menu, the
// experiment flag, module insertion, set-up, apply, connections and deletion, and a screenshot
// of the host window with two modules.
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <cstring>

#include "daqhost/names.h"
#include "host_fixture.h"
#include "winui/qt.h"

using host_test::HostTest;
using host_test::pluginRecord;
using host_test::processEvents;

namespace {

// Sends a lookup the way a plug-in does. The reply is an address, handle or function pointer
// carried as an integer, and 0 means that the name is not known.
intptr_t lookUp(HWND host, UINT message, const char* name) {
  return SendMessage(host, message, 0, reinterpret_cast<LPARAM>(name));
}

TEST_F(HostTest, EveryNameIsAnsweredAndUnknownNamesAreNot) {
  HWND frame = window->frame();
#define VARIABLE_NAME(id, name, optional) name,
#define SERVICE_NAME(id, name) name,
  const std::vector<const char*> variables = {DAQHOST_VARIABLE_LIST(VARIABLE_NAME)};
  const std::vector<const char*> services = {DAQHOST_SERVICE_LIST(SERVICE_NAME)};
#undef VARIABLE_NAME
#undef SERVICE_NAME
  ASSERT_EQ(variables.size(), 54u);
  ASSERT_EQ(services.size(), 67u);
  for (const char* name : variables)
    EXPECT_NE(lookUp(frame, DAQHOST_MSG_VARIABLE, name), 0) << name;
  for (const char* name : services) EXPECT_NE(lookUp(frame, DAQHOST_MSG_SERVICE, name), 0) << name;
  EXPECT_EQ(lookUp(frame, DAQHOST_MSG_VARIABLE, "NoSuchVariable"), 0);
  EXPECT_EQ(lookUp(frame, DAQHOST_MSG_VARIABLE, "MemAlloc"), 0);  // a service, not a variable
  EXPECT_EQ(lookUp(frame, DAQHOST_MSG_SERVICE, "MainMenu"), 0);
  EXPECT_EQ(lookUp(frame, DAQHOST_MSG_VARIABLE, "mainmenu"), 0);  // names are exact

  // Values and addresses: "MainMenu" is the menu itself, "&" names are read through.
  EXPECT_EQ(lookUp(frame, DAQHOST_MSG_VARIABLE, "MainMenu"),
            reinterpret_cast<intptr_t>(GetMenu(frame)));
  auto* count =
      reinterpret_cast<uint16_t*>(lookUp(frame, DAQHOST_MSG_VARIABLE, "&wNumberOfModules"));
  auto** current =
      reinterpret_cast<HostModule**>(lookUp(frame, DAQHOST_MSG_VARIABLE, "&CurrentModulePtr"));
  EXPECT_EQ(*count, 0);
  daqhost::Module* source = window->insertModule(host.signalSourceClass());
  EXPECT_EQ(*count, 1);
  EXPECT_EQ(*current, &source->record);
  auto* channels = reinterpret_cast<HBITMAP*>(lookUp(frame, DAQHOST_MSG_VARIABLE, "hBitChannel"));
  auto* lessMore = reinterpret_cast<HBITMAP*>(lookUp(frame, DAQHOST_MSG_VARIABLE, "hBitLessMore"));
  for (int state = 0; state < 4; ++state) {
    BITMAP info{};
    ASSERT_TRUE(GetObject(channels[state], sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 22);
    EXPECT_EQ(info.bmHeight, 30);
  }
  for (int state = 0; state < 6; ++state) {
    BITMAP info{};
    ASSERT_TRUE(GetObject(lessMore[state], sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 24);
  }
  // Each state looks different from every other.
  for (int a = 0; a < 6; ++a)
    for (int b = a + 1; b < 6; ++b)
      EXPECT_NE(winui::qt::bitmapImage(lessMore[a]), winui::qt::bitmapImage(lessMore[b]));
}

TEST_F(HostTest, ServicesDoTheirWork) {
  HWND frame = window->frame();
  auto alloc = reinterpret_cast<DaqMemAlloc>(lookUp(frame, DAQHOST_MSG_SERVICE, "MemAlloc"));
  auto release = reinterpret_cast<DaqDoMemFree>(lookUp(frame, DAQHOST_MSG_SERVICE, "DoMemFree"));
  // Index 563 is the last byte of the 564, so reading 0 there and then writing to it checks that
  // the block is cleared and usable to its end.
  auto* block = static_cast<uint8_t*>(alloc(564));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[563], 0);
  block[563] = 1;
  release(block);
  int foreign = 0;
  release(&foreign);  // not a block of MemAlloc: left alone
  release(nullptr);

  auto makeFont = reinterpret_cast<DaqCreateStackedFontIndirect>(
      lookUp(frame, DAQHOST_MSG_SERVICE, "CreateStackedFontIndirect"));
  auto deleteObject = reinterpret_cast<DaqDeleteStackedObject>(
      lookUp(frame, DAQHOST_MSG_SERVICE, "DeleteStackedObject"));
  LOGFONT logFont{};
  logFont.lfWeight = FW_NORMAL;
  HFONT font = makeFont(&logFont);
  ASSERT_NE(font, nullptr);
  deleteObject(font);
  // GetObject answers 0 for a handle that no longer names an object, which is how the deletion is
  // seen.
  EXPECT_EQ(GetObject(font, sizeof logFont, &logFont), 0);  // gone

  daqhost::Module* module = window->insertModule(host.signalSourceClass());
  auto resize =
      reinterpret_cast<DaqChangeModuleSize>(lookUp(frame, DAQHOST_MSG_SERVICE, "ChangeModuleSize"));
  resize(&module->record, 0, 5);
  EXPECT_EQ(int32_t{module->record.channelCount}, 5);
  // A name can be answered although the host does not carry out the service. The address must
  // still be callable and give 0, because a plug-in that found the name may call it.
  auto notProvided = reinterpret_cast<intptr_t (*)()>(lookUp(frame, DAQHOST_MSG_SERVICE, "do_fft"));
  EXPECT_EQ(notProvided(), 0);
}

TEST_F(HostTest, PluginBindsAddsItsMenuAndClass) {
  ASSERT_EQ(loadPlugin(), QString());
  TestPluginRecord& record = pluginRecord();
  EXPECT_NE(record.instance, nullptr);
  HMENU menu = GetMenu(window->frame());
  // The host's own menu has five entries. The plug-in inserts its popup at position 3, which makes
  // six and moves "&Experiment" from position 3 to 4.
  ASSERT_EQ(GetMenuItemCount(menu), 6);
  char text[32];
  GetMenuString(menu, 3, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Test");
  GetMenuString(menu, 4, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Experiment");
  // 2950 is also the commandNumber in the plug-in's class record. The two must agree for the menu
  // entry to insert a module of that class.
  EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 3), 0), 2950u);

  daqhost::ModuleClass* moduleClass = testClass();
  ASSERT_NE(moduleClass, nullptr);
  EXPECT_EQ(moduleClass->record.instance, record.instance);
  EXPECT_STREQ(moduleClass->record.shortName, "TESTMOD");
  EXPECT_STREQ(moduleClass->record.longName, "Module of the host tests");
  EXPECT_NE(moduleClass->record.bitmap, nullptr);

  // The registered variables are kept current in the plug-in's storage.
  EXPECT_EQ(record.milliSecondsPerSample, 1.0);
  EXPECT_EQ(record.experimentIsRunning, 0);
  // The plug-in is not asked for anything here: the host writes through the address that the
  // plug-in gave to DefineDllVariable.
  window->command(daqhost::kExperimentStart);
  EXPECT_EQ(record.experimentIsRunning, 1);
  EXPECT_TRUE(host.experimentRunning());
  window->command(daqhost::kExperimentStop);
  EXPECT_EQ(record.experimentIsRunning, 0);
}

TEST(HostLifetime, FinishIsCalledWhenTheHostCloses) {
  // Declared outside the block because the comparison follows the destruction of the host.
  int finished = -1;
  {
    daqhost::Host host;
    auto window = std::make_unique<daqhost::MainWindow>(host);
    ASSERT_EQ(host.loadPlugin(TEST_PLUGIN_PATH), QString());
    // The plug-in's counters live as long as its library stays mapped and may include earlier
    // tests, so only the difference of one is checked.
    finished = pluginRecord().finishCalls;
    window.reset();  // the window goes first, as in daq-host
  }
  // The record can still be reached after the host is gone because finishPlugins() calls the
  // finish procedure but does not close the library.
  EXPECT_EQ(pluginRecord().finishCalls, finished + 1);
}

// One way to make binding fail. A null member leaves that switch unset. The two members lead to
// different exits of SetupVeruDLL: a lookup that is answered with 0, or a service that is found
// but reports failure when called.
struct Refusal {
  const char* refusedName;
  const char* failingService;
};

class RefusingHost : public HostTest, public testing::WithParamInterface<Refusal> {};

TEST_P(RefusingHost, PluginDoesNotBind) {
  // Both switches must be set before loading, since the plug-in does its lookups and service calls
  // while loadPlugin() runs.
  if (GetParam().refusedName) host.refuseName(GetParam().refusedName);
  if (GetParam().failingService) host.failService(GetParam().failingService);
  // The fixture's loadPlugin() reads the plug-in's record even after a failed binding. That works
  // because the host keeps such a library loaded.
  QString error = loadPlugin();
  EXPECT_TRUE(error.contains("did not bind")) << error.toStdString();
  // In all four cases SetupVeruDLL returns before it reaches InsertMenu and the class
  // registration, so the menu keeps its five entries and the class is not found.
  EXPECT_EQ(GetMenuItemCount(GetMenu(window->frame())), 5);  // no popup inserted
  EXPECT_EQ(testClass(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Switches, RefusingHost,
                         testing::Values(Refusal{"hBitLessMore", nullptr},
                                         Refusal{"DefineDllVariable", nullptr},
                                         Refusal{nullptr, "DefineDllModule"},
                                         Refusal{nullptr, "DefineDllVariable"}));

TEST_F(HostTest, ClassCheckDecidesWhetherTheClassIsOffered) {
  ASSERT_EQ(loadPlugin(), QString());
  EXPECT_TRUE(host.classOffered(testClass()));
  EXPECT_TRUE(host.classOffered(host.signalSourceClass()));  // no check procedure
  // Makes the plug-in's check procedure answer 0. The record outlives this test, so the flag has
  // to be cleared at the end or later tests could not insert the class.
  pluginRecord().refuseClass = 1;
  EXPECT_FALSE(host.classOffered(testClass()));
  // The low word carries the command number, as when the menu entry is chosen. A refused class
  // must not be insertable by this route either.
  SendMessage(window->frame(), WM_COMMAND, MAKEWPARAM(2950, 0), 0);
  EXPECT_TRUE(host.modules().empty());
  pluginRecord().refuseClass = 0;
}

TEST_F(HostTest, BadPluginsAreReported) {
  EXPECT_TRUE(host.loadPlugin("/nonexistent/plugin.so").startsWith("cannot load"));
  // Swapping the file name gives a library that does load but has no SetupVeruDLL or
  // FinishVeruDLL. This reaches the second error rather than the dlopen failure above.
  QString notPlugin = host.loadPlugin(
      QString::fromLocal8Bit(TEST_PLUGIN_PATH).replace("host_test_plugin.so", "libwinui.so"));
  EXPECT_TRUE(notPlugin.contains("is not a plug-in")) << notPlugin.toStdString();

  // The same library a second time (by another path, too) is refused before it binds again.
  ASSERT_EQ(loadPlugin(), QString());
  const int menuItems = GetMenuItemCount(host.variables().mainMenu);
  const size_t classes = host.classes().size();
  // "/bin/./" names the same file with a different text, so the duplicate is caught only if the
  // library handles are compared, not the paths.
  QString again =
      host.loadPlugin(QString::fromLocal8Bit(TEST_PLUGIN_PATH).replace("/bin/", "/bin/./"));
  EXPECT_TRUE(again.contains("is already loaded")) << again.toStdString();
  EXPECT_EQ(host.plugins().size(), 1u);
  EXPECT_EQ(GetMenuItemCount(host.variables().mainMenu), menuItems);
  EXPECT_EQ(host.classes().size(), classes);
}

TEST_F(HostTest, ModuleInsertSetupApplyConnectDelete) {
  ASSERT_EQ(loadPlugin(), QString());
  TestPluginRecord& record = pluginRecord();
  // Without a selected module the module commands say what to do instead of nothing.
  for (int command : {daqhost::kModuleSetup, daqhost::kModuleApply, daqhost::kModuleDelete}) {
    window->showStatus(QString());
    window->command(command);
    EXPECT_TRUE(window->status().startsWith("Select a module first")) << command;
  }
  // The class's menu command inserts a module; it is current when 101 arrives.
  SendMessage(window->frame(), WM_COMMAND, MAKEWPARAM(2950, 0), 0);
  ASSERT_EQ(host.modules().size(), 1u);
  daqhost::Module* module = host.modules().back().get();
  ASSERT_GE(record.messageCount, 1);
  EXPECT_EQ(record.messages[0].message, uint32_t(DAQHOST_MODULE_CREATED));
  EXPECT_EQ(record.messages[0].current, &module->record);
  EXPECT_EQ(module->data.size(), 32u);
  EXPECT_EQ(module->data[31], uint8_t(31 * 7 + 1));
  EXPECT_EQ(module->record.dataRecord, module->data.data());
  EXPECT_STREQ(module->record.name, "TESTMOD");
  EXPECT_EQ(int32_t{module->record.channelCount}, 4);
  EXPECT_TRUE(IsWindow(module->record.window));

  // A double click on the module opens its set-up dialog (from the plug-in's own template).
  window->show();
  processEvents();
  QTest::mouseDClick(winui::qt::clientWidget(module->record.window), Qt::LeftButton, {},
                     QPoint(40, 30));
  EXPECT_EQ(record.dialogs, 1);
  EXPECT_EQ(record.lastDialogResult, IDOK);
  EXPECT_EQ(window->status(), "Set-up of TESTMOD closed");  // no longer "Inserted TESTMOD"
  EXPECT_EQ(int32_t{module->record.channelCount}, 6);  // ChangeModuleSize from the dialog

  window->command(daqhost::kModuleApply);
  EXPECT_EQ(record.messages[record.messageCount - 1].message, uint32_t(DAQHOST_MODULE_APPLY));

  // Connections: the test module accepts a signal source and refuses another test module.
  daqhost::Module* source = window->insertModule(host.signalSourceClass());
  EXPECT_TRUE(host.connectInput(module, 0, source));
  EXPECT_EQ(module->record.inputs[0], &source->record);
  daqhost::Module* other = window->insertModule(testClass());
  EXPECT_FALSE(host.connectInput(module, 1, other));
  EXPECT_EQ(module->record.inputs[1], nullptr);
  EXPECT_FALSE(host.connectInput(module, 2, source));  // the class has two inputs

  // An unknown message goes to the host's default action unchanged.
  size_t before = host.defaultActions().size();
  host.sendModuleMessage(module, 2, 3, 4);
  ASSERT_EQ(host.defaultActions().size(), before + 1);
  EXPECT_EQ(host.defaultActions().back().message, 2u);
  EXPECT_EQ(host.defaultActions().back().p2, 4);

  // Selecting another module tells it with message 1; selecting it again does not.
  host.selectModule(other);
  host.selectModule(module);
  int messages = record.messageCount;
  EXPECT_EQ(record.messages[messages - 1].message, uint32_t(DAQHOST_MODULE_SELECTED));
  EXPECT_EQ(record.messages[messages - 1].module, &module->record);
  host.selectModule(module);
  EXPECT_EQ(record.messageCount, messages);

  window->command(daqhost::kModuleDelete);
  EXPECT_EQ(host.modules().size(), 2u);
  EXPECT_EQ(record.messages[record.messageCount - 1].message, uint32_t(DAQHOST_MODULE_DELETING));
  EXPECT_EQ(host.currentModule(), nullptr);
}

// A dialog of the tests' own, to see which copy messages the host's keys and menu send it.
const WINUI_DLGITEM kCopyItems[] = {{"BUTTON", "Ok", IDOK, BS_DEFPUSHBUTTON, 0, 5, 5, 40, 14}};
// The size of 60 by 30 is in dialog units, which the procedure below converts to pixels to check
// the client area.
const WINUI_DLGTEMPLATE kCopyDialog = {DS_SETFONT | WS_CAPTION, 0, 0, 0,          60, 30, "Copy",
                                       "MS Sans Serif",         8, 0, kCopyItems, 1};
const WINUI_RESOURCE kResources[] = {WINUI_DIALOG_RESOURCE("COPYDLG", kCopyDialog)};
WINUI_RESOURCES(kResources)

std::vector<UINT> copyMessages;
RECT copyDialogAtInit;

INT_PTR copyDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    GetWindowRect(dialog, &copyDialogAtInit);
    PostMessage(dialog, WM_USER, 0, 0);
  }
  if (message == WM_USER) {
    // The menu is there before WM_INITDIALOG: a dialog placed then stays where it was put.
    RECT shown{};
    GetWindowRect(dialog, &shown);
    EXPECT_EQ(shown.right - shown.left, copyDialogAtInit.right - copyDialogAtInit.left);
    EXPECT_EQ(shown.bottom - shown.top, copyDialogAtInit.bottom - copyDialogAtInit.top);
    QTest::keyClick(winui::qt::frameWidget(dialog), Qt::Key_F7);
    QTest::keyClick(winui::qt::frameWidget(dialog), Qt::Key_F8);
    // The same two from the dialog's "Channels" menu, which leaves the client area its size.
    auto* frame = qobject_cast<QMainWindow*>(winui::qt::frameWidget(dialog));
    QMenu* channels = frame->menuBar()->actions().value(0)->menu();
    EXPECT_EQ(channels->title(), QStringLiteral("&Channels"));
    for (QAction* item : channels->actions()) item->trigger();
    RECT client{}, size{0, 0, 60, 30};
    GetClientRect(dialog, &client);
    MapDialogRect(dialog, &size);
    EXPECT_EQ(client.bottom, size.bottom);
    EndDialog(dialog, 1);
  }
  if (message == 1031 || message == 1032) copyMessages.push_back(message);
  return 0;
}

TEST_F(HostTest, F7F8AndTheChannelsMenuSendTheCopyMessagesToADialog) {
  // The list is a global, so messages from an earlier run in the same process would otherwise be
  // counted.
  copyMessages.clear();
  // The instance is found from the address of this file's resource table, so the template comes
  // from the test program and not from the plug-in.
  EXPECT_EQ(DialogBoxParam(WinuiInstanceFromAddress(kResources), "COPYDLG", window->frame(),
                           copyDialogProc, 0),
            1);
  // The first pair comes from F7 and F8, the second from the two menu entries.
  EXPECT_EQ(copyMessages, (std::vector<UINT>{1031, 1032, 1031, 1032}));
}

TEST_F(HostTest, WindowWithTwoModulesPicture) {
  ASSERT_EQ(loadPlugin(), QString());
  daqhost::Module* source = window->insertModule(host.signalSourceClass());
  daqhost::Module* module = window->insertModule(testClass());
  host.connectInput(module, 0, source);
  window->show();
  // Lets pending layout and paint events run before the picture is taken.
  processEvents();
  QImage shot = window->grab();
  // QImage::save does not create folders, so the output folder has to exist first.
  QDir().mkpath(HOST_TEST_OUTPUT_DIR);
  ASSERT_TRUE(shot.save(HOST_TEST_OUTPUT_DIR "/daq_host_two_modules.png"));
  // The selected module's frame is drawn red.
  QImage moduleShot = winui::qt::clientWidget(module->record.window)->grab().toImage();
  // The test module was inserted last and is therefore the current one. The pixel at x = 1, y = 40
  // lies on its left edge, away from the corners.
  EXPECT_EQ(moduleShot.pixelColor(1, 40), QColor(200, 0, 0));
}

// Every class on the tool bar has a picture and its whole label, also for buttons that a plug-in
// loaded into the window on show adds.
TEST_F(HostTest, ToolBarButtonsShowTheirPictureAndWholeLabel) {
  window->show();
  processEvents();
  ASSERT_EQ(loadPlugin(), QString());
  window->insertModule(testClass());  // the tool bar learns of the plug-in's class
  processEvents();
  auto* bar = winui::qt::frameWidget(window->frame())->findChild<QToolBar*>("modules");
  ASSERT_NE(bar, nullptr);
  QStringList labels;
  for (QAction* action : bar->actions()) {
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    labels << button->text();
    EXPECT_FALSE(button->icon().isNull()) << button->text().toStdString();
    EXPECT_GE(button->height(), button->sizeHint().height()) << button->text().toStdString();
    EXPECT_TRUE(bar->rect().contains(button->geometry())) << button->text().toStdString();
  }
  EXPECT_EQ(labels, (QStringList{"Test signal source", "Module of the host tests"}));
}

}  // namespace
