// Open requests from the desktop: "Dunmore --open FILE" (also --print FILE and --print-to FILE
// PRINTER, read by command_line.h) hands the file to a running Dunmore of the same user through
// a local socket, or is carried out by the program it starts.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class QLocalServer;

namespace bellmor::dunmore {

struct OpenRequest {
  enum class Verb { Open, Print, PrintTo };
  Verb verb = Verb::Open;
  QString path;     // absolute
  QString printer;  // PrintTo only
};

// The socket of the current user's running Dunmore, in the user's runtime folder.
QString DefaultServerName();

// Hands the request to the program listening on `serverName`; false when none answers.
bool SendOpenRequest(const QString& serverName, const OpenRequest& request);

// Listens for requests of the same user and hands each on as a signal.
class OpenRequestServer : public QObject {
  Q_OBJECT

 public:
  explicit OpenRequestServer(QObject* parent = nullptr);

  // Starts listening; a socket left behind by a program that ended is replaced, one that a
  // running program answers on is left to it (false).
  bool Listen(const QString& serverName);

 signals:
  void RequestReceived(const bellmor::dunmore::OpenRequest& request);

 private:
  void OnConnection();

  QLocalServer* m_server;
};

}  // namespace bellmor::dunmore
