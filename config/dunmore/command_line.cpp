/*
 * Turns the program's arguments into a request to open or print one file, and answers the help and
 * version options. ParseCommandLine and AnswerHelpOrVersion set up their parsers through the same
 * Define, so the help text and the parsing agree. ParseCommandLine returns no value both for a
 * plain start and for a refusal; only a refusal writes to error, so a caller has to pass an empty
 * string to tell them apart.
 */
#include "command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

#include "bellmor_version.h"
#include "program_help.h"

namespace bellmor::dunmore {
namespace {

struct Options {
  QCommandLineOption open{QStringLiteral("open"),
                          QStringLiteral("Open FILE, in the running Dunmore if there is one."),
                          QStringLiteral("FILE")};
  QCommandLineOption print{QStringLiteral("print"),
                           QStringLiteral("Print FILE on the default printer."),
                           QStringLiteral("FILE")};
  QCommandLineOption printTo{QStringLiteral("print-to"),
                             QStringLiteral("Print FILE on PRINTER, named after it."),
                             QStringLiteral("FILE")};
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                          QStringLiteral("Show this help and end.")};
  QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                             QStringLiteral("Show the version and end.")};
};

void Define(QCommandLineParser& parser, const Options& options) {
  parser.setApplicationDescription(QStringLiteral(
      "The configuration program of the Bellmor board. Without an option it starts with an\n"
      "empty main window. --open hands FILE to the user's running Dunmore, or starts one that\n"
      "opens it; --print and --print-to print FILE on the default or the named printer. A file\n"
      "name without --open is not opened."));
  parser.addOptions({options.open, options.print, options.printTo, options.help, options.version});
  parser.addPositionalArgument(QStringLiteral("PRINTER"),
                               QStringLiteral("The printer of --print-to."),
                               QStringLiteral("[PRINTER]"));
}

// Qt's parser says only "Missing value after ..."; name what the option wants instead.
QString Problem(const QCommandLineParser& parser, const QStringList& words) {
  // An option takes the next word as its value, so a value can be missing only when the option is
  // the last word. The list must not be empty.
  const QString last = words.last();
  if (last == QLatin1String("--print")) return QStringLiteral("--print needs a file name");
  if (last == QLatin1String("--print-to"))
    return QStringLiteral("--print-to needs a file name and a printer");
  if (!parser.unknownOptionNames().isEmpty()) {
    const QString name = parser.unknownOptionNames().first();
    // Restores the dashes that the parser strips: a one-letter name gets one, a longer name two.
    return QStringLiteral("unknown option '%1%2'")
        .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
  }
  return parser.errorText();
}

}  // namespace

std::optional<OpenRequest> ParseCommandLine(const QStringList& arguments, QString* error) {
  QStringList words = arguments;
  // The desktop starts "Dunmore --open %f", which leaves a bare --open when it names no file
  // (started from the menu): a plain start.
  if (words.size() > 1 && words.last() == QLatin1String("--open")) words.removeLast();
  const Options options;
  QCommandLineParser parser;
  Define(parser, options);
  const auto refuse = [&](const QString& problem) {
    if (error) *error = problem;
    return std::nullopt;
  };
  // parse only reports a problem, whereas process would print it and end the program itself.
  if (!parser.parse(words)) return refuse(Problem(parser, words));
  // Counts kinds of request, not occurrences: --open with --print gives 2 and is refused, while
  // --print given twice counts once and its last value is used.
  const int requests = int(parser.isSet(options.open)) + int(parser.isSet(options.print)) +
                       int(parser.isSet(options.printTo));
  if (requests > 1) return refuse(QStringLiteral("give one of --open, --print and --print-to"));
  OpenRequest request;
  if (parser.isSet(options.printTo)) {
    // The option's own value is FILE, and the printer is the one positional word: "--print-to a b"
    // prints a on printer b.
    if (parser.positionalArguments().size() != 1)
      return refuse(QStringLiteral("--print-to needs a file name and a printer"));
    request.verb = OpenRequest::Verb::PrintTo;
    request.path = parser.value(options.printTo);
    request.printer = parser.positionalArguments().first();
  } else if (parser.isSet(options.print)) {
    request.verb = OpenRequest::Verb::Print;
    request.path = parser.value(options.print);
  } else if (parser.isSet(options.open)) {
    request.path = parser.value(options.open);
  } else {
    // A plain start: error stays untouched, even when a file name was given without an option.
    return std::nullopt;
  }
  // An empty quoted argument passes the parser as a value, so it has to be caught here.
  if (request.path.isEmpty()) return refuse(QStringLiteral("a request needs a file name"));
  // A running Dunmore that receives the request may have another working directory, where a
  // relative path would mean a different file.
  request.path = QFileInfo(request.path).absoluteFilePath();
  return request;
}

bool AnswerHelpOrVersion(const QStringList& arguments) {
  const Options options;
  QCommandLineParser parser;
  Define(parser, options);
  // Qt's own options (-platform ...) are still among the words: only these two are looked for.
  parser.parse(arguments);
  // Help is tested first, so when both options are given only the help is printed.
  if (parser.isSet(options.help)) {
    startup::PrintHelp(parser, "Dunmore");
    return true;
  }
  if (parser.isSet(options.version)) {
    std::puts("Dunmore " BELLMOR_VERSION);
    return true;
  }
  return false;
}

}  // namespace bellmor::dunmore
