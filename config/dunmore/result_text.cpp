/*
 * Looks up the message for a result index and falls back to the negated number.
 */
#include "result_text.h"

#include "bellmor_common.h"

namespace bellmor::dunmore {

QString ResultText(int index) {
  if (const char* message = bellmor_result_message(index)) return QString::fromLatin1(message);
  // Widened before negating, since the negative of the smallest int does not fit an int. Index 40
  // gives "ERROR -40".
  return QStringLiteral("ERROR %1").arg(-static_cast<long long>(index));
}

}  // namespace bellmor::dunmore
