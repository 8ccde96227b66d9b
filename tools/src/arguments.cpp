/*
 * Parses a subcommand's words once with Qt's parser and keeps the values by declared option.
 * Nothing is reported while parsing: a problem is stored, the subcommand takes the options it
 * knows, and checkRest then turns a stored problem, an untaken option or a wrong operand count
 * into a usage error, so it must run after the takes. For commands with actions, runAction first
 * picks the action by the first operand. The last functions put the library's result indexes into
 * text and JSON.
 */
#include <QCommandLineParser>
#include <QJsonObject>
#include <cctype>
#include <iostream>
#include <stdexcept>

#include "bellmor_common.h"
#include "command.h"
#include "number_text.h"

namespace bellmor::tool {
namespace {

// Words reach Qt's parser as Latin-1, one character per byte, so that a file name that is not
// valid in the locale's encoding comes back byte for byte; option names are ASCII either way.
QString fromWord(const std::string& word) {
  return QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
}

// The way back is lossless only for text that came through fromWord: characters above U+00FF have
// no Latin-1 byte.
std::string toWord(const QString& text) {
  return text.toLatin1().toStdString();
}

// One character gets one dash and longer names two: "x" becomes "-x", "colour" becomes "--colour".
std::string spelled(const QString& name) {
  return (name.size() == 1 ? "-" : "--") + name.toStdString();
}

// A letter of 0 means the option has only its long name; a null valueName makes it a flag.
QCommandLineOption parserOption(const Option& option) {
  QStringList names;
  if (option.letter != 0) names << QString(QChar::fromLatin1(option.letter));
  names << QString::fromLatin1(option.name);
  return option.valueName ? QCommandLineOption(names, QString::fromUtf8(option.help),
                                               QString::fromLatin1(option.valueName))
                          : QCommandLineOption(names, QString::fromUtf8(option.help));
}

// Qt's "Missing value after '--board'." as a usage message: "missing value after '--board'".
std::string usageText(const QString& errorText) {
  std::string text = errorText.toStdString();
  // The cast matters: std::tolower is undefined for a negative char other than EOF.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

Arguments::Arguments(const Command& command, const std::vector<std::string>& words) {
  QCommandLineParser parser;
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
  parser.addOption(help);
  // This vector, command.options and given_ run in parallel: index i means the same option in all
  // three, which the loops further down rely on.
  std::vector<QCommandLineOption> options;
  for (const Option& option : command.options) {
    options.push_back(parserOption(option));
    parser.addOption(options.back());
    given_.push_back({option.name, false, {}});
  }
  // Qt takes the first entry as the program's name and does not parse it, so without this one the
  // first word would be lost.
  QStringList list{QStringLiteral("bellmor")};
  for (const std::string& word : words) list << fromWord(word);
  // parse only returns false on an error, where process would end the program. If several options
  // are unknown, the first is named.
  if (!parser.parse(list)) {
    const QStringList unknown = parser.unknownOptionNames();
    problem_ = unknown.isEmpty() ? usageText(parser.errorText())
                                 : "unknown option '" + spelled(unknown.first()) + "'";
  }
  help_ = parser.isSet(help);
  for (size_t i = 0; i < options.size(); ++i)
    for (const QString& value : parser.values(options[i])) given_[i].values.push_back(toWord(value));
  // A flag has no values: it was given when Qt's parser saw it.
  for (size_t i = 0; i < options.size(); ++i)
    if (command.options[i].valueName == nullptr && parser.isSet(options[i]))
      given_[i].values.push_back({});
  for (const QString& operand : parser.positionalArguments()) operands_.push_back(toWord(operand));
  // Looks at the first word as typed, since the parser separates options from operands. A lone "-"
  // and "--" do not count as options.
  startsWithOption_ = !words.empty() && words[0].size() > 1 && words[0][0] == '-' &&
                      words[0] != "--";
}

// Leading dashes are dropped, so "--json" finds "json"; the name needs at least one other
// character, or substr throws. The pointer refers into given_, which must not grow while it is
// used.
Arguments::Given* Arguments::find(const std::string& spelledName) {
  const std::string name = spelledName.substr(spelledName.find_first_not_of('-'));
  for (Given& given : given_)
    if (given.name == name) return &given;
  // A subcommand asks only for the options it declares in commands.cpp.
  throw std::logic_error("option " + spelledName + " is not declared by this subcommand");
}

// Marks the option as taken even when it was not given, which does no harm: untakenOption looks
// only at options that have values.
bool Arguments::takeFlag(const std::string& name) {
  Given* given = find(name);
  given->taken = true;
  return !given->values.empty();
}

std::optional<std::string> Arguments::takeOption(const std::string& name) {
  Given* given = find(name);
  given->taken = true;
  if (given->values.empty()) return std::nullopt;
  // The last value wins: "--board 1 --board 2" gives "2".
  return given->values.back();
}

std::optional<std::string> Arguments::untakenOption() const {
  for (const Given& given : given_)
    if (!given.taken && !given.values.empty()) return "--" + given.name;
  return std::nullopt;
}

int fail(int status, const std::string& message) {
  std::cerr << "bellmor: " << message << "\n";
  return status;
}

int usageError(const Command& command, const std::string& message) {
  std::cerr << "bellmor " << command.name << ": " << message << "\n"
            << "usage: bellmor " << command.usage << "\n"
            << "(bellmor " << command.name << " --help for more)\n";
  return kUsage;
}

// Both bounds are inclusive. A parse problem comes first, because the operand count may only be
// its consequence. With most = 1 and operands a and b, rest()[1] names b, the first one too many.
int checkRest(const Command& command, const Arguments& arguments, size_t least, size_t most) {
  if (arguments.problem()) return usageError(command, *arguments.problem());
  if (const auto untaken = arguments.untakenOption())
    return usageError(command, "unknown option '" + *untaken + "'");
  const size_t count = arguments.rest().size();
  if (count < least) return usageError(command, "too few arguments");
  if (count > most)
    return usageError(command, "unexpected argument '" + arguments.rest()[most] + "'");
  return kSuccess;
}

// The action's word is not removed, so the action finds it as its first operand and must count it
// in checkRest.
int runAction(const Command& command, Arguments& arguments) {
  const std::vector<Action>& actions = command.actions;
  std::string choices;
  for (size_t i = 0; i < actions.size(); ++i) {
    // Two actions read "'a' or 'b'", three read "'a', 'b' or 'c'".
    const char* separator = i == 0 ? "" : i + 1 == actions.size() ? " or " : ", ";
    choices += separator + ("'" + std::string(actions[i].name) + "'");
  }
  if (arguments.rest().empty()) return usageError(command, "say " + choices);
  if (arguments.startsWithOption())
    return usageError(command, "say " + choices + " before any option");
  const std::string& word = arguments.rest()[0];
  for (const Action& action : actions)
    if (word == action.name) return action.run(arguments);
  return usageError(command, "unknown action '" + word + "'");
}

// Indexes are negated codes: -7 without a message becomes "result code 7". Widening to long before
// negating avoids overflow at INT_MIN where long is wider than int.
std::string resultMessage(int index) {
  const char* message = bellmor_result_message(index);
  return message ? message : "result code " + std::to_string(-static_cast<long>(index));
}

void addResultJson(QJsonObject& object, int index) {
  const char* name = bellmor_result_name(index);
  object["result"] = -index;
  // A code without a name gives null, so the key is present either way.
  object["name"] = name ? QJsonValue(QString::fromUtf8(name)) : QJsonValue(QJsonValue::Null);
  object["message"] = QString::fromStdString(resultMessage(index));
}

std::optional<long> parseInteger(const std::string& text) {
  return config::wholeNumber(text);
}

}  // namespace bellmor::tool
