/*
 * Drives a modal dialog from a test whose own code is blocked while the dialog is open. A timer
 * polls for a visible set-up dialog, and Poll hands each new one the next queued step or cancels
 * it when none is left. The state sits in one global that lives as long as the DialogScript. The
 * free functions act through the Qt widgets behind the window handles, so that the dialog sees
 * real mouse and key events.
 */
#include "dialog_driver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <memory>

#include "winui/qt.h"

namespace bellmor::plugin::testing {
namespace {

struct ScriptState {
  std::deque<DialogScript::Step> steps;
  QTimer timer;
  // The dialog that was served last. The timer keeps firing while it is open, and this stops it
  // from using up further steps.
  HWND handled = nullptr;
  int run = 0;
  int unexpected = 0;
};

// Holds the state of one script at a time; constructing a second DialogScript replaces that of the
// first.
std::unique_ptr<ScriptState> g_script;

void RunStep(HWND dialog, DialogScript::Step step) {
  step(dialog);
  // A step that leaves its dialog open would hang the test: close it.
  if (FindSetupDialog() == dialog) {
    ADD_FAILURE() << "a dialog step left the set-up dialog open";
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
}

// Each step runs from a timer of its own, so that a dialog that a step opens (Ok after a failed
// apply) is seen by the polling timer while the step waits in it.
void Poll() {
  const HWND dialog = FindSetupDialog();
  if (!dialog || dialog == g_script->handled) return;
  // Set before anything is sent or started, since the timer may fire again while the dialog
  // handles it.
  g_script->handled = dialog;
  if (g_script->steps.empty()) {
    ++g_script->unexpected;
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return;
  }
  // Taken off the queue before it runs, so that a dialog opened by this step finds the following
  // step at the front.
  DialogScript::Step step = std::move(g_script->steps.front());
  g_script->steps.pop_front();
  ++g_script->run;
  QTimer::singleShot(0, [dialog, step = std::move(step)] { RunStep(dialog, step); });
}

}  // namespace

HWND FindSetupDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->windowTitle() == kSetupCaption)
      return winui::qt::windowOf(widget);
  return nullptr;
}

DialogScript::DialogScript() {
  g_script = std::make_unique<ScriptState>();
  g_script->timer.setInterval(5);
  QObject::connect(&g_script->timer, &QTimer::timeout, Poll);
  g_script->timer.start();
}

DialogScript::~DialogScript() {
  // Destroys the timer with the state, so no poll can run without a script.
  g_script.reset();
}

DialogScript& DialogScript::Then(Step step) {
  g_script->steps.push_back(std::move(step));
  return *this;
}

int DialogScript::StepsRun() const {
  return g_script->run;
}
int DialogScript::UnexpectedDialogs() const {
  return g_script->unexpected;
}

namespace {

// A missing control is recorded as a failure and returned as null, and the callers then skip their
// action instead of crashing.
QWidget* ControlWidget(HWND dialog, int control) {
  QWidget* widget = winui::qt::clientWidget(GetDlgItem(dialog, control));
  if (!widget) ADD_FAILURE() << "no control " << control;
  return widget;
}

}  // namespace

void Click(HWND dialog, int control) {
  if (QWidget* widget = ControlWidget(dialog, control))
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void Press(HWND dialog, int control) {
  if (QWidget* widget = ControlWidget(dialog, control))
    QTest::mousePress(widget, Qt::LeftButton, {}, widget->rect().center());
}

void Release(HWND dialog, int control, bool outside) {
  if (QWidget* widget = ControlWidget(dialog, control))
    QTest::mouseRelease(widget, Qt::LeftButton, {},
                        outside ? QPoint(-40, widget->height() + 40) : widget->rect().center());
}

void DoubleClick(HWND dialog, int control, Qt::MouseButton button) {
  if (QWidget* widget = ControlWidget(dialog, control))
    QTest::mouseDClick(widget, button, {}, widget->rect().center());
}

void Type(HWND dialog, int control, const std::string& text) {
  QWidget* widget = ControlWidget(dialog, control);
  if (!widget) return;
  widget->setFocus();
  QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(widget, Qt::Key_Delete);
  QTest::keyClicks(widget, QString::fromStdString(text));
}

std::string Text(HWND dialog, int control) {
  char text[256] = "";
  GetDlgItemText(dialog, control, text, sizeof text);
  return text;
}

WORD ButtonStateOf(HWND dialog, int control) {
  // The selector's buttons keep their state in the first word of their extra window bytes.
  return GetWindowWord(GetDlgItem(dialog, control), 0);
}

bool IsChecked(HWND dialog, int control) {
  return IsDlgButtonChecked(dialog, control) == BST_CHECKED;
}

std::string SavePng(HWND window, const std::string& name) {
  QWidget* frame = winui::qt::frameWidget(window);
  const std::string path = std::string(FERNHOOK_TEST_OUTPUT_DIR) + "/" + name + ".png";
  if (!frame || !frame->grab().save(QString::fromStdString(path)))
    ADD_FAILURE() << "could not write " << path;
  return path;
}

}  // namespace bellmor::plugin::testing
