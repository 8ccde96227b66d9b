// A host with its main window, and the tests' own plug-in.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "host.h"
#include "main_window.h"
#include "test_plugin.h"

namespace host_test {

inline TestPluginRecord& pluginRecord() {
  void* library = dlopen(TEST_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(library, nullptr) << "the plug-in is not loaded";
  auto state = reinterpret_cast<TestPluginStateProc>(dlsym(library, "TestPluginState"));
  dlclose(library);  // only the reference that RTLD_NOLOAD took
  return *state();
}

inline void processEvents() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class HostTest : public testing::Test {
 protected:
  void SetUp() override { window = std::make_unique<daqhost::MainWindow>(host); }
  void TearDown() override {
    window.reset();
    processEvents();
  }
  // Loads the tests' plug-in and forgets what earlier tests made it record.
  QString loadPlugin() {
    QString error = host.loadPlugin(TEST_PLUGIN_PATH);
    TestPluginRecord& record = pluginRecord();
    record.messageCount = 0;
    record.dialogs = 0;
    return error;
  }
  daqhost::ModuleClass* testClass() { return host.classByName("TESTMOD"); }

  daqhost::Host host;
  std::unique_ptr<daqhost::MainWindow> window;
};

}  // namespace host_test
