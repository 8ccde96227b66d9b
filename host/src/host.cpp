// The host's services, module classes, modules and experiments.
#include "host.h"

#include <QDateTime>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace daqhost {
namespace {

// Gives functions without a context, such as signalSourceMessage, their way to the host.
Host* currentHost = nullptr;

// Clearing the target first and copying at most size - 1 characters keeps the text terminated: a
// 13-byte field takes 12 characters. A null text gives an empty one; size must be at least 1.
void copyName(char* target, size_t size, const char* text) {
  std::memset(target, 0, size);
  if (text) std::strncpy(target, text, size - 1);
}

// The host's built-in module class: a test signal source that other modules can take as input.
intptr_t signalSourceMessage(HostModule* module, uint32_t message, intptr_t p1, intptr_t p2) {
  // These are answered with 1 directly and so do not show up in defaultActions().
  if (message == DAQHOST_MODULE_SELECTED || message == DAQHOST_MODULE_CREATED ||
      message == DAQHOST_MODULE_LOADED)
    return 1;
  return Host::current()->performDefaultAction(module, message, p1, p2);
}

}  // namespace

Host::Host() {
  currentHost = this;
  variables_.lightRedBrush = CreateSolidBrush(RGB(255, 160, 160));
  variables_.greenBrush = CreateSolidBrush(RGB(0, 160, 0));
  // The class record keeps pointers to these texts, so they are static and outlive the
  // constructor.
  static char sourceName[] = "SOURCE";
  static char sourceLongName[] = "Test signal source";
  ModuleClassRecord source{};
  source.dataRecordSize = 16;
  source.outputCount = 1;
  source.className = sourceName;
  source.shortName = sourceName;
  source.longName = sourceLongName;
  source.messageProc = signalSourceMessage;
  registerModuleClass(&source);
  // Registration appends, so the new class is the last one. Its code from the plug-in range is
  // then replaced by the host's own.
  signalSource_ = classes_.back().get();
  signalSource_->typeCode = DAQHOST_TYPE_SIGNAL_SOURCE;
}

// Plug-ins are finished first, while modules, memory blocks and currentHost still exist for them
// to use. clearModules also calls onModulesChanged, so whatever that callback refers to must still
// be alive here.
Host::~Host() {
  finishPlugins();
  clearModules();
  for (void* block : blocks_) std::free(block);
  for (HGDIOBJ object : stackedObjects_) DeleteObject(object);
  DeleteObject(variables_.lightRedBrush);
  DeleteObject(variables_.greenBrush);
  if (currentHost == this) currentHost = nullptr;
}

Host* Host::current() {
  return currentHost;
}

int32_t Host::defineDllModule() {
  return 1;
}

// Answers 1 and writes the current value at once, or answers 0 for an unknown or refused name or
// too little room: fGlobalMilliSecondsPerSample needs 8 bytes, so 4 are refused. The storage
// pointer is kept and written again at each publication, so it must stay valid.
int32_t Host::defineDllVariable(const char* name, void* storage, uint32_t size) {
  struct Known {
    const char* name;
    uint32_t size;
  };
  // A new variable needs an entry here, a line in publishVariable and its name in publishAll. The
  // size must cover the type of the host's value, because publishVariable copies that without
  // checking.
  static const Known known[] = {{"fGlobalMilliSecondsPerSample", 8},
                                {"uiGlobalBlockSize", 4},
                                {"bAnimation", 4},
                                {"bExperimentIsRunning", 4},
                                {"bExperimentIsPaused", 4},
                                {"dwExperimentStartTimeTicks", 4},
                                {"BBoxModul", 4}};
  if (!name || !storage || refusedNames_.count(name)) return 0;
  for (const Known& k : known) {
    if (std::strcmp(k.name, name) != 0) continue;
    if (size < k.size) return 0;  // the value would not fit
    registered_.push_back({name, storage, size});
    publishVariable(name);
    return 1;
  }
  return 0;
}

void Host::publishVariable(const char* name) {
  // The loop goes on after a match, since the same name may be registered several times with
  // different storage.
  for (RegisteredVariable& r : registered_) {
    if (r.name != name) continue;
    auto put = [&r](const auto& value) {
      // Storage may be larger than the value. With the rest zeroed, a 4-byte count in 8 bytes
      // still reads correctly as a little-endian integer.
      std::memset(r.storage, 0, r.size);
      std::memcpy(r.storage, &value, sizeof value);
    };
    const HostVariables& v = variables_;
    if (r.name == "fGlobalMilliSecondsPerSample") put(v.milliSecondsPerSample);
    if (r.name == "uiGlobalBlockSize") put(v.globalBlockSize);
    if (r.name == "bAnimation") put(v.animation);
    if (r.name == "bExperimentIsRunning") put(v.bExperimentIsRunning);
    if (r.name == "bExperimentIsPaused") put(v.experimentIsPaused);
    if (r.name == "dwExperimentStartTimeTicks") put(v.experimentStartTimeTicks);
    if (r.name == "BBoxModul") put(v.blackBoxModule);
  }
}

