// The string of each command: its status bar prompt, a new line, and its tool tip.
#pragma once

#include <QString>

namespace bellmor::dunmore {

// The prompt shown in the status bar while the command is highlighted; empty for none.
QString CommandPrompt(int command);
// The short name shown as the command's tool tip; empty for none.
QString CommandToolTip(int command);

inline constexpr const char* kIdleMessage = "For Help, press F1";

}  // namespace bellmor::dunmore
