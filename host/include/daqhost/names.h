/* The names by which a plug-in looks up the host's variables and services
 * (DAQHOST_MSG_VARIABLE, DAQHOST_MSG_SERVICE in daqhost/extension.h), in the order a plug-in asks
 * for them when it binds. Each list is an X-macro: X(id, name, optional) for the variables (a
 * plug-in binds without an optional one when the host does not know it), X(id, name) for the
 * services; the enums below number them in that order. */
#ifndef DAQHOST_NAMES_H
#define DAQHOST_NAMES_H

/* The id is pasted into an enumerator, so it has to be a plain C identifier, while the string is
   the exact name the host is asked for. The two therefore differ where the name starts with & or
   holds a dot: GlobalFlowChartInfo_Author stands for "GlobalFlowChartInfo.Author". A name with &
   is answered with the variable's address, one without it with the value, so a plain variable that
   holds 0 gives the same answer as an unknown name. The seven entries marked 1 are those a plug-in
   can bind without. */
#define DAQHOST_VARIABLE_LIST(X)                                         \
  X(hInstVeru, "hInstVeru", 0)                                           \
  X(MainMenu, "MainMenu", 0)                                             \
  X(GlobalModuleClass, "GlobalModuleClass", 0)                           \
  X(icons, "icons", 0)                                                   \
  X(hwndDesk, "&hwndDesk", 0)                                            \
  X(wNumberOfModules, "&wNumberOfModules", 0)                            \
  X(uiHighModuleNumber, "&uiHighModuleNumber", 0)                        \
  X(CurrentModulePtr, "&CurrentModulePtr", 0)                            \
  X(uiVersionsTyp, "uiVersionsTyp", 0)                                   \
  X(uiDistributorTyp, "uiDistributorTyp", 0)                             \
  X(bDateDayLeadingZero, "bDateDayLeadingZero", 1)                       \
  X(bDateMonthLeadingZero, "bDateMonthLeadingZero", 1)                   \
  X(bDateYearLong, "bDateYearLong", 1)                                   \
  X(wDateFormat, "wDateFormat", 1)                                       \
  X(bTime24h, "bTime24h", 1)                                             \
  X(bTimeLeadingZero, "bTimeLeadingZero", 1)                             \
  X(TimeTrenn, "TimeTrenn", 0)                                           \
  X(DezTrenn, "DezTrenn", 0)                                             \
  X(bDecLeadingZero, "bDecLeadingZero", 1)                               \
  X(DateTrenn, "DateTrenn", 0)                                           \
  X(bPauseIsDisabled, "&bPauseIsDisabled", 0)                            \
  X(LAYER_OutputParam, "&LAYER_OutputParam", 0)                          \
  X(StreamOptionen, "&StreamOptionen", 0)                                \
  X(TempStreamOptionen, "&TempStreamOptionen", 0)                        \
  X(CJ_Refs, "&CJ_Refs", 0)                                              \
  X(CJ_Temp, "&CJ_Temp", 0)                                              \
  X(hBitChannel, "hBitChannel", 0)                                       \
  X(hBitLessMore, "hBitLessMore", 0)                                     \
  X(hDkGrayPen, "hDkGrayPen", 0)                                         \
  X(hPipePenRed, "hPipePenRed", 0)                                       \
  X(hPipePenGreen, "hPipePenGreen", 0)                                   \
  X(hLightRedBrush, "hLightRedBrush", 0)                                 \
  X(hGreenBrush, "hGreenBrush", 0)                                       \
  X(InitialStartupDir, "InitialStartupDir", 0)                           \
  X(NameOfFlowChart, "NameOfFlowChart", 0)                               \
  X(FullNameOfFlowChart, "FullNameOfFlowChart", 0)                       \
  X(DefStreamingDir, "DefStreamingDir", 0)                               \
  X(DefFlowchartDir, "DefFlowchartDir", 0)                               \
  X(DefDataDir, "DefDataDir", 0)                                         \
  X(DefDeviceDir, "DefDeviceDir", 0)                                     \
  X(DefUtilityDir, "DefUtilityDir", 0)                                   \
  X(GlobalFlowChartInfo_Author, "GlobalFlowChartInfo.Author", 0)         \
  X(GlobalFlowChartInfo_Company, "GlobalFlowChartInfo.Company", 0)       \
  X(GlobalFlowChartInfo_Department, "GlobalFlowChartInfo.Department", 0) \
  X(GlobalFlowChartInfo_Title, "GlobalFlowChartInfo.Title", 0)           \
  X(GlobalFlowChartInfo_Info, "GlobalFlowChartInfo.Info", 0)             \
  X(DapSetup, "DapSetup", 0)                                             \
  X(ExperimentStartTime, "&ExperimentStartTime", 0)                      \
  X(StartingTimeTicks, "&StartingTimeTicks", 0)                          \
  X(SysInfo, "&SysInfo", 0)                                              \
  X(SysOpt, "&SysOpt", 0)                                                \
  X(DdeInstance, "&DdeInstance", 0)                                      \
  X(ToolTip, "&ToolTip", 0)                                              \
  X(nWindowOrder, "&nWindowOrder", 0)

