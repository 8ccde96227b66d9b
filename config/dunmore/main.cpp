// Dunmore: the configuration program of the Bellmor board. "Dunmore --open FILE" (--print FILE,
// --print-to FILE PRINTER) hands the file to the user's running Dunmore, or starts one that
// opens (prints) it; otherwise the program starts with an empty main frame.
#include <QApplication>
#include <cstdio>

#include "board_access.h"
#include "dunmore_app.h"
#include "open_requests.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  using namespace bellmor::dunmore;

  QString error;
  const std::optional<OpenRequest> request =
      ParseCommandLine(QApplication::arguments(), &error);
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
