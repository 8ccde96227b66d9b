// The start of a windowed program: its QApplication, made only where a display can take its
// windows. Without one the program says so in one line and ends with status 1, where Qt would
// abort with a backtrace.
#pragma once

#include <QApplication>
#include <memory>

namespace bellmor::startup {

// Creates the program's application object on `argc` and `argv`, from which Qt removes the
// options it takes for itself. When Qt cannot start a window system (no display given, one that
// cannot be reached, a platform that does not load), writes "<program>: cannot open a window:
// <why>" on standard error and ends the process with status 1.
std::unique_ptr<QApplication> OpenWindowedApplication(const char* program, int& argc, char** argv);

// Why no window can be opened: neither the environment nor Qt's options among `argv` name a
// display or a platform. Empty when one does (Qt itself then finds out whether it starts).
QString NoDisplayReason(int argc, char** argv);

}  // namespace bellmor::startup
