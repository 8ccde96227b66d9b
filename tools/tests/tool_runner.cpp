/*
 * Runs a program as a child process in the sandbox's folder and collects its exit code and output.
 * run passes the tool's path to runProgram, which lays the sandbox's variables over the inherited
 * environment, starts the program and waits for it.
 */
#include "tool_runner.h"

#include <QProcess>
#include <QProcessEnvironment>

ToolSandbox::ToolSandbox() = default;

ToolResult ToolSandbox::run(const QStringList& arguments, const QStringList& extra) const {
  return runProgram(QStringLiteral(BELLMOR_TOOL_PATH), arguments, extra);
}

ToolResult ToolSandbox::runProgram(const QString& program, const QStringList& arguments,
                                   const QStringList& extra) const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("BELLMOR_SIM_STATE_DIR"), stateFolder());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
  environment.insert(QStringLiteral("BELLMOR_DRIVE_ROOT"), driveRoot());
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  // Inserted last, so that they override the sandbox's. The split is at the first '=': "A=b=c"
  // sets A to "b=c".
  for (const QString& variable : extra)
    environment.insert(variable.section(QLatin1Char('='), 0, 0),
                       variable.section(QLatin1Char('='), 1));
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(folder_.path());
  process.start(program, arguments);
  ToolResult result;
  // Also false when the program could not be started; exitCode then keeps its -1.
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    result.err = QStringLiteral("tool did not finish");
    return result;
  }
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.out = QString::fromUtf8(process.readAllStandardOutput());
  result.err = QString::fromUtf8(process.readAllStandardError());
  return result;
}
