// The data-acquisition host: its variables and services for plug-ins, the module classes they
// register, the modules on the worksheet, experiments, documents and loaded plug-ins. One Host
// exists per process (the services are plain C functions without a context).
#pragma once

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "daqhost/extension.h"
#include "host_variables.h"
#include "winui/winui.h"

namespace daqhost {

// A module class that a plug-in (or the host itself) registered. The record is kept as given;
// its texts live in the plug-in.
struct ModuleClass {
  ModuleClassRecord record{};
  std::string name;  // copied from the record
  uint16_t typeCode = 0;
};

struct Module {
  HostModule record{};        // what plug-ins see
  std::vector<uint8_t> data;  // the data record that record.dataRecord points to
  ModuleClass* moduleClass = nullptr;
  QPoint position;  // top left on the worksheet
};

// The largest worksheet coordinate of a module's top left corner (the least is 0): module windows
// stay well within the 16-bit coordinates that window messages carry.
inline constexpr int kMostModuleCoordinate = 30000;

// A plug-in variable registered with DefineDllVariable.
struct RegisteredVariable {
  std::string name;
  void* storage;
  uint32_t size;
};

struct Plugin {
  QString path;
  void* library = nullptr;
  DaqFinishProc finish = nullptr;
  bool bound = false;
};

// Everything that a person and the tests can do with the host; the window layer is only touched
// through the host window, which the main window gives.
class Host {
 public:
  Host();
  ~Host();
  static Host* current();

  // The window that answers the lookup messages; plug-ins get it in SetupVeruDLL.
  void setWindow(HWND window) { window_ = window; }
  HWND window() const { return window_; }
  HostVariables& variables() { return variables_; }

  // Lookups (messages 30000 and 30001). 0 for unknown or refused names.
  intptr_t lookUpVariable(const char* name);
  intptr_t lookUpService(const char* name);
  // Test switches: a refused name is unknown to both lookups and to DefineDllVariable; a failing
  // service does nothing and answers 0.
  void refuseName(const std::string& name) { refusedNames_.insert(name); }
  void failService(const std::string& name) { failingServices_.insert(name); }
  // Notes a call of a service that does its work (serviceCalls lists them by name, in order) and
  // answers whether a test made it fail.
  bool serviceFails(const char* name) {
    serviceCalls_.push_back(name);
    return failingServices_.count(name) > 0;
  }
  const std::vector<std::string>& serviceCalls() const { return serviceCalls_; }

  // Plug-ins. Answers an empty text when the plug-in is bound, otherwise the reason.
  QString loadPlugin(const QString& path);
  const std::vector<std::unique_ptr<Plugin>>& plugins() const { return plugins_; }

  // Services.
  int32_t defineDllModule();
  int32_t defineDllVariable(const char* name, void* storage, uint32_t size);
  int32_t registerModuleClass(const ModuleClassRecord* record);
  intptr_t performDefaultAction(HostModule* module, uint32_t message, intptr_t p1, intptr_t p2);
  void* memAlloc(uint32_t size);
  void memFree(void* block);
  void changeModuleSize(HostModule* module, int32_t zero, int32_t channels);
  HFONT createStackedFont(const LOGFONT* logFont);
  void deleteStackedObject(HGDIOBJ object);

  // What plug-ins hold of the host: the variables they registered (in order), and the memory
  // blocks and stacked objects they have not given back.
  const std::vector<RegisteredVariable>& registeredVariables() const { return registered_; }
  size_t blocksInUse() const { return blocks_.size(); }
  const std::set<HGDIOBJ>& stackedObjects() const { return stackedObjects_; }

  // Module classes.
  const std::vector<std::unique_ptr<ModuleClass>>& classes() const { return classes_; }
  ModuleClass* classByName(const std::string& name) const;
  // The offered class whose record names the menu command.
  ModuleClass* classByCommand(int command) const;
  // Whether the class's check procedure (if any) lets the host offer it.
  bool classOffered(const ModuleClass* moduleClass) const;

  // Modules. Insertion makes the new module current and sends it 101; a module that the user
  // makes current (selectModule) gets 1.
  Module* insertModule(ModuleClass* moduleClass, QPoint position);
  // Adds a module with a zeroed data record and sends it nothing, as reading a document does
  // before it sends 102.
  Module* addModule(ModuleClass* moduleClass, QPoint position);
  void deleteModule(Module* module);
  void selectModule(Module* module);
  Module* currentModule() const;
  Module* moduleOf(const HostModule* record) const;
  const std::vector<std::unique_ptr<Module>>& modules() const { return modules_; }
  intptr_t sendModuleMessage(Module* module, uint32_t message, intptr_t p1 = 0, intptr_t p2 = 0);
  // Connects source to input of target and asks target (201); a refused connection is removed.
  bool connectInput(Module* target, int input, Module* source);
  // The host's own test signal source class (type code 10).
  ModuleClass* signalSourceClass() const { return signalSource_; }

  // Experiments.
  void startExperiment();
  void stopExperiment();
  bool experimentRunning() const { return variables_.bExperimentIsRunning != 0; }

  // Documents. Both answer an empty text on success, otherwise the reason; a failed open leaves
  // the worksheet as it was.
  QString saveDocument(const QString& path) const;
  QString openDocument(const QString& path);
  void clearModules();

  // Calls of PerformDefaultAction, for tests and the status line.
  struct DefaultAction {
    HostModule* module;
    uint32_t message;
    intptr_t p1;
    intptr_t p2;
  };
  const std::vector<DefaultAction>& defaultActions() const { return defaultActions_; }

  // Called when modules change, so that the window can redraw (the main window sets it).
  std::function<void()> onModulesChanged;

 private:
  void publishVariable(const char* name);
  void publishAll();
  void finishPlugins();

  HWND window_ = nullptr;
  HostVariables variables_;
  std::set<std::string> refusedNames_;
  std::set<std::string> failingServices_;
  std::vector<std::string> serviceCalls_;
  std::vector<RegisteredVariable> registered_;
  std::vector<std::unique_ptr<ModuleClass>> classes_;
  std::vector<std::unique_ptr<Module>> modules_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  std::set<void*> blocks_;
  std::set<HGDIOBJ> stackedObjects_;
  std::vector<DefaultAction> defaultActions_;
  ModuleClass* signalSource_ = nullptr;
};

}  // namespace daqhost
