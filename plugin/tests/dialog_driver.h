// Driving the modal set-up dialog from a test: steps that run, in order, on each set-up dialog as
// it opens (the test's code waits inside the dialog's own event loop), and clicks, typing and
// reading of its controls the way a person uses them.
#pragma once

#include <QtCore/qnamespace.h>
#include <functional>
#include <string>

#include "winui/winui.h"

namespace bellmor::plugin::testing {

inline constexpr const char* kSetupCaption = "BELLMOR Low Pass Filter Board Setup";

// The visible set-up dialog, or 0.
HWND FindSetupDialog();

// Runs the steps on the set-up dialogs that open while it is alive, one step per dialog. A
// dialog that opens with no step left is cancelled and counted in UnexpectedDialogs().
class DialogScript {
 public:
  using Step = std::function<void(HWND dialog)>;
  DialogScript();
  ~DialogScript();
  DialogScript& Then(Step step);
  int StepsRun() const;
  int UnexpectedDialogs() const;
};

// A left click in the middle of a control, by mouse events on its widget.
void Click(HWND dialog, int control);
// The halves of a click: a press in the middle of the control, and a release in it or well
// outside it.
void Press(HWND dialog, int control);
void Release(HWND dialog, int control, bool outside = false);
void DoubleClick(HWND dialog, int control, Qt::MouseButton button = Qt::LeftButton);
// Replaces an edit's text by typing, as a person would after selecting all.
void Type(HWND dialog, int control, const std::string& text);
std::string Text(HWND dialog, int control);
WORD ButtonStateOf(HWND dialog, int control);
bool IsChecked(HWND dialog, int control);

// Writes a screenshot of a top-level window into the tests' build folder; returns the path.
std::string SavePng(HWND window, const std::string& name);

}  // namespace bellmor::plugin::testing