void Host::publishAll() {
  for (const char* name :
       {"fGlobalMilliSecondsPerSample", "uiGlobalBlockSize", "bAnimation", "bExperimentIsRunning",
        "bExperimentIsPaused", "dwExperimentStartTimeTicks", "BBoxModul"})
    publishVariable(name);
}

// Answers 0 for a missing name or message procedure, a data record outside 0 to 1 MiB, or a class
// name already taken. Documents find classes by that name, so it has to be unique.
int32_t Host::registerModuleClass(const ModuleClassRecord* record) {
  if (!record || !record->className || !record->messageProc || record->dataRecordSize < 0 ||
      record->dataRecordSize > (1 << 20) || classByName(record->className))
    return 0;
  auto added = std::make_unique<ModuleClass>();
  added->record = *record;
  added->name = record->className;
  // The code follows from the number of classes before this one is added. The host's own class is
  // first, so the first plug-in class gets the base plus 1.
  added->typeCode = static_cast<uint16_t>(DAQHOST_TYPE_PLUGIN_BASE + classes_.size());
  // A module has a fixed array of inputs, and connectInput accepts indexes up to this count, so a
  // larger one would reach past the array.
  if (added->record.inputCount > DAQHOST_MODULE_INPUTS)
    added->record.inputCount = DAQHOST_MODULE_INPUTS;
  if (added->record.inputCount < 0) added->record.inputCount = 0;
  classes_.push_back(std::move(added));
  if (onModulesChanged) onModulesChanged();
  return 1;
}

intptr_t Host::performDefaultAction(HostModule* module, uint32_t message, intptr_t p1,
                                    intptr_t p2) {
  defaultActions_.push_back({module, message, p1, p2});
  return message == DAQHOST_MODULE_SELECTED ? 1 : 0;
}

void* Host::memAlloc(uint32_t size) {
  // Blocks are zeroed, and a request for 0 bytes still gets a real block of one byte, so null
  // means only that memory ran out.
  void* block = std::calloc(1, size ? size : 1);
  if (block) blocks_.insert(block);
  return block;
}

void Host::memFree(void* block) {
  if (blocks_.erase(block)) std::free(block);  // blocks of others are left alone
}

// Only the count in the record changes; the module gets no message about it. Unknown modules and
// negative counts are ignored.
void Host::changeModuleSize(HostModule* record, int32_t, int32_t channels) {
  Module* module = moduleOf(record);
  if (!module || channels < 0) return;
  module->record.channelCount = channels;
  if (onModulesChanged) onModulesChanged();
}

HFONT Host::createStackedFont(const LOGFONT* logFont) {
  HFONT font = CreateFontIndirect(logFont);
  if (font) stackedObjects_.insert(font);
  return font;
}

void Host::deleteStackedObject(HGDIOBJ object) {
  if (stackedObjects_.erase(object)) DeleteObject(object);
}

ModuleClass* Host::classByName(const std::string& name) const {
  for (auto& c : classes_)
    if (c->name == name) return c.get();
  return nullptr;
}

ModuleClass* Host::classByCommand(int command) const {
  // Command 0 stands for no command and matches nothing. classOffered comes last because it may
  // call into the plug-in.
  for (auto& c : classes_)
    if (command != 0 && c->record.commandNumber == command && classOffered(c.get())) return c.get();
  return nullptr;
}

// The class must not be null. Modules are held by unique_ptr, so the returned pointer and the
// record's address stay the same while modules_ grows; inputs and currentModule depend on that.
Module* Host::addModule(ModuleClass* moduleClass, QPoint position) {
  auto added = std::make_unique<Module>();
  Module* module = added.get();
  module->moduleClass = moduleClass;
  module->position = position;
  module->data.assign(static_cast<size_t>(moduleClass->record.dataRecordSize), 0);
  // This points into the vector, so whoever replaces or resizes data must set it again.
  module->record.dataRecord = module->data.empty() ? nullptr : module->data.data();
  module->record.typeCode = moduleClass->typeCode;
  module->record.channelCount = moduleClass->record.outputCount;
  copyName(
      module->record.name, sizeof module->record.name,
      moduleClass->record.shortName ? moduleClass->record.shortName : moduleClass->name.c_str());
  copyName(module->record.description, sizeof module->record.description,
           moduleClass->record.longName);
  modules_.push_back(std::move(added));
  variables_.numberOfModules = static_cast<uint16_t>(modules_.size());
  // Deleting or clearing modules lowers numberOfModules but not this number.
  ++variables_.highModuleNumber;
  return module;
}

Module* Host::insertModule(ModuleClass* moduleClass, QPoint position) {
  if (!moduleClass) return nullptr;
  Module* module = addModule(moduleClass, position);
  variables_.currentModule = &module->record;  // current before it hears of itself: no message 1
  if (onModulesChanged) onModulesChanged();
  sendModuleMessage(module, DAQHOST_MODULE_CREATED);
  // The module may have been deleted while it handled the message, so it is looked up again and
  // the answer can be null.
  return moduleOf(&module->record);
}

