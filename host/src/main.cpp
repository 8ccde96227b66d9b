// daq-host: the data-acquisition host. Loads the plug-ins named on the command line, opens a
// document if one is named, and runs until its window is closed.
#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host.h"
#include "main_window.h"

namespace {

// Qt takes "-plugin <name>" (and "--plugin") for a platform plug-in of its own, so the host's
// --plugin options are kept from it: Qt sees every other argument, the host's parser all of them.
std::vector<char*> argumentsForQt(int argc, char** argv) {
  std::vector<char*> kept;
  for (int i = 0; i < argc; ++i) {
    const bool named =
        std::strcmp(argv[i], "--plugin") == 0 || std::strcmp(argv[i], "-plugin") == 0;
    if (named && i + 1 < argc) {
      ++i;
      continue;
    }
    if (std::strncmp(argv[i], "--plugin=", 9) == 0) continue;
    kept.push_back(argv[i]);
  }
  kept.push_back(nullptr);
  return kept;
}

// Help needs no display: asked for it, the host starts on the offscreen platform, so that
// "daq-host --help" also answers on a machine without one.
bool asksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    for (const char* option : {"-h", "--help", "-help", "--help-all", "-?"})
      if (std::strcmp(argv[i], option) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (asksForHelp(argc, argv)) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  std::vector<char*> qtArguments = argumentsForQt(argc, argv);
  int qtArgc = static_cast<int>(qtArguments.size()) - 1;
  QApplication application(qtArgc, qtArguments.data());
  QApplication::setApplicationName(QStringLiteral("daq-host"));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Data-acquisition host for plug-in modules."));
  parser.addHelpOption();
  QCommandLineOption plugin(QStringList{"p", "plugin"}, "Load the plug-in library <path>.", "path");
  QCommandLineOption refuse("refuse-name", "Test switch: answer 0 to the lookup of <name>.",
                            "name");
  QCommandLineOption fail("fail-service", "Test switch: make the service <name> answer 0.", "name");
  QCommandLineOption screenshot("screenshot", "Write a picture of the window to <file> and quit.",
                                "file");
  parser.addOptions({plugin, refuse, fail, screenshot});
  parser.addPositionalArgument(QStringLiteral("document"), QStringLiteral("Host document to open."),
                               QStringLiteral("[document]"));
  parser.process(arguments);

  daqhost::Host host;
  for (const QString& name : parser.values(refuse)) host.refuseName(name.toStdString());
  for (const QString& name : parser.values(fail)) host.failService(name.toStdString());
  daqhost::MainWindow window(host);
  window.show();
  bool quiet = parser.isSet(screenshot);
  int status = 0;
  auto report = [&](const QString& error) {
    if (error.isEmpty()) return;
    std::fprintf(stderr, "daq-host: %s\n", error.toLocal8Bit().constData());
    status = 1;
    if (!quiet) QMessageBox::warning(nullptr, QStringLiteral("daq-host"), error);
  };
  for (const QString& path : parser.values(plugin)) report(host.loadPlugin(path));
  if (!parser.positionalArguments().isEmpty())
    report(window.openDocument(parser.positionalArguments().first()));
  if (quiet) {
    QApplication::processEvents();
    if (!window.grab().save(parser.value(screenshot))) {
      std::fprintf(stderr, "daq-host: cannot write %s\n",
                   parser.value(screenshot).toLocal8Bit().constData());
      return 1;
    }
    return status;
  }
  return application.exec();
}
