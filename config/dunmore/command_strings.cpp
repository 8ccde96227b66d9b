/*
 * Looks up a command's text and splits it at the new line into a status bar prompt and a tool tip.
 * Both public functions go through CommandString, so one table entry serves both. A command
 * without an entry gives an empty string for each.
 */
#include "command_strings.h"

#include <QHash>

#include "command_ids.h"
#include "control_ids.h"

namespace bellmor::dunmore {
namespace {

QString CommandString(int command) {
  // The table is built on the first call and kept for later ones. The part before the new line is
  // the prompt and the part after it the tool tip, so neither may contain another new line.
  static const QHash<int, QString> strings = {
      {kFileNew, QStringLiteral("Create a new document\nNew")},
      {kFileOpen, QStringLiteral("Open an existing document\nOpen")},
      {kFileClose, QStringLiteral("Close the active document\nClose")},
      {kFileSave, QStringLiteral("Save the active document\nSave")},
      {kFileSaveAs, QStringLiteral("Save the active document with a new name\nSave As")},
      {kFilePrintSetup, QStringLiteral("Change the printer and printing options\nPrint Setup")},
      {kFilePrint, QStringLiteral("Print the active document\nPrint")},
      {kFilePrintPreview, QStringLiteral("Display full pages\nPrint Preview")},
      {kAppAbout, QStringLiteral("Display program information, version number and copyright\nAbout")},
      {kAppExit, QStringLiteral("Quit the application; prompts to save documents\nExit")},
      {kFileMruFirst, QStringLiteral("Open this document")},
      {kEditUndo, QStringLiteral("Undo the last action\nUndo")},
      {kEditCut, QStringLiteral("Cut the selection and put it on the Clipboard\nCut")},
      {kEditCopy, QStringLiteral("Copy the selection and put it on the Clipboard\nCopy")},
      {kEditPaste, QStringLiteral("Insert Clipboard contents\nPaste")},
      {kWindowNew, QStringLiteral("Open another window for the active document\nNew Window")},
      {kWindowArrange, QStringLiteral("Arrange icons at the bottom of the window\nArrange Icons")},
      {kWindowCascade, QStringLiteral("Arrange windows so they overlap\nCascade Windows")},
      {kWindowTile, QStringLiteral("Arrange windows as non-overlapping tiles\nTile Windows")},
      {kViewToolbar, QStringLiteral("Show or hide the toolbar\nToggle ToolBar")},
      {kViewStatusBar, QStringLiteral("Show or hide the status bar\nToggle StatusBar")},
      {kHelpFinder, QStringLiteral("List Help topics\nHelp Topics")},
      {kContextHelp,
       QStringLiteral("Display help for clicked on buttons, menus and windows\nHelp")},
      {kHelp, QStringLiteral("Display help for current task or command\nHelp")},
      {kSameBypass, QStringLiteral("Set all bypass the same as channel 0")},
      {kSameCoupling, QStringLiteral("Set all AC/DC coupling the same as channel 0")},
      {kSameGain, QStringLiteral("Set all gains the same as channel 0")},
      {kSameFilterType, QStringLiteral("Set all filter types the same as channel 0")},
      {kSameClockSource, QStringLiteral("Set all clock sources the same as channel 0")},
  };
  // The recent file commands share the first one's entry: 57617 to 57625 are mapped to 57616. The
  // upper bound is exclusive, which gives ten numbers in all with kRecentFileCount at 10.
  if (command > kFileMruFirst && command < kFileMruFirst + kRecentFileCount)
    command = kFileMruFirst;
  // For an unknown key, value returns a default-constructed QString, which is how commands such as
  // kNextPane end up with no text.
  return strings.value(command);
}

}  // namespace

// A string without a new line is returned whole, as for the Same commands.
QString CommandPrompt(int command) {
  return CommandString(command).section(QLatin1Char('\n'), 0, 0);
}

// Section 1 is empty when the string has no new line, so the Same commands and the recent files
// have a prompt but no tool tip.
QString CommandToolTip(int command) {
  return CommandString(command).section(QLatin1Char('\n'), 1, 1);
}

}  // namespace bellmor::dunmore
