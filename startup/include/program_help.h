// The help text of a program's command line as its users call it.
#pragma once

#include <QCommandLineParser>

namespace bellmor::startup {

// Writes the parser's help on standard output with `program` in the usage line, where Qt would
// put the path the program was started by (or a placeholder before the application object).
void PrintHelp(const QCommandLineParser& parser, const char* program);

}  // namespace bellmor::startup
