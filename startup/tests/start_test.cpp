// The programs as a user meets them on a machine without a display: --version and --help
// answer, and a windowed program says in one line why it cannot open a window.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "bellmor_version.h"

namespace {

struct Outcome {
  int exitCode = -1;
  QProcess::ExitStatus status = QProcess::CrashExit;
  QString out;
  QString err;
};

// Runs `program` with DISPLAY set to `display` (unset when empty) and no other way to a window,
// and without XDG_RUNTIME_DIR (as in a root shell), its state folder in a temporary folder.
Outcome runProgram(const QString& program, const QStringList& arguments,
                   const QString& display = {}) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
    environment.remove(QString::fromLatin1(name));
  const QTemporaryDir state;
  environment.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
  if (!display.isEmpty()) environment.insert(QStringLiteral("DISPLAY"), display);
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  Outcome result;
  if (!process.waitForFinished(20000)) {
    process.kill();
    process.waitForFinished();
    return result;
  }
  result.exitCode = process.exitCode();
  result.status = process.exitStatus();
  result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
  result.err = QString::fromLocal8Bit(process.readAllStandardError());
  return result;
}

struct Program {
  const char* name;
  const char* path;
  bool windowed;
};

const Program kPrograms[] = {
    {"bellmor", BELLMOR_TOOL, false},
    {"Dunmore", DUNMORE_PROGRAM, true},
    {"daq-host", DAQ_HOST_PROGRAM, true},
};

TEST(Startup, EveryProgramShowsTheProjectVersionWithoutADisplay) {
  for (const Program& program : kPrograms) {
    const Outcome version =
        runProgram(QString::fromLatin1(program.path), {QStringLiteral("--version")});
    EXPECT_EQ(version.status, QProcess::NormalExit) << program.name;
    EXPECT_EQ(version.exitCode, 0) << program.name << ": " << version.err.toStdString();
    EXPECT_EQ(version.out, QStringLiteral("%1 %2\n").arg(QLatin1String(program.name),
                                                         QStringLiteral(BELLMOR_VERSION)));
    const Outcome help = runProgram(QString::fromLatin1(program.path), {QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0) << program.name << ": " << help.err.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("--version"))) << help.out.toStdString();
    // The usage line names the program as users call it, not the path it was started by.
    const QString usage = help.out.section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(usage.contains(QStringLiteral(": %1 ").arg(QLatin1String(program.name))) &&
                !usage.contains(QLatin1Char('/')))
        << usage.toStdString();
  }
}

TEST(Startup, AWindowedProgramWithoutADisplaySaysSoInOneLineAndEndsWithStatusOne) {
  for (const Program& program : kPrograms) {
    if (!program.windowed) continue;
    // No display at all, one that nobody serves, and a window system of Qt's that does not load.
    const struct {
      QString display;
      QStringList arguments;
    } starts[] = {{{}, {}},
                  {QStringLiteral(":97"), {}},
                  {{}, {QStringLiteral("-platform"), QStringLiteral("none-such")}}};
    for (const auto& [display, arguments] : starts) {
      const Outcome start = runProgram(QString::fromLatin1(program.path), arguments, display);
      const std::string where = std::string(program.name) + " DISPLAY=" + display.toStdString() +
                                " " + arguments.join(' ').toStdString();
      EXPECT_EQ(start.status, QProcess::NormalExit) << where;
      EXPECT_EQ(start.exitCode, 1) << where;
      EXPECT_TRUE(start.err.startsWith(
          QStringLiteral("%1: cannot open a window: ").arg(QLatin1String(program.name))))
          << where << ": " << start.err.toStdString();
      EXPECT_EQ(start.err.count(QLatin1Char('\n')), 1) << where << ": " << start.err.toStdString();
      EXPECT_TRUE(start.out.isEmpty()) << where;
    }
  }
}

// With a window system, an option the program does not know is bad usage: one line naming it, and
// status 2, as for the tool.
TEST(Startup, AWindowedProgramRefusesAnUnknownOptionWithStatusTwo) {
  for (const Program& program : kPrograms) {
    if (!program.windowed) continue;
    const Outcome start = runProgram(
        QString::fromLatin1(program.path),
        {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--bogus")});
    EXPECT_EQ(start.status, QProcess::NormalExit) << program.name;
    EXPECT_EQ(start.exitCode, 2) << program.name << ": " << start.err.toStdString();
    // One line: no warning of Qt's about the missing XDG_RUNTIME_DIR before it.
    EXPECT_TRUE(start.err.startsWith(QStringLiteral("%1: ").arg(QLatin1String(program.name))) &&
                start.err.contains(QStringLiteral("unknown option '--bogus'")) &&
                start.err.count(QLatin1Char('\n')) == 1)
        << program.name << ": " << start.err.toStdString();
    EXPECT_TRUE(start.out.isEmpty()) << program.name;
  }
}

}  // namespace
