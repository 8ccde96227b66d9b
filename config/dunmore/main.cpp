// Dunmore: the configuration program of the Bellmor board. "Dunmore --open FILE" (--print FILE,
// --print-to FILE PRINTER) hands the file to the user's running Dunmore, or starts one that
// opens (prints) it; otherwise the program starts with an empty main frame.
#include <cstdio>

#include "apply_record.h"
#include "board_access.h"
#include "command_line.h"
#include "dunmore_app.h"
#include "machine_places.h"
#include "open_requests.h"
#include "windowed_start.h"

namespace {

QStringList Words(int argc, char** argv) {
  QStringList words;
  for (int i = 0; i < argc; ++i) words << QString::fromLocal8Bit(argv[i]);
  return words;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace bellmor::dunmore;
  if (AnswerHelpOrVersion(Words(argc, argv))) return 0;
  const auto application = bellmor::startup::OpenWindowedApplication("Dunmore", argc, argv);
  bellmor::machine::installMachinePlaces();
  bellmor::config::setRecordingProgram("Dunmore");

  QString error;
  const std::optional<OpenRequest> request = ParseCommandLine(QApplication::arguments(), &error);
  if (!error.isEmpty()) {
    std::fprintf(stderr, "Dunmore: %s (Dunmore --help lists the options)\n", qPrintable(error));
    return 2;
  }
  const QString server = DefaultServerName();
  if (request && SendOpenRequest(server, *request)) return 0;

  const bool printOnly = request && request->verb != OpenRequest::Verb::Open;
  CDunmoreApp app(BellmorBoardAccess(), server);
  if (!app.InitInstance(!printOnly)) return 1;
  if (printOnly) return app.HandleRequest(*request) ? 0 : 1;
  if (request) app.HandleRequest(*request);
  return QApplication::exec();
}