/* A service is answered with its function's address, so no entry needs an & and 0 can only mean an
   unknown name. Being known does not mean doing work: MemAlloc has a function type in
   daqhost/extension.h and returns a block, while MemReAlloc has none there and answers 0, so a
   caller must not count on a block from it. Each line but the last ends in a backslash; an entry
   added at the end needs one on the line before it, or the macro stops short. */
#define DAQHOST_SERVICE_LIST(X)                               \
  X(MemAlloc, "MemAlloc")                                     \
  X(MemReAlloc, "MemReAlloc")                                 \
  X(DoMemFree, "DoMemFree")                                   \
  X(DefineDllModule, "DefineDllModule")                       \
  X(DefineDllVariable, "DefineDllVariable")                   \
  X(RegisterModuleClass, "RegisterModuleClass")               \
  X(PerformDefaultAction, "PerformDefaultAction")             \
  X(ReleaseOutputBlock, "ReleaseOutputBlock")                 \
  X(GetCurrentOutputBlock, "GetCurrentOutputBlock")           \
  X(GetInputFifo, "GetInputFifo")                             \
  X(GetInputBlock, "GetInputBlock")                           \
  X(ReleaseInputBlock, "ReleaseInputBlock")                   \
  X(ChangeModuleSize, "ChangeModuleSize")                     \
  X(SendModuleMessage, "SendModuleMessage")                   \
  X(MODUL_InitAll, "MODUL_InitAll")                           \
  X(MODUL_DestroyAll, "MODUL_DestroyAll")                     \
  X(InitMatrixNew, "InitMatrixNew")                           \
  X(ShowWarning, "ShowWarning")                               \
  X(EnableAllWindows, "EnableAllWindows")                     \
  X(ShowInternalError, "ShowInternalError")                   \
  X(StopExperiment, "StopExperiment")                         \
  X(PauseExperiment, "PauseExperiment")                       \
  X(CurrentExperimentTime, "CurrentExperimentTime")           \
  X(BBox_FullEnter, "BBox_FullEnter")                         \
  X(BBox_FullLeave, "BBox_FullLeave")                         \
  X(BBox_LightEnter, "BBox_LightEnter")                       \
  X(BBox_LightLeave, "BBox_LightLeave")                       \
  X(CreateSatellite, "CreateSatellite")                       \
  X(UpdateSatellite, "UpdateSatellite")                       \
  X(RemoveUselessSatellites, "RemoveUselessSatellites")       \
  X(SetupModuleBarBitmaps, "SetupModuleBarBitmaps")           \
  X(CreateStackedPen, "CreateStackedPen")                     \
  X(CreateStackedPenIndirect, "CreateStackedPenIndirect")     \
  X(CreateStackedFontIndirect, "CreateStackedFontIndirect")   \
  X(CreateStackedSolidBrush, "CreateStackedSolidBrush")       \
  X(CreateStackedBrushIndirect, "CreateStackedBrushIndirect") \
  X(DeleteStackedObject, "DeleteStackedObject")               \
  X(do_fft, "do_fft")                                         \
  X(EditText, "EditText")                                     \
  X(LoadInterpolationTable, "LoadInterpolationTable")         \
  X(LoadTableFromFile, "LoadTableFromFile")                   \
  X(InitPrinter, "InitPrinter")                               \
  X(PrintHeader, "PrintHeader")                               \
  X(ExitPrinter, "ExitPrinter")                               \
  X(PrintFooter, "PrintFooter")                               \
  X(NextPage, "NextPage")                                     \
  X(CheckedCreateFile, "CheckedCreateFile")                   \
  X(CheckedOpenFile, "CheckedOpenFile")                       \
  X(CreateAndShowToolTipWindow, "CreateAndShowToolTipWindow") \
  X(SendPanelMessage, "SendPanelMessage")                     \
  X(GlStr_RegisterByText, "GlStr_RegisterByText")             \
  X(GlStr_UnregisterByText, "GlStr_UnregisterByText")         \
  X(ExpandString, "ExpandString")                             \
  X(ExpandVarNumber, "ExpandVarNumber")                       \
  X(GlStr_RegisterByNumber, "GlStr_RegisterByNumber")         \
  X(GlStr_UnregisterByNumber, "GlStr_UnregisterByNumber")     \
  X(GlStr_Set, "GlStr_Set")                                   \
  X(GlStr_Get, "GlStr_Get")                                   \
  X(GlStr_PrefixGet, "GlStr_PrefixGet")                       \
  X(GlVar_RegisterByNumber, "GlVar_RegisterByNumber")         \
  X(GlVar_UnregisterByNumber, "GlVar_UnregisterByNumber")     \
  X(GlVar_Set, "GlVar_Set")                                   \
  X(GlVar_Get, "GlVar_Get")                                   \
  X(GlVar_PrefixGet, "GlVar_PrefixGet")                       \
  X(GlVar_VarStringGet, "GlVar_VarStringGet")                 \
  X(DsbHasChanged, "DsbHasChanged")                           \
  X(RegisterMenuEntry, "RegisterMenuEntry")

