// The names that plug-ins look up: the host's 54 variables and 67 services, and the C functions
// behind the services.
#include <cstring>
#include <functional>

#include "host.h"

namespace daqhost {
namespace {

// Answers the lookups of plug-ins with an intptr_t per name. A variable name leads to a small
// function that reads HostVariables during the lookup and gives either a value or the address of a
// field. A service name leads to a function pointer that the plug-in calls later. Both tables are
// built on first use and then stay fixed, and Host's two lookup methods search them by exact text.
// The working services get no host argument, so they reach the host through Host::current() on
// each call.
template <typename Value>
intptr_t addressOf(Value& value) {
  return reinterpret_cast<intptr_t>(&value);
}
// For handles and pointers that are themselves the answer. The plug-in gets the handle as it
// stands during the lookup, so a later change in HostVariables does not reach it. An address from
// addressOf keeps showing the current content of the field.
template <typename Handle>
intptr_t valueOf(Handle handle) {
  return reinterpret_cast<intptr_t>(handle);
}

// Pairs a name with the code that answers it. The table holds functions rather than ready answers
// because it is shared and static, while the variables belong to a particular Host and may change
// between two lookups.
struct VariableName {
  const char* name;
  std::function<intptr_t(HostVariables&)> answer;
};

// The leading "&" is part of the name and no reliable sign of what comes back: "&hwndDesk" and
// "hBitChannel" both give addresses, "hGreenBrush" gives the handle itself. A plug-in has to know
// the kind for each name, so changing an entry from valueOf to addressOf breaks its callers.
const std::vector<VariableName>& variableNames() {
  using V = HostVariables;
  // Built once, at the first call. The order of the entries is also the numbering that
  // variableName(index) uses. Entries cast with intptr_t(...) hand out a copy of a setting, so a
  // setting of 0 gives the same answer as an unknown name.
  static const std::vector<VariableName> names = {
      {"hInstVeru", [](V& v) { return valueOf(v.instance); }},
      {"MainMenu", [](V& v) { return valueOf(v.mainMenu); }},
      {"GlobalModuleClass", [](V&) { return valueOf(&Host::current()->classes()); }},
      {"icons", [](V& v) { return addressOf(v.icons); }},
      {"&hwndDesk", [](V& v) { return addressOf(v.desk); }},
      {"&wNumberOfModules", [](V& v) { return addressOf(v.numberOfModules); }},
      {"&uiHighModuleNumber", [](V& v) { return addressOf(v.highModuleNumber); }},
      {"&CurrentModulePtr", [](V& v) { return addressOf(v.currentModule); }},
      {"uiVersionsTyp", [](V& v) { return intptr_t(v.versionType); }},
      {"uiDistributorTyp", [](V& v) { return intptr_t(v.distributorType); }},
      {"bDateDayLeadingZero", [](V& v) { return intptr_t(v.dateDayLeadingZero); }},
      {"bDateMonthLeadingZero", [](V& v) { return intptr_t(v.dateMonthLeadingZero); }},
      {"bDateYearLong", [](V& v) { return intptr_t(v.dateYearLong); }},
      {"wDateFormat", [](V& v) { return intptr_t(v.dateFormat); }},
      {"bTime24h", [](V& v) { return intptr_t(v.time24h); }},
      {"bTimeLeadingZero", [](V& v) { return intptr_t(v.timeLeadingZero); }},
      {"TimeTrenn", [](V& v) { return intptr_t(v.timeSeparator); }},
      {"DezTrenn", [](V& v) { return intptr_t(v.decimalSeparator); }},
      {"bDecLeadingZero", [](V& v) { return intptr_t(v.decimalLeadingZero); }},
      {"DateTrenn", [](V& v) { return intptr_t(v.dateSeparator); }},
      {"&bPauseIsDisabled", [](V& v) { return addressOf(v.pauseIsDisabled); }},
      {"&LAYER_OutputParam", [](V& v) { return addressOf(v.layerOutputParam); }},
      {"&StreamOptionen", [](V& v) { return addressOf(v.streamOptions); }},
      {"&TempStreamOptionen", [](V& v) { return addressOf(v.tempStreamOptions); }},
      {"&CJ_Refs", [](V& v) { return addressOf(v.coldJunctionRefs); }},
      {"&CJ_Temp", [](V& v) { return addressOf(v.coldJunctionTemperature); }},
      {"hBitChannel", [](V& v) { return addressOf(v.channelBitmaps); }},
      {"hBitLessMore", [](V& v) { return addressOf(v.lessMoreBitmaps); }},
      {"hDkGrayPen", [](V& v) { return addressOf(v.darkGrayPen); }},
      {"hPipePenRed", [](V& v) { return addressOf(v.pipePenRed); }},
      {"hPipePenGreen", [](V& v) { return addressOf(v.pipePenGreen); }},
      {"hLightRedBrush", [](V& v) { return valueOf(v.lightRedBrush); }},
      {"hGreenBrush", [](V& v) { return valueOf(v.greenBrush); }},
      {"InitialStartupDir", [](V& v) { return addressOf(v.initialStartupDir); }},
      {"NameOfFlowChart", [](V& v) { return addressOf(v.nameOfFlowChart); }},
      {"FullNameOfFlowChart", [](V& v) { return addressOf(v.fullNameOfFlowChart); }},
      {"DefStreamingDir", [](V& v) { return addressOf(v.defStreamingDir); }},
      {"DefFlowchartDir", [](V& v) { return addressOf(v.defFlowchartDir); }},
      {"DefDataDir", [](V& v) { return addressOf(v.defDataDir); }},
      {"DefDeviceDir", [](V& v) { return addressOf(v.defDeviceDir); }},
      {"DefUtilityDir", [](V& v) { return addressOf(v.defUtilityDir); }},
      {"GlobalFlowChartInfo.Author", [](V& v) { return addressOf(v.flowChartInfo.author); }},
      {"GlobalFlowChartInfo.Company", [](V& v) { return addressOf(v.flowChartInfo.company); }},
      {"GlobalFlowChartInfo.Department",
       [](V& v) { return addressOf(v.flowChartInfo.department); }},
      {"GlobalFlowChartInfo.Title", [](V& v) { return addressOf(v.flowChartInfo.title); }},
      {"GlobalFlowChartInfo.Info", [](V& v) { return addressOf(v.flowChartInfo.info); }},
      {"DapSetup", [](V& v) { return addressOf(v.dapSetup); }},
      {"&ExperimentStartTime", [](V& v) { return addressOf(v.experimentStartTime); }},
      {"&StartingTimeTicks", [](V& v) { return addressOf(v.startingTimeTicks); }},
      {"&SysInfo", [](V& v) { return addressOf(v.sysInfo); }},
      {"&SysOpt", [](V& v) { return addressOf(v.sysOpt); }},
      {"&DdeInstance", [](V& v) { return addressOf(v.ddeInstance); }},
      {"&ToolTip", [](V& v) { return addressOf(v.toolTip); }},
      {"&nWindowOrder", [](V& v) { return addressOf(v.windowOrder); }},
  };
  return names;
}

// The services, C functions that throw nothing. Each one asks the host whether a test made it
// fail.
#define DAQHOST_FAILS(name) (Host::current()->serviceFails(name))

// Asks serviceFails first, so a service that a test made fail answers 0 and leaves the host's
// state untouched. The text given to DAQHOST_FAILS must equal the name in serviceNames(), or the
// test switch would not act on the service that was looked up. An exception that escaped from the
// host would end the program here because of noexcept.
int32_t defineDllModule() noexcept {
  return DAQHOST_FAILS("DefineDllModule") ? 0 : Host::current()->defineDllModule();
}
int32_t defineDllVariable(const char* name, void* storage, uint32_t size) noexcept {
  return DAQHOST_FAILS("DefineDllVariable")
             ? 0
             : Host::current()->defineDllVariable(name, storage, size);
}
int32_t registerModuleClass(const ModuleClassRecord* record) noexcept {
  return DAQHOST_FAILS("RegisterModuleClass") ? 0 : Host::current()->registerModuleClass(record);
}
// The 0 of a forced failure cannot be told from a 0 that the host's own default action returns, so
// a caller sees no difference between the two.
intptr_t performDefaultAction(HostModule* module, uint32_t message, intptr_t p1,
                              intptr_t p2) noexcept {
  return DAQHOST_FAILS("PerformDefaultAction")
             ? 0
             : Host::current()->performDefaultAction(module, message, p1, p2);
}
// A forced failure looks like exhausted memory to the plug-in: it gets nullptr and nothing has
// been allocated.
void* memAlloc(uint32_t size) noexcept {
  return DAQHOST_FAILS("MemAlloc") ? nullptr : Host::current()->memAlloc(size);
}
// Has no result to report a failure with. When a test makes it fail, the block is simply not freed
// and stays allocated.
void doMemFree(void* block) noexcept {
  if (!DAQHOST_FAILS("DoMemFree")) Host::current()->memFree(block);
}
void changeModuleSize(HostModule* module, int32_t zero, int32_t channels) noexcept {
  if (!DAQHOST_FAILS("ChangeModuleSize")) Host::current()->changeModuleSize(module, zero, channels);
}
// Fonts made here are given back through deleteStackedObject, which can be made to fail separately
// under its own name.
HFONT createStackedFontIndirect(const LOGFONT* logFont) noexcept {
  return DAQHOST_FAILS("CreateStackedFontIndirect") ? nullptr
                                                    : Host::current()->createStackedFont(logFont);
}
void deleteStackedObject(HGDIOBJ object) noexcept {
  if (!DAQHOST_FAILS("DeleteStackedObject")) Host::current()->deleteStackedObject(object);
}

#undef DAQHOST_FAILS

// Every service this host does not provide: does nothing and answers 0, whatever it is called
// with.
intptr_t notProvided() noexcept {
  return 0;
}

// The function is kept as an untyped pointer because the services have different signatures. The
// plug-in must cast it back to the right one before calling, and nothing here checks that.
struct ServiceName {
  const char* name;
  void* function;
};

// The auto parameter takes a pointer to any of the services. Turning a function pointer into void*
// is only conditionally supported by C++, but POSIX platforms, where dlsym relies on it, allow it.
void* fn(auto function) {
  return reinterpret_cast<void*>(function);
}

// Joins two lists: one with the names that can be looked up and one with the functions that do
// real work. Of the 67 names 9 have a working function; the other 58 get notProvided, so a plug-in
// still finds a callable, non-null pointer for them.
const std::vector<ServiceName>& serviceNames() {
  static const std::vector<ServiceName> names = [] {
    std::vector<ServiceName> made;
    // This list decides which names exist and in which order serviceName(index) gives them. The
    // array is local, but the string literals last for the whole run, so the pointers copied from
    // it stay valid.
    const char* const all[] = {"MemAlloc",
                               "MemReAlloc",
                               "DoMemFree",
                               "DefineDllModule",
                               "DefineDllVariable",
                               "RegisterModuleClass",
                               "PerformDefaultAction",
                               "ReleaseOutputBlock",
                               "GetCurrentOutputBlock",
                               "GetInputFifo",
                               "GetInputBlock",
                               "ReleaseInputBlock",
                               "ChangeModuleSize",
                               "SendModuleMessage",
                               "MODUL_InitAll",
                               "MODUL_DestroyAll",
                               "InitMatrixNew",
                               "ShowWarning",
                               "EnableAllWindows",
                               "ShowInternalError",
                               "StopExperiment",
                               "PauseExperiment",
                               "CurrentExperimentTime",
                               "BBox_FullEnter",
                               "BBox_FullLeave",
                               "BBox_LightEnter",
                               "BBox_LightLeave",
                               "CreateSatellite",
                               "UpdateSatellite",
                               "RemoveUselessSatellites",
                               "SetupModuleBarBitmaps",
                               "CreateStackedPen",
                               "CreateStackedPenIndirect",
                               "CreateStackedFontIndirect",
                               "CreateStackedSolidBrush",
                               "CreateStackedBrushIndirect",
                               "DeleteStackedObject",
                               "do_fft",
                               "EditText",
                               "LoadInterpolationTable",
                               "LoadTableFromFile",
                               "InitPrinter",
                               "PrintHeader",
                               "ExitPrinter",
                               "PrintFooter",
                               "NextPage",
                               "CheckedCreateFile",
                               "CheckedOpenFile",
                               "CreateAndShowToolTipWindow",
                               "SendPanelMessage",
                               "GlStr_RegisterByText",
                               "GlStr_UnregisterByText",
                               "ExpandString",
                               "ExpandVarNumber",
                               "GlStr_RegisterByNumber",
                               "GlStr_UnregisterByNumber",
                               "GlStr_Set",
                               "GlStr_Get",
                               "GlStr_PrefixGet",
                               "GlVar_RegisterByNumber",
                               "GlVar_UnregisterByNumber",
                               "GlVar_Set",
                               "GlVar_Get",
                               "GlVar_PrefixGet",
                               "GlVar_VarStringGet",
                               "DsbHasChanged",
                               "RegisterMenuEntry"};
    // An entry takes effect only if the same spelling is also in the list above. To provide a
    // further service, add its function here and leave its name there.
    const std::vector<ServiceName> working = {
        {"MemAlloc", fn(&memAlloc)},
        {"DoMemFree", fn(&doMemFree)},
        {"DefineDllModule", fn(&defineDllModule)},
        {"DefineDllVariable", fn(&defineDllVariable)},
        {"RegisterModuleClass", fn(&registerModuleClass)},
        {"PerformDefaultAction", fn(&performDefaultAction)},
        {"ChangeModuleSize", fn(&changeModuleSize)},
        {"CreateStackedFontIndirect", fn(&createStackedFontIndirect)},
        {"DeleteStackedObject", fn(&deleteStackedObject)}};
    for (const char* name : all) {
      // Starts with the fallback and replaces it on a match. "MemAlloc" ends with memAlloc, while
      // "MemReAlloc" matches no working entry and keeps notProvided.
      void* function = fn(&notProvided);
      for (const ServiceName& w : working)
        if (std::strcmp(w.name, name) == 0) function = w.function;
      made.push_back({name, function});
    }
    return made;
  }();
  return names;
}

}  // namespace

size_t variableNameCount() {
  return variableNames().size();
}
size_t serviceNameCount() {
  return serviceNames().size();
}
// The index runs from 0 to variableNameCount() - 1; at() throws std::out_of_range beyond that.
const char* variableName(size_t index) {
  return variableNames().at(index).name;
}
const char* serviceName(size_t index) {
  return serviceNames().at(index).name;
}

intptr_t Host::lookUpVariable(const char* name) {
  // The set of refused names is shared with lookUpService and is asked on every lookup, so a
  // refusal must be in place before a plug-in looks the name up. The null test comes first because
  // the set lookup and strcmp need a real string.
  if (!name || refusedNames_.count(name)) return 0;
  // Compares the full text with regard to case, so "icons" is found and "&icons" is not. The
  // answer is worked out from this host's variables_, and an address in it is valid only as long
  // as this Host lives.
  for (const VariableName& entry : variableNames())
    if (std::strcmp(entry.name, name) == 0) return entry.answer(variables_);
  return 0;
}

// Gives the pointer even for a service that a test made fail. Refusing a name hides the service
// from the plug-in, whereas failing it lets the plug-in find it and get the failure when it calls.
intptr_t Host::lookUpService(const char* name) {
  if (!name || refusedNames_.count(name)) return 0;
  for (const ServiceName& entry : serviceNames())
    if (std::strcmp(entry.name, name) == 0) return reinterpret_cast<intptr_t>(entry.function);
  return 0;
}

}  // namespace daqhost
