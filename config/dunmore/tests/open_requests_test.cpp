// The open-request socket: only ever in a folder of the user's own, only ever spoken to by the
// user's own programs, and gone when the program is ended by a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <functional>

#include "open_requests.h"
#include "two_accounts.h"

namespace bellmor::dunmore::testing {
namespace {

namespace fs = std::filesystem;

// A folder that every account may write to, as /tmp is.
struct SharedFolder {
  SharedFolder() {
    char name[] = "/tmp/dunmore-shared-XXXXXX";
    if (mkdtemp(name) == nullptr) return;
    path = QString::fromLatin1(name);
    chmod(name, 01777);
  }
  ~SharedFolder() {
    std::error_code ignored;
    if (!path.isEmpty()) fs::remove_all(path.toStdString(), ignored);
  }
  QString path;
};

// Runs `script` with the system's Python as the other account; its standard output is the test's to
// read.
void StartAsOtherAccount(QProcess& process, const QString& script, const QString& socket) {
  const QString id = QString::number(two_accounts::kAttacker);
  process.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                 QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/python3"),
                 QStringLiteral("-c"), script, socket});
}

// Waits up to ten seconds for `done`; the process is killed if it does not come.
bool WaitOrKill(QProcess& process, const std::function<bool()>& done) {
  const bool came = QTest::qWaitFor(done, 10000);
  if (!came) process.kill();
  return came;
}

// A socket in a folder that every account may write to; tests as root, skipped otherwise.
class TwoAccountSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second account";
    ASSERT_FALSE(shared.path.isEmpty());
  }
  SharedFolder shared;
  const QString socket = shared.path + QStringLiteral("/dunmore-open.socket");
};

// Without a runtime folder the socket goes into a folder of the user's own below the state
// folder (never the shared /tmp); SIGTERM ends the program and takes the socket with it.
TEST(OpenRequestSocket, LivesInAFolderOfTheUsersOwnAndGoesWithSigterm) {
  QTemporaryDir home;
  const QString own = home.filePath(QStringLiteral("state/bellmor-runtime"));
  const QString socket = own + QStringLiteral("/dunmore-open.socket");
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(DUNMORE_PROGRAM), {});
  ASSERT_TRUE(program.waitForStarted());
  ASSERT_TRUE(WaitOrKill(program, [&] { return QFile::exists(socket); }));
  struct stat folder {};
  ASSERT_EQ(stat(QFile::encodeName(own).constData(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_EQ(folder.st_uid, geteuid());

  kill(static_cast<pid_t>(program.processId()), SIGTERM);
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);  // ended by the signal, as before
  EXPECT_FALSE(QFile::exists(socket));
}

// Another account's program listening where a request goes is told nothing.
TEST_F(TwoAccountSocketTest, ARequestIsNotHandedToAnotherUsersProgram) {
  QProcess listener;
  StartAsOtherAccount(listener, QStringLiteral(R"(
import os, socket, sys
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1])
os.chmod(sys.argv[1], 0o777)
server.listen(1)
print("listening", flush=True)
server.settimeout(10)
peer, _ = server.accept()
peer.settimeout(5)
print(repr(peer.recv(4096)), flush=True)
)"),
                      socket);
  ASSERT_TRUE(listener.waitForStarted());
  // Once it listens: the socket's file is there from its bind on, before connections are taken.
  ASSERT_TRUE(WaitOrKill(listener, [&] { return listener.canReadLine(); }))
      << listener.readAllStandardError().toStdString();
  ASSERT_EQ(listener.readLine().trimmed(), "listening");
  EXPECT_FALSE(
      SendOpenRequest(socket, {OpenRequest::Verb::Open, QStringLiteral("/root/a.BMR"), {}}));
  ASSERT_TRUE(listener.waitForFinished(10000));
  EXPECT_EQ(listener.readAllStandardOutput().trimmed(), "b''");  // not even the file's name
}

// A request from another account's program is dropped unheard and unanswered.
TEST_F(TwoAccountSocketTest, ARequestFromAnotherUsersProgramIsDropped) {
  OpenRequestServer server;
  ASSERT_TRUE(server.Listen(socket));
  ASSERT_EQ(chmod(QFile::encodeName(socket).constData(), 0777), 0);  // reachable for the test
  int received = 0;
  QObject::connect(&server, &OpenRequestServer::RequestReceived, [&] { ++received; });
  QProcess sender;
  StartAsOtherAccount(sender, QStringLiteral(R"(
import socket, sys
client = socket.socket(socket.AF_UNIX)
client.connect(sys.argv[1])
client.sendall(b"open\t/etc/hostname\n")
client.settimeout(5)
try:
    print(repr(client.recv(100)), flush=True)
except OSError as error:
    print(type(error).__name__, flush=True)
)"),
                      socket);
  ASSERT_TRUE(sender.waitForStarted());
  ASSERT_TRUE(WaitOrKill(sender, [&] { return sender.state() == QProcess::NotRunning; }));
  const QByteArray answer = sender.readAllStandardOutput().trimmed();
  EXPECT_TRUE(answer == "b''" || answer == "ConnectionResetError") << answer.toStdString();
  QTest::qWait(100);
  EXPECT_EQ(received, 0);
}

}  // namespace
}  // namespace bellmor::dunmore::testing