/* Turns one variable entry into one enumerator and drops the string and the flag: hInstVeru
   becomes DAQHOST_VARIABLE_hInstVeru. The comma belongs to the expansion because the list puts
   nothing between its entries. The ## operator takes the id as spelled, without expanding it
   first, so a macro of the same name in another header does not change the enumerator. Both
   helpers are undefined after the enums, while the lists stay defined for an includer to expand
   with an X of its own. */
#define DAQHOST_VARIABLE_ENUM_ENTRY(id, name, optional) DAQHOST_VARIABLE_##id,
/* Takes two arguments, as the service entries have no flag; a macro written for the variable list
   does not fit here. The separate prefix matters because the enumerators of both enums share one
   scope in C, so an id used in both lists would otherwise be defined twice. */
#define DAQHOST_SERVICE_ENUM_ENTRY(id, name) DAQHOST_SERVICE_##id,

/* DAQHOST_VARIABLE_hInstVeru, ..., and their count, 54. */
typedef enum DaqHostVariable {
  /* Numbering starts at 0, so hInstVeru is 0, hwndDesk is 4 and the last entry, nWindowOrder, is
     53; the comma that follows it leads on to the count. An array filled by expanding the same
     list has its elements in this order, and the enumerator can index it directly. An entry
     inserted in the middle moves up the number of each one after it, so code that uses these
     numbers has to be compiled against the same list. */
  DAQHOST_VARIABLE_LIST(DAQHOST_VARIABLE_ENUM_ENTRY) DAQHOST_VARIABLE_COUNT
} DaqHostVariable;

/* DAQHOST_SERVICE_MemAlloc, ..., and their count, 67. */
typedef enum DaqHostService {
  /* MemAlloc is 0, RegisterModuleClass 5 and RegisterMenuEntry 66. The lookup message carries the
     string and not this number, so a changed order alters when a service is asked for, not which
     one the host finds. Both enums start at 0, so DAQHOST_SERVICE_MemAlloc equals
     DAQHOST_VARIABLE_hInstVeru, and C converts one to the other without an error; each may index
     only a table built from its own list. */
  DAQHOST_SERVICE_LIST(DAQHOST_SERVICE_ENUM_ENTRY) DAQHOST_SERVICE_COUNT
} DaqHostService;

#undef DAQHOST_VARIABLE_ENUM_ENTRY
#undef DAQHOST_SERVICE_ENUM_ENTRY

#endif
