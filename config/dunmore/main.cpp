// Dunmore: the configuration program of the Bellmor board. "Dunmore --open FILE" (--print FILE,
// --print-to FILE PRINTER) hands the file to the user's running Dunmore, or starts one that
// opens (prints) it; otherwise the program starts with an empty main frame.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "apply_record.h"
#include "board_access.h"
#include "dunmore_app.h"
#include "machine_places.h"
#include "open_requests.h"

namespace {

constexpr char kUsage[] =
    "Usage: Dunmore [--open FILE | --print FILE | --print-to FILE PRINTER]\n"
    "The configuration program of the Bellmor board. Without an option it starts with an empty\n"
    "main window. --open hands FILE to the user's running Dunmore, or starts one that opens it;\n"
    "--print and --print-to print FILE on the default or the named printer. A file name without\n"
    "--open is not opened.\n";

// Asked for before the windowing system is reached, so that it answers without a display.
bool WantsUsage(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (WantsUsage(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  QApplication application(argc, argv);
  using namespace bellmor::dunmore;
  bellmor::machine::installMachinePlaces();
  bellmor::config::setRecordingProgram("Dunmore");

  QString error;
  const std::optional<OpenRequest> request = ParseCommandLine(QApplication::arguments(), &error);
  if (!error.isEmpty()) {
    std::fprintf(stderr, "Dunmore: %s\n", qPrintable(error));
    return 2;
  }
  const QString server = DefaultServerName();
  if (request && SendOpenRequest(server, *request)) return 0;

  const bool printOnly = request && request->verb != OpenRequest::Verb::Open;
  CDunmoreApp app(BellmorBoardAccess(), server);
  if (!app.InitInstance(!printOnly)) return 1;
  if (printOnly) return app.HandleRequest(*request) ? 0 : 1;
  if (request) app.HandleRequest(*request);
  return application.exec();
}
