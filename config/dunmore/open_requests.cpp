#include "open_requests.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QUrl>

namespace bellmor::dunmore {
namespace {

constexpr int kTimeoutMs = 3000;
// Longer lines are not requests: the connection is dropped instead of buffering without end.
constexpr qint64 kMaxRequestBytes = 16 * 1024;

const QString kOpen = QStringLiteral("open");
const QString kPrint = QStringLiteral("print");
const QString kPrintTo = QStringLiteral("printto");

// A request is one line of tab-separated fields; each field is percent-encoded, so that a file
// name holding a tab or a line break stays one field of one line.
QByteArray Encode(const OpenRequest& request) {
  QStringList fields;
  switch (request.verb) {
    case OpenRequest::Verb::Open:
      fields << kOpen << request.path;
      break;
    case OpenRequest::Verb::Print:
      fields << kPrint << request.path;
      break;
    case OpenRequest::Verb::PrintTo:
      fields << kPrintTo << request.path << request.printer;
      break;
  }
  QByteArrayList encoded;
  for (const QString& field : fields) encoded << QUrl::toPercentEncoding(field);
  return encoded.join('\t') + '\n';
}

std::optional<OpenRequest> Decode(const QByteArray& line) {
  QStringList fields;
  for (const QByteArray& field : line.split('\t')) fields << QUrl::fromPercentEncoding(field);
  OpenRequest request;
  if (fields.size() == 2 && fields[0] == kOpen) {
    request.verb = OpenRequest::Verb::Open;
  } else if (fields.size() == 2 && fields[0] == kPrint) {
    request.verb = OpenRequest::Verb::Print;
  } else if (fields.size() == 3 && fields[0] == kPrintTo) {
    request.verb = OpenRequest::Verb::PrintTo;
    request.printer = fields[2];
  } else {
    return std::nullopt;
  }
  request.path = fields[1];
  if (!QDir::isAbsolutePath(request.path)) return std::nullopt;
  return request;
}

}  // namespace

QString DefaultServerName() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder + QStringLiteral("/dunmore-open.socket");
}

bool SendOpenRequest(const QString& serverName, const OpenRequest& request) {
  QLocalSocket socket;
  socket.connectToServer(serverName);
  if (!socket.waitForConnected(kTimeoutMs)) return false;
  socket.write(Encode(request));
  if (!socket.waitForBytesWritten(kTimeoutMs)) return false;
  // The program answers once it has taken the request.
  while (!socket.canReadLine())
    if (!socket.waitForReadyRead(kTimeoutMs)) return false;
  return socket.readLine().trimmed() == "ok";
}

OpenRequestServer::OpenRequestServer(QObject* parent)
    : QObject(parent), m_server(new QLocalServer(this)) {
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  connect(m_server, &QLocalServer::newConnection, this, &OpenRequestServer::OnConnection);
}

bool OpenRequestServer::Listen(const QString& serverName) {
  // A listen with access options replaces whatever socket the name has: a running program keeps
  // its socket, so ask first whether anybody answers on it.
  QLocalSocket probe;
  probe.connectToServer(serverName);
  if (probe.waitForConnected(kTimeoutMs)) return false;
  QLocalServer::removeServer(serverName);  // a leftover of a program that ended
  return m_server->listen(serverName);
}

void OpenRequestServer::OnConnection() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      while (socket->canReadLine()) {
        const std::optional<OpenRequest> request = Decode(socket->readLine().chopped(1));
        socket->write(request ? "ok\n" : "refused\n");
        socket->flush();
        // Carried out after this handler returns: a request may open a window or print.
        if (request)
          QMetaObject::invokeMethod(
              this, [this, r = *request] { emit RequestReceived(r); }, Qt::QueuedConnection);
      }
      if (socket->bytesAvailable() > kMaxRequestBytes) socket->abort();
    });
  }
}

}  // namespace bellmor::dunmore
