// Dunmore's command line: "--open FILE", "--print FILE", "--print-to FILE PRINTER" (each also
// as --option=FILE), --help and --version. A bare file name is not opened.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "open_requests.h"

namespace bellmor::dunmore {

// The request named by the command line's options; none for a plain start. Paths are made
// absolute against the current folder. `error` is set for an unknown option, an option without
// its file (or printer) and for more than one request.
std::optional<OpenRequest> ParseCommandLine(const QStringList& arguments, QString* error);

// Answers --help (the usage on standard output) and --version ("Dunmore 1.0") before any window
// system is needed; true when it did, and the program then ends with status 0.
bool AnswerHelpOrVersion(const QStringList& arguments);

}  // namespace bellmor::dunmore
