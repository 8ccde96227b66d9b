#include "open_requests.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUrl>
#include <cstring>

#include "platform/user_folders.h"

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

// True when the program at the other end of `socket` runs as this program's user.
bool PeerIsThisUser(const QLocalSocket& socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                    &size) == 0 &&
         size == sizeof peer && peer.uid == geteuid();
}

// The socket that an ending signal removes: the listening server's, or empty. Written only while
// those signals are blocked; read only by the handler.
char listeningSocket[sizeof(sockaddr_un::sun_path) + 1] = {};
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void RemoveSocketAndEnd(int signal) {
  if (listeningSocket[0] != '\0') unlink(listeningSocket);
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  sigaction(signal, &usual, nullptr);
  raise(signal);  // ends the program as the signal would have
}

// Sets the socket that the ending signals remove (empty: none) and takes those signals or gives
// them back; a signal that the program handles itself is left to it.
void RemoveOnEndingSignals(const QByteArray& socket) {
  sigset_t ending, previous;
  sigemptyset(&ending);
  for (int signal : kEndingSignals) sigaddset(&ending, signal);
  sigprocmask(SIG_BLOCK, &ending, &previous);
  std::memset(listeningSocket, 0, sizeof listeningSocket);
  if (static_cast<size_t>(socket.size()) < sizeof listeningSocket)
    std::memcpy(listeningSocket, socket.constData(), static_cast<size_t>(socket.size()));
  for (int signal : kEndingSignals) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    const bool take = !socket.isEmpty() && current.sa_handler == SIG_DFL;
    const bool giveBack = socket.isEmpty() && current.sa_handler == RemoveSocketAndEnd;
    if (!take && !giveBack) continue;
    struct sigaction handler {};
    handler.sa_handler = take ? RemoveSocketAndEnd : SIG_DFL;
    sigaction(signal, &handler, nullptr);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

QString DefaultServerName() {
  std::string reason;
  const std::optional<std::string> folder = platform::privateRuntimeFolder(&reason);
  if (!folder) {
    qWarning("Dunmore: no folder of the user's own for open requests: %s", reason.c_str());
    return QString();
  }
  return QFile::decodeName(folder->c_str()) + QStringLiteral("/dunmore-open.socket");
}

bool SendOpenRequest(const QString& serverName, const OpenRequest& request) {
  if (serverName.isEmpty()) return false;
  QLocalSocket socket;
  socket.connectToServer(serverName);
  if (!socket.waitForConnected(kTimeoutMs)) return false;
  if (!PeerIsThisUser(socket)) {
    qWarning("Dunmore: %s belongs to another user's program: the request is not handed over",
             qPrintable(serverName));
    return false;
  }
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

OpenRequestServer::~OpenRequestServer() {
  if (m_server->isListening()) RemoveOnEndingSignals(QByteArray());
}

bool OpenRequestServer::Listen(const QString& serverName) {
  if (serverName.isEmpty()) return false;
  // A listen with access options replaces whatever socket the name has: a running program keeps
  // its socket, so ask first whether a program of the user answers on it.
  QLocalSocket probe;
  probe.connectToServer(serverName);
  if (probe.waitForConnected(kTimeoutMs) && PeerIsThisUser(probe)) return false;
  probe.abort();
  QLocalServer::removeServer(serverName);  // a leftover of a program that ended
  // Taken before the socket exists, so that no ending signal can come between.
  RemoveOnEndingSignals(QFile::encodeName(serverName));
  if (m_server->listen(serverName)) return true;
  RemoveOnEndingSignals(QByteArray());
  return false;
}

void OpenRequestServer::OnConnection() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    if (!PeerIsThisUser(*socket)) {  // another user's program: not a word to it
      socket->abort();
      socket->deleteLater();
      continue;
    }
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
