#include "windowed_start.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/user_folders.h"

namespace bellmor::startup {
namespace {

// A message of Qt's platform layer ("qt.qpa.*") that came while the application object was
// made: shown once the program runs, dropped when it cannot start (the one line says why).
struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};

const char* g_program = "";
QtMessageHandler g_previous = nullptr;
std::vector<HeldMessage>* g_held = nullptr;

[[noreturn]] void cannotOpen(const QString& why) {
  std::fprintf(stderr, "%s: cannot open a window: %s\n", g_program, why.toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(1);
}

// What the command line (Qt's own options) or the environment names for Qt to draw on, as the
// end of "cannot open a window: ..."; empty when nothing does.
QString namedWindowSystem(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    const char* option = argv[i];
    if (std::strcmp(option, "-platform") == 0 || std::strcmp(option, "--platform") == 0)
      return QStringLiteral("the window system '%1' (-platform) did not start")
          .arg(QString::fromLocal8Bit(argv[i + 1]));
    if (std::strcmp(option, "-display") == 0 || std::strcmp(option, "--display") == 0)
      return QStringLiteral("the display '%1' (-display) cannot be reached")
          .arg(QString::fromLocal8Bit(argv[i + 1]));
  }
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    return QStringLiteral("the window system '%1' (QT_QPA_PLATFORM) did not start")
        .arg(qEnvironmentVariable("QT_QPA_PLATFORM"));
  if (!qEnvironmentVariableIsEmpty("DISPLAY"))
    return QStringLiteral("the display '%1' (DISPLAY) cannot be reached")
        .arg(qEnvironmentVariable("DISPLAY"));
  if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    return QStringLiteral("the display '%1' (WAYLAND_DISPLAY) cannot be reached")
        .arg(qEnvironmentVariable("WAYLAND_DISPLAY"));
  return {};
}

// Said when Qt gives up; worked out before Qt takes its options out of the command line.
QString g_startFailure;

void holdPlatformMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // Qt ends with a fatal message and an abort when no platform starts: one line instead.
  if (type == QtFatalMsg) cannotOpen(g_startFailure);
  const char* category = context.category != nullptr ? context.category : "";
  if (std::strncmp(category, "qt.qpa", 6) == 0) {
    g_held->push_back({type, category, text});
    return;
  }
  g_previous(type, context, text);
}

void replay(const HeldMessage& message) {
  const QMessageLogger logger(nullptr, 0, nullptr, message.category.c_str());
  const QByteArray text = message.text.toLocal8Bit();
  switch (message.type) {
    case QtDebugMsg:
      logger.debug("%s", text.constData());
      break;
    case QtInfoMsg:
      logger.info("%s", text.constData());
      break;
    default:
      logger.warning("%s", text.constData());
      break;
  }
}

// Qt warns at every start where XDG_RUNTIME_DIR is not set (a root shell, su, a container) and
// then uses a folder of its own in /tmp; the user's private runtime folder takes its place.
void provideRuntimeFolder() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  std::string reason;
  if (const auto folder = platform::privateRuntimeFolder(&reason))
    setenv("XDG_RUNTIME_DIR", folder->c_str(), 1);
}

}  // namespace

QString NoDisplayReason(int argc, char** argv) {
  if (!namedWindowSystem(argc, argv).isEmpty()) return {};
  return QStringLiteral(
      "no display (DISPLAY is not set); start it in a desktop session, or with "
      "QT_QPA_PLATFORM=offscreen to draw without one");
}

std::unique_ptr<QApplication> OpenWindowedApplication(const char* program, int& argc,
                                                      char** argv) {
  g_program = program;
  if (const QString reason = NoDisplayReason(argc, argv); !reason.isEmpty()) cannotOpen(reason);
  provideRuntimeFolder();
  g_startFailure = namedWindowSystem(argc, argv);
  std::vector<HeldMessage> held;
  g_held = &held;
  g_previous = qInstallMessageHandler(holdPlatformMessages);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(g_previous);
  g_held = nullptr;
  for (const HeldMessage& message : held) replay(message);
  return application;
}

}  // namespace bellmor::startup