void Host::deleteModule(Module* module) {
  if (!moduleOf(&module->record)) return;
  // The module hears of its deletion while its connections and window are still in place.
  sendModuleMessage(module, DAQHOST_MODULE_DELETING);
  // Other modules hold plain pointers to this record, so they are cleared before the module is
  // freed.
  for (auto& other : modules_)
    for (HostModule*& input : other->record.inputs)
      if (input == &module->record) input = nullptr;
  if (variables_.currentModule == &module->record) variables_.currentModule = nullptr;
  if (IsWindow(module->record.window)) DestroyWindow(module->record.window);
  modules_.erase(std::find_if(modules_.begin(), modules_.end(),
                              [module](auto& m) { return m.get() == module; }));
  variables_.numberOfModules = static_cast<uint16_t>(modules_.size());
  if (onModulesChanged) onModulesChanged();
}

// Unlike deleteModule, this sends no deleting message. Inputs need no clearing because all the
// modules go together.
void Host::clearModules() {
  variables_.currentModule = nullptr;
  for (auto& module : modules_)
    if (IsWindow(module->record.window)) DestroyWindow(module->record.window);
  modules_.clear();
  variables_.numberOfModules = 0;
  if (onModulesChanged) onModulesChanged();
}

void Host::selectModule(Module* module) {
  // The earlier selection is kept so that choosing the current module again sends no message. A
  // null or unknown module clears the selection.
  HostModule* previous = variables_.currentModule;
  variables_.currentModule = module && moduleOf(&module->record) ? &module->record : nullptr;
  if (onModulesChanged) onModulesChanged();
  if (variables_.currentModule && variables_.currentModule != previous)
    sendModuleMessage(module, DAQHOST_MODULE_SELECTED);
}

bool Host::classOffered(const ModuleClass* moduleClass) const {
  DaqModuleClassCheckProc check = moduleClass->record.checkProc;
  if (!check) return true;
  // The check procedure is given the class's position in classes_, so the order of registration
  // matters to it.
  for (size_t i = 0; i < classes_.size(); ++i)
    if (classes_[i].get() == moduleClass) return check(static_cast<int32_t>(i)) != 0;
  return false;
}

Module* Host::currentModule() const {
  return moduleOf(variables_.currentModule);
}

// Only addresses are compared and the record is not read, so null or a pointer to a deleted module
// simply finds nothing.
Module* Host::moduleOf(const HostModule* record) const {
  for (auto& module : modules_)
    if (&module->record == record) return module.get();
  return nullptr;
}

intptr_t Host::sendModuleMessage(Module* module, uint32_t message, intptr_t p1, intptr_t p2) {
  if (!module || !moduleOf(&module->record)) return 0;
  return module->moduleClass->record.messageProc(&module->record, message, p1, p2);
}

bool Host::connectInput(Module* target, int input, Module* source) {
  if (!moduleOf(&target->record) || !moduleOf(&source->record) || target == source || input < 0 ||
      input >= target->moduleClass->record.inputCount)
    return false;
  // The connection is made before the question, so the target can look at the new source in its
  // own record. A refusal empties the input and does not bring back an earlier source.
  target->record.inputs[input] = &source->record;
  bool accepted = sendModuleMessage(target, DAQHOST_MODULE_CONNECT_INPUT, input, 0) != 0;
  // The target may have been deleted while answering, hence the second lookup.
  if (!accepted && moduleOf(&target->record)) target->record.inputs[input] = nullptr;
  if (onModulesChanged) onModulesChanged();
  return accepted;
}

void Host::startExperiment() {
  if (experimentRunning()) return;
  variables_.bExperimentIsRunning = 1;
  variables_.experimentStartTime =
      static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
  // Keeps the low 32 bits of the milliseconds, which wrap about every 49.7 days; unsigned
  // subtraction still gives the right time for shorter spans.
  variables_.experimentStartTimeTicks = static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch());
  // Published before the messages, so a plug-in's registered variables already show the running
  // experiment when its modules hear of the start.
  publishAll();
  std::vector<Module*> running;
  for (auto& module : modules_) running.push_back(module.get());
  for (Module* module : running) sendModuleMessage(module, DAQHOST_MODULE_EXPERIMENT_START);
  if (onModulesChanged) onModulesChanged();
}

void Host::stopExperiment() {
  if (!experimentRunning()) return;
  variables_.bExperimentIsRunning = 0;
  publishAll();
  // The pointers are copied because a handler may change modules_ during the loop;
  // sendModuleMessage skips modules that are no longer there.
  std::vector<Module*> running;
  for (auto& module : modules_) running.push_back(module.get());
  for (Module* module : running) sendModuleMessage(module, DAQHOST_MODULE_EXPERIMENT_STOP);
  if (onModulesChanged) onModulesChanged();
}

}  // namespace daqhost
