// The host's channel and less/more button bitmaps, one per button state, that plug-ins draw
// their channel selectors with ("hBitChannel", "hBitLessMore").
#pragma once

#include <QImage>
#include <QSize>

#include "host_variables.h"

namespace daqhost {

// Channel buttons, 22 x 30: 0 never set (hatched grey), 1 selected (yellow, raised, dark
// border), 2 active (green), 3 beyond the active count (dark grey, crossed out).
// Less/more buttons, 24 x 32: 0 less disabled, 1 less enabled, 2 less pressed, 3 more disabled,
// 4 more enabled, 5 more pressed; "less" points left, "more" right; disabled is grey, pressed
// sunken and shifted.
void makeButtonBitmaps(HostVariables& variables);
void deleteButtonBitmaps(HostVariables& variables);

// The tool bar picture of the host's test signal source, of the tool bar's size: a sine wave on a
// small screen.
QImage signalSourcePicture(QSize size);

}  // namespace daqhost
