// Reading and writing the numbers of the form's edit boxes.
#pragma once

#include <QString>

namespace bellmor::dunmore {

// The leading decimal integer of a text ("12 Hz" is 12, "abc" is 0), clamped to the int range.
int LeadingInteger(const QString& text);

// The leading decimal number of a text, whatever the locale; 0 when there is none.
double LeadingNumber(const QString& text);

// printf's "%.1f" and "%.2f", always with a '.'.
QString Fixed1(double value);
QString Fixed2(double value);

}  // namespace bellmor::dunmore
