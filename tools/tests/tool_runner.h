// Runs the bellmor tool in a sandbox of its own: a temporary folder that holds the simulated
// machine's state, the profile and the drive root, and is the tool's working folder.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct ToolResult {
  int exitCode = -1;
  QString out;
  QString err;
};

class ToolSandbox {
 public:
  ToolSandbox();
  bool valid() const { return folder_.isValid(); }
  QString path(const QString& name) const { return folder_.filePath(name); }
  QString stateFolder() const { return path(QStringLiteral("state")); }
  QString profileFile() const { return path(QStringLiteral("config/Hartwell/Dunmore.conf")); }
  QString driveRoot() const { return path(QStringLiteral("drives")); }

  // `environment` adds variables ("NAME=value") to the sandbox's.
  ToolResult run(const QStringList& arguments, const QStringList& environment = {}) const;
  // Another program in the same sandbox.
  ToolResult runProgram(const QString& program, const QStringList& arguments,
                        const QStringList& environment = {}) const;

 private:
  QTemporaryDir folder_;
};
