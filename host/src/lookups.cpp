// What the host answers to the names that plug-ins look up (daqhost/names.h): its 54 variables
// and 67 services, and the C functions behind the services.
#include <cstring>

#include "daqhost/names.h"
#include "host.h"

namespace daqhost {
namespace {

// Turns the names that plug-ins look up into integers they cast back to a handle, a number, an
// address or a function pointer. Each lookup scans a table generated from the lists in
// daqhost/names.h and hands the matching enumerator to a switch that picks the answer; a refused
// or unlisted name answers 0. Address answers point into the host's HostVariables object, which
// must therefore stay in place while plug-ins hold them. The service functions are plain C
// functions that carry no object, so each call finds its host through Host::current().
template <typename Value>
intptr_t addressOf(Value& value) {
  return reinterpret_cast<intptr_t>(&value);
}
// Answers the pointer itself, where addressOf answers the place in which a value is stored. The
// cast accepts pointers but not a uint32_t or a char, which is why the number fields below go
// through intptr_t(...) instead.
template <typename Handle>
intptr_t valueOf(Handle handle) {
  return reinterpret_cast<intptr_t>(handle);
}

// What a variable lookup answers: the value, or for an "&" name the address of the variable.
intptr_t answer(DaqHostVariable variable, HostVariables& v) {
  switch (variable) {
    case DAQHOST_VARIABLE_hInstVeru:
      return valueOf(v.instance);
    case DAQHOST_VARIABLE_MainMenu:
      return valueOf(v.mainMenu);
    case DAQHOST_VARIABLE_GlobalModuleClass:
      // The only answer not taken from v: the address of the class container to which
      // Host::classes() returns a reference.
      return valueOf(&Host::current()->classes());
    case DAQHOST_VARIABLE_icons:
      // An array's address is also that of its first element, so a plug-in can index the 16 icons
      // directly.
      return addressOf(v.icons);
    case DAQHOST_VARIABLE_hwndDesk:
      // The address of the handle, not the handle: a plug-in that asked before the worksheet
      // window existed still reads the right window later.
      return addressOf(v.desk);
    case DAQHOST_VARIABLE_wNumberOfModules:
      return addressOf(v.numberOfModules);
    case DAQHOST_VARIABLE_uiHighModuleNumber:
      return addressOf(v.highModuleNumber);
    case DAQHOST_VARIABLE_CurrentModulePtr:
      return addressOf(v.currentModule);
    // From here on the answers are copies made at the time of the lookup; a later change to the
    // field doesn't reach a plug-in that kept the number.
    case DAQHOST_VARIABLE_uiVersionsTyp:
      return intptr_t(v.versionType);
    case DAQHOST_VARIABLE_uiDistributorTyp:
      return intptr_t(v.distributorType);
    case DAQHOST_VARIABLE_bDateDayLeadingZero:
      return intptr_t(v.dateDayLeadingZero);
    case DAQHOST_VARIABLE_bDateMonthLeadingZero:
      return intptr_t(v.dateMonthLeadingZero);
    case DAQHOST_VARIABLE_bDateYearLong:
      return intptr_t(v.dateYearLong);
    case DAQHOST_VARIABLE_wDateFormat:
      return intptr_t(v.dateFormat);
    case DAQHOST_VARIABLE_bTime24h:
      return intptr_t(v.time24h);
    case DAQHOST_VARIABLE_bTimeLeadingZero:
      return intptr_t(v.timeLeadingZero);
    case DAQHOST_VARIABLE_TimeTrenn:
      // The character code travels in the integer: ':' answers 58, and '.' for the decimal
      // separator answers 46.
      return intptr_t(v.timeSeparator);
    case DAQHOST_VARIABLE_DezTrenn:
      return intptr_t(v.decimalSeparator);
    case DAQHOST_VARIABLE_bDecLeadingZero:
      return intptr_t(v.decimalLeadingZero);
    case DAQHOST_VARIABLE_DateTrenn:
      return intptr_t(v.dateSeparator);
    case DAQHOST_VARIABLE_bPauseIsDisabled:
      return addressOf(v.pauseIsDisabled);
    case DAQHOST_VARIABLE_LAYER_OutputParam:
      return addressOf(v.layerOutputParam);
    case DAQHOST_VARIABLE_StreamOptionen:
      return addressOf(v.streamOptions);
    case DAQHOST_VARIABLE_TempStreamOptionen:
      return addressOf(v.tempStreamOptions);
    case DAQHOST_VARIABLE_CJ_Refs:
      return addressOf(v.coldJunctionRefs);
    case DAQHOST_VARIABLE_CJ_Temp:
      return addressOf(v.coldJunctionTemperature);
    case DAQHOST_VARIABLE_hBitChannel:
      return addressOf(v.channelBitmaps);
    case DAQHOST_VARIABLE_hBitLessMore:
      return addressOf(v.lessMoreBitmaps);
    case DAQHOST_VARIABLE_hDkGrayPen:
      // The answer is the address of a HostPen record with a colour and a width, not a GDI pen
      // handle.
      return addressOf(v.darkGrayPen);
    case DAQHOST_VARIABLE_hPipePenRed:
      return addressOf(v.pipePenRed);
    case DAQHOST_VARIABLE_hPipePenGreen:
      return addressOf(v.pipePenGreen);
    case DAQHOST_VARIABLE_hLightRedBrush:
      // A handle by value: while the brush is null the answer is 0, the same as for an unknown
      // name.
      return valueOf(v.lightRedBrush);
    case DAQHOST_VARIABLE_hGreenBrush:
      return valueOf(v.greenBrush);
    case DAQHOST_VARIABLE_InitialStartupDir:
      return addressOf(v.initialStartupDir);
    case DAQHOST_VARIABLE_NameOfFlowChart:
      // The address of the text buffer, so a plug-in that keeps it sees the new text when the
      // document changes.
      return addressOf(v.nameOfFlowChart);
    case DAQHOST_VARIABLE_FullNameOfFlowChart:
      return addressOf(v.fullNameOfFlowChart);
    case DAQHOST_VARIABLE_DefStreamingDir:
      return addressOf(v.defStreamingDir);
    case DAQHOST_VARIABLE_DefFlowchartDir:
      return addressOf(v.defFlowchartDir);
    case DAQHOST_VARIABLE_DefDataDir:
      return addressOf(v.defDataDir);
    case DAQHOST_VARIABLE_DefDeviceDir:
      return addressOf(v.defDeviceDir);
    case DAQHOST_VARIABLE_DefUtilityDir:
      return addressOf(v.defUtilityDir);
    case DAQHOST_VARIABLE_GlobalFlowChartInfo_Author:
      return addressOf(v.flowChartInfo.author);
    case DAQHOST_VARIABLE_GlobalFlowChartInfo_Company:
      return addressOf(v.flowChartInfo.company);
    case DAQHOST_VARIABLE_GlobalFlowChartInfo_Department:
      return addressOf(v.flowChartInfo.department);
    case DAQHOST_VARIABLE_GlobalFlowChartInfo_Title:
      return addressOf(v.flowChartInfo.title);
    case DAQHOST_VARIABLE_GlobalFlowChartInfo_Info:
      return addressOf(v.flowChartInfo.info);
    case DAQHOST_VARIABLE_DapSetup:
      return addressOf(v.dapSetup);
    case DAQHOST_VARIABLE_ExperimentStartTime:
      return addressOf(v.experimentStartTime);
    case DAQHOST_VARIABLE_StartingTimeTicks:
      return addressOf(v.startingTimeTicks);
    case DAQHOST_VARIABLE_SysInfo:
      return addressOf(v.sysInfo);
    case DAQHOST_VARIABLE_SysOpt:
      return addressOf(v.sysOpt);
    case DAQHOST_VARIABLE_DdeInstance:
      return addressOf(v.ddeInstance);
    case DAQHOST_VARIABLE_ToolTip:
      return addressOf(v.toolTip);
    case DAQHOST_VARIABLE_nWindowOrder:
      return addressOf(v.windowOrder);
    // The switch has no default, so a compiler that checks enum switches can report a variable
    // that was added to the list but not here. COUNT stands for no variable and ends in the 0
    // below.
    case DAQHOST_VARIABLE_COUNT:
      break;
  }
  return 0;
}

struct VariableName {
  const char* name;
  DaqHostVariable variable;
};

// The list expands this once for each variable, so the table follows names.h without further work.
// The text is separate from the id because an identifier can't hold "&" or ".":
// GlobalFlowChartInfo_Author stands for "GlobalFlowChartInfo.Author". The third argument plays no
// part here.
#define DAQHOST_VARIABLE_ENTRY(id, name, optional) {name, DAQHOST_VARIABLE_##id},
constexpr VariableName kVariableNames[] = {DAQHOST_VARIABLE_LIST(DAQHOST_VARIABLE_ENTRY)};
#undef DAQHOST_VARIABLE_ENTRY

// The services, C functions that throw nothing. Each one asks the host whether a test made it
// fail.
#define DAQHOST_FAILS(name) (Host::current()->serviceFails(name))

// A service that a test made fail answers 0 without reaching the host, so nothing is registered or
// changed. With noexcept, an exception that escaped the host would end the program rather than
// unwind through a plug-in's C frames.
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
intptr_t performDefaultAction(HostModule* module, uint32_t message, intptr_t p1,
                              intptr_t p2) noexcept {
  return DAQHOST_FAILS("PerformDefaultAction")
             ? 0
             : Host::current()->performDefaultAction(module, message, p1, p2);
}
// To the plug-in a test failure looks like running out of memory: it gets null and no block is
// allocated.
void* memAlloc(uint32_t size) noexcept {
  return DAQHOST_FAILS("MemAlloc") ? nullptr : Host::current()->memAlloc(size);
}
// With no result to report, a test failure here means that the call is dropped and the block stays
// allocated.
void doMemFree(void* block) noexcept {
  if (!DAQHOST_FAILS("DoMemFree")) Host::current()->memFree(block);
}
void changeModuleSize(HostModule* module, int32_t zero, int32_t channels) noexcept {
  if (!DAQHOST_FAILS("ChangeModuleSize")) Host::current()->changeModuleSize(module, zero, channels);
}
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

// Takes any of the differing function types and drops the signature. The compiler can no longer
// check it, so each service function must keep exactly the parameters and result that plug-ins
// cast the pointer back to.
void* fn(auto function) {
  return reinterpret_cast<void*>(function);
}

// The function behind a service: its own for those this host provides, else notProvided.
void* serviceFunction(DaqHostService service) {
  switch (service) {
    case DAQHOST_SERVICE_MemAlloc:
      return fn(&memAlloc);
    case DAQHOST_SERVICE_DoMemFree:
      return fn(&doMemFree);
    case DAQHOST_SERVICE_DefineDllModule:
      return fn(&defineDllModule);
    case DAQHOST_SERVICE_DefineDllVariable:
      return fn(&defineDllVariable);
    case DAQHOST_SERVICE_RegisterModuleClass:
      return fn(&registerModuleClass);
    case DAQHOST_SERVICE_PerformDefaultAction:
      return fn(&performDefaultAction);
    case DAQHOST_SERVICE_ChangeModuleSize:
      return fn(&changeModuleSize);
    case DAQHOST_SERVICE_CreateStackedFontIndirect:
      return fn(&createStackedFontIndirect);
    case DAQHOST_SERVICE_DeleteStackedObject:
      return fn(&deleteStackedObject);
    default:
      // A listed service that the host lacks still gets a function to call, so a lookup that
      // answers 0 means that the name is refused or unlisted.
      return fn(&notProvided);
  }
}

struct ServiceName {
  const char* name;
  DaqHostService service;
};

#define DAQHOST_SERVICE_ENTRY(id, name) {name, DAQHOST_SERVICE_##id},
constexpr ServiceName kServiceNames[] = {DAQHOST_SERVICE_LIST(DAQHOST_SERVICE_ENTRY)};
#undef DAQHOST_SERVICE_ENTRY

}  // namespace

// Names must match exactly, including case and a leading "&". The null test comes first because
// the comparison needs a real string. Refused names stop here, before the table is searched.
intptr_t Host::lookUpVariable(const char* name) {
  if (!name || refusedNames_.count(name)) return 0;
  for (const VariableName& entry : kVariableNames)
    if (std::strcmp(entry.name, name) == 0) return answer(entry.variable, variables_);
  return 0;
}

// Refusing and failing differ: a refused name answers 0 here, while a service set to fail still
// answers its function, which then gives 0 or does nothing at each call.
intptr_t Host::lookUpService(const char* name) {
  if (!name || refusedNames_.count(name)) return 0;
  for (const ServiceName& entry : kServiceNames)
    if (std::strcmp(entry.name, name) == 0)
      return reinterpret_cast<intptr_t>(serviceFunction(entry.service));
  return 0;
}

}  // namespace daqhost
