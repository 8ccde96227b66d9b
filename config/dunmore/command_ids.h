// Command numbers of the program's shell: the file, edit, view, window and help commands. Every
// action's object name is its number in decimal.
#pragma once

namespace bellmor::dunmore {

enum ShellCommand {
  kFileNew = 57600,
  kFileOpen = 57601,
  kFileClose = 57602,
  kFileSave = 57603,
  kFileSaveAs = 57604,
  kFilePrintSetup = 57606,
  kFilePrint = 57607,
  kFilePrintDirect = 57608,
  kFilePrintPreview = 57609,
  kFileMruFirst = 57616,
  kEditCopy = 57634,
  kEditCut = 57635,
  kEditPaste = 57637,
  kEditUndo = 57643,
  kWindowNew = 57648,
  kWindowArrange = 57649,
  kWindowCascade = 57650,
  kWindowTile = 57651,
  kAppAbout = 57664,
  kAppExit = 57665,
  kHelpFinder = 57667,
  kContextHelp = 57669,
  kHelp = 57670,
  kDefaultHelp = 57671,
  kNextPane = 57680,
  kPrevPane = 57681,
  kViewToolbar = 59392,
  kViewStatusBar = 59393,
};

// Menus and accelerator tables: the main frame's and the board settings window's.
inline constexpr int kMainResource = 130;
inline constexpr int kDocumentResource = 141;

inline constexpr int kRecentFileCount = 10;

}  // namespace bellmor::dunmore
