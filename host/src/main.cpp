// daq-host: the data-acquisition host. Loads the plug-ins named on the command line, opens a
// document if one is named, and runs until its window is closed.
#include <QCommandLineParser>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bellmor_version.h"
#include "host.h"
#include "main_window.h"
#include "program_help.h"
#include "windowed_start.h"

namespace {

struct Options {
  QCommandLineOption plugin{{QStringLiteral("p"), QStringLiteral("plugin")},
                            QStringLiteral("Load the plug-in library <path>."),
                            QStringLiteral("path")};
  QCommandLineOption refuse{QStringLiteral("refuse-name"),
                            QStringLiteral("Test switch: answer 0 to the lookup of <name>."),
                            QStringLiteral("name")};
  QCommandLineOption fail{QStringLiteral("fail-service"),
                          QStringLiteral("Test switch: make the service <name> answer 0."),
                          QStringLiteral("name")};
  QCommandLineOption screenshot{QStringLiteral("screenshot"),
                                QStringLiteral("Write a picture of the window to <file> and quit."),
                                QStringLiteral("file")};
};

void define(QCommandLineParser& parser, const Options& options) {
  parser.setApplicationDescription(QStringLiteral("Data-acquisition host for plug-in modules."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOptions({options.plugin, options.refuse, options.fail, options.screenshot});
  parser.addPositionalArgument(QStringLiteral("document"), QStringLiteral("Host document to open."),
                               QStringLiteral("[document]"));
}

bool isPluginOption(const char* word) {
  return std::strcmp(word, "--plugin") == 0 || std::strcmp(word, "-plugin") == 0 ||
         std::strcmp(word, "-p") == 0;
}

// Qt takes "-plugin <name>" (and "--plugin") for a platform plug-in of its own, so the host's
// plug-in options are kept from it; they join what Qt leaves for the host's parser.
struct SplitArguments {
  std::vector<char*> forQt;  // null-terminated
  QStringList plugins;       // the host's plug-in options with their values
};

SplitArguments splitArguments(int argc, char** argv) {
  SplitArguments split;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && isPluginOption(argv[i]) && i + 1 < argc) {
      split.plugins << QStringLiteral("--plugin") << QString::fromLocal8Bit(argv[++i]);
      continue;
    }
    if (i > 0 && std::strncmp(argv[i], "--plugin=", 9) == 0) {
      split.plugins << QString::fromLocal8Bit(argv[i]);
      continue;
    }
    split.forQt.push_back(argv[i]);
  }
  split.forQt.push_back(nullptr);
  return split;
}

QStringList words(int argc, char** argv) {
  QStringList list;
  for (int i = 0; i < argc; ++i) list << QString::fromLocal8Bit(argv[i]);
  return list;
}

// What is wrong with the command line, worded as the other programs word it: "unknown option
// '--x'" where Qt says "Unknown option 'x'.".
QString usageProblem(const QCommandLineParser& parser) {
  const QStringList unknown = parser.unknownOptionNames();
  if (!unknown.isEmpty()) {
    const QString& name = unknown.first();
    return QStringLiteral("unknown option '%1%2'")
        .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
  }
  QString problem = parser.errorText();
  if (problem.endsWith(QLatin1Char('.'))) problem.chop(1);
  if (!problem.isEmpty()) problem[0] = problem[0].toLower();
  return problem;
}

// --help and --version answer before a window system is needed: on a machine without a display
// too. Qt's own options may still be among the words, so only these two are looked for.
void answerHelpOrVersion(int argc, char** argv) {
  const Options options;
  QCommandLineParser parser;
  define(parser, options);
  parser.parse(words(argc, argv));
  if (parser.isSet(QStringLiteral("help"))) {
    bellmor::startup::PrintHelp(parser, "daq-host");
    std::exit(0);
  }
  if (!parser.isSet(QStringLiteral("version"))) return;
  const QCoreApplication core(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("daq-host"));
  QCoreApplication::setApplicationVersion(QStringLiteral(BELLMOR_VERSION));
  parser.process(core);  // prints the version and ends the program
}

}  // namespace

int main(int argc, char** argv) {
  answerHelpOrVersion(argc, argv);
  SplitArguments split = splitArguments(argc, argv);
  int qtArgc = static_cast<int>(split.forQt.size()) - 1;
  const auto application =
      bellmor::startup::OpenWindowedApplication("daq-host", qtArgc, split.forQt.data());
  QApplication::setApplicationName(QStringLiteral("daq-host"));
  QApplication::setApplicationVersion(QStringLiteral(BELLMOR_VERSION));
  const Options options;
  QCommandLineParser parser;
  define(parser, options);
  const QStringList arguments = QApplication::arguments() + split.plugins;
  // Bad usage ends with status 2, as for the other programs (Qt's own handling ends with 1).
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "daq-host: %s (daq-host --help lists the options)\n",
                 usageProblem(parser).toLocal8Bit().constData());
    return 2;
  }
  parser.process(arguments);  // --help-all: the help with Qt's own options

  daqhost::Host host;
  for (const QString& name : parser.values(options.refuse)) host.refuseName(name.toStdString());
  for (const QString& name : parser.values(options.fail)) host.failService(name.toStdString());
  daqhost::MainWindow window(host);
  window.show();
  bool quiet = parser.isSet(options.screenshot);
  int status = 0;
  auto report = [&](const QString& error) {
    if (error.isEmpty()) return;
    std::fprintf(stderr, "daq-host: %s\n", error.toLocal8Bit().constData());
    status = 1;
    if (!quiet) QMessageBox::warning(nullptr, QStringLiteral("daq-host"), error);
  };
  for (const QString& path : parser.values(options.plugin)) report(host.loadPlugin(path));
  if (!parser.positionalArguments().isEmpty())
    report(window.openDocument(parser.positionalArguments().first()));
  if (quiet) {
    QApplication::processEvents();
    if (!window.grab().save(parser.value(options.screenshot))) {
      std::fprintf(stderr, "daq-host: cannot write %s\n",
                   parser.value(options.screenshot).toLocal8Bit().constData());
      return 1;
    }
    return status;
  }
  return QApplication::exec();
}
