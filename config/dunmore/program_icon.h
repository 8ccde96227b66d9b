// The program's icon and the toolbar's button images, drawn rather than loaded, so that the
// program needs no image files.
#pragma once

#include <QIcon>

namespace bellmor::dunmore {

QIcon ProgramIcon();
// The image of a toolbar command (16 by 15 pixels).
QIcon ToolbarIcon(int command);

}  // namespace bellmor::dunmore
