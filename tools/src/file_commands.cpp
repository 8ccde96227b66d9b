// new and print: settings files without a board.
#include <QFile>
#include <QJsonDocument>
#include <iostream>

#include "output.h"
#include "profile.h"
#include "setting_files.h"
#include "setting_json.h"
#include "setting_report.h"
#include "subcommands.h"

namespace bellmor::tool {
namespace {

// The JSON text from a file, or from standard input for "-"; false after reporting.
bool ReadJsonText(const std::string& source, QByteArray& text) {
  QFile file(QFile::decodeName(source.c_str()));
  const bool opened =
      source == "-" ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
  if (!opened) {
    Fail(kFailure, source + ": " + file.errorString().toStdString());
    return false;
  }
  text = file.readAll();
  return true;
}

bool SettingFromJsonSource(const std::string& source, config::BoardSetting& setting) {
  QByteArray text;
  if (!ReadJsonText(source, text)) return false;
  const std::string where = source == "-" ? "standard input" : source;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError) {
    Fail(kFailure, where + ": not JSON (" + error.errorString().toStdString() + " at offset " +
                       std::to_string(error.offset) + ")");
    return false;
  }
  if (!document.isObject()) {
    Fail(kFailure, where + ": not the JSON object that 'bellmor print --json' writes");
    return false;
  }
  if (const auto problem = SettingFromJson(document.object(), setting)) {
    Fail(kFailure, where + ": " + *problem);
    return false;
  }
  return true;
}

}  // namespace

int RunNew(Arguments& arguments) {
  const Command& command = CommandNamed("new");
  const bool json = arguments.TakeFlag("--json");
  if (const int status = CheckRest(command, arguments, 1, json ? 2 : 1)) return status;
  const std::string& path = arguments.Rest()[0];
  config::BoardSetting setting;
  std::string from;
  if (json) {
    const std::string source = arguments.Rest().size() > 1 ? arguments.Rest()[1] : "-";
    if (!SettingFromJsonSource(source, setting)) return kFailure;
    from = source == "-" ? "standard input" : source;
  } else {
    bool readable = true;
    setting = config::ReadProfile(&readable);
    if (!readable)
      std::cerr << "bellmor: warning: could not read the profile " << config::ProfileLocation()
                << "; its values that were not read are the defaults\n";
    from = "the profile";
  }
  if (!SaveSettingOrReport(path, setting)) return kFailure;
  std::cout << "Created " << path << " from " << from << " (board " << setting.m_boardNumber
            << ").\n";
  return kSuccess;
}

int RunPrint(Arguments& arguments) {
  const Command& command = CommandNamed("print");
  const bool json = arguments.TakeFlag("--json");
  if (const int status = CheckRest(command, arguments, 1, 1)) return status;
  config::BoardSetting setting;
  if (!LoadSettingOrReport(arguments.Rest()[0], setting)) return kFailure;
  if (json)
    PrintJson(SettingJson(setting));
  else
    PrintSetting(setting, std::cout);
  return kSuccess;
}

}  // namespace bellmor::tool
