/*
 * Reads the number at the start of a text and writes numbers with one or two decimals.
 */
#include "form_text.h"

#include <climits>
#include <cstdlib>

#include "number_text.h"

namespace bellmor::dunmore {

int LeadingInteger(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  const long value = std::strtol(bytes.constData(), nullptr, 10);
  // Where long has 64 bits, "3000000000" parses whole and is cut to 2147483647 here.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

double LeadingNumber(const QString& text) {
  return config::leadingNumber(text.toStdString());
}

QString Fixed1(double value) {
  return QString::asprintf("%.1f", value);
}

QString Fixed2(double value) {
  return QString::asprintf("%.2f", value);
}

}  // namespace bellmor::dunmore
