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

// The socket of the current user's running Dunmore, in a folder that only the user may enter (the
// runtime folder, else one of the user's own); empty, after a warning, when there is none.
QString DefaultServerName();

// Hands the request to the program listening on `serverName`; false when none answers, or when
// the program that answers runs as another user (it is told nothing).
bool SendOpenRequest(const QString& serverName, const OpenRequest& request);

// Listens for requests of the same user and hands each on as a signal; a connection from another
// user's program is dropped unheard.
class OpenRequestServer : public QObject {
  Q_OBJECT

 public:
  explicit OpenRequestServer(QObject* parent = nullptr);
  ~OpenRequestServer() override;

  // Starts listening; a socket left behind by a program that ended is replaced, one that a
  // running program of the user answers on is left to it (false). While it listens, the socket is
  // also removed when the program is ended by SIGTERM, SIGINT or SIGHUP.
  bool Listen(const QString& serverName);

 signals:
  void RequestReceived(const bellmor::dunmore::OpenRequest& request);

 private:
  void OnConnection();

  QLocalServer* m_server;
};

}  // namespace bellmor::dunmore
