/*
 * Takes Qt's finished help text, swaps the first occurrence of the name Qt put there for the
 * caller's, and prints the result.
 */
#include "program_help.h"

#include <QCoreApplication>
#include <cstdio>

namespace bellmor::startup {

void PrintHelp(const QCommandLineParser& parser, const char* program) {
  // The name Qt writes after "Usage: ".
  const QString started = QCoreApplication::instance() ? QCoreApplication::arguments().constFirst()
                                                       : QStringLiteral("<executable_name>");
  QString text = parser.helpText();
  const qsizetype at = text.indexOf(started);
  // Text in which the name does not occur is printed unchanged.
  if (at >= 0) text.replace(at, started.size(), QString::fromLocal8Bit(program));
  std::fputs(qPrintable(text), stdout);
}

}  // namespace bellmor::startup
