// A board setting drawn as a readable page for printing and print preview: the board, one table
// row per channel, the internal clocks, the pacer and the band-pass mode.
#pragma once

#include <QString>

#include "board_setting.h"

class QPainter;
class QPrinter;
class QRect;

namespace bellmor::dunmore {

// The page's lines, one entry per line, columns separated by tabs.
QStringList SettingPageLines(const QString& title, const config::BoardSetting& setting);

void PaintSettingPage(QPainter& painter, const QRect& page, const QString& title,
                      const config::BoardSetting& setting);

// The message for a print job that the printer would not start.
inline constexpr const char* kPrintFailedMessage = "Failed to start print job.";

// Prints the page on `printer` as it is set up; false when the printer cannot start the job.
bool PrintSetting(QPrinter& printer, const QString& title, const config::BoardSetting& setting);

}  // namespace bellmor::dunmore
