/*
 * Runs the bellmor tool as a child process and checks what its user gets: the exit code, the text
 * on each output stream, the JSON and the files left behind. Each test has its own sandbox, in
 * which the simulated machine and the profile persist from one run to the next, so the order of
 * the runs matters: an apply decides what a later show reports and what a later new takes as
 * defaults. Settings files are made by the tool, changed through the config library and handed
 * back to the tool. The checks expect exit code 1 for an operation that failed and 2 for bad
 * usage.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "fake_sysfs.h"
#include "settings_file.h"
#include "tool_runner.h"

namespace {

using bellmor::config::BoardSetting;
using bellmor::config::FileStatus;

// The test framework builds a new object of this class for each test, and with it a new temporary
// folder, so no test sees another's cards, profile or files.
class ToolTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sandbox_.valid()); }

  // A settings file made by `bellmor new` (the empty profile's defaults), then changed.
  template <typename Change>
  QString settingFile(const char* name, Change change) {
    // The tool takes the defaults from the profile in the sandbox. Before the first apply they are
    // its built-in ones; afterwards they are what that apply stored, down to the board number.
    const QString file = sandbox_.path(QString::fromLatin1(name));
    const ToolResult made = sandbox_.run({QStringLiteral("new"), file});
    // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in void
    // functions. A failure is recorded and the helper goes on.
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    BoardSetting setting;
    EXPECT_EQ(bellmor::config::loadSettingsFile(file, setting), FileStatus::Ok);
    change(setting);
    EXPECT_EQ(bellmor::config::saveSettingsFile(file, setting), FileStatus::Ok);
    return file;
  }
  // Uses one fixed name, so a second call in a test overwrites the first file.
  QString defaultFile() {
    return settingFile("default.bmr", [](BoardSetting&) {});
  }
  static QJsonObject jsonOutput(const ToolResult& result) {
    // Text that is not JSON gives an empty object, and a field read from it gives the default of
    // its conversion. Checks that expect false or 0 therefore pass another default, as in
    // toBool(true) or toInt(-1), so that an absent field fails them.
    return QJsonDocument::fromJson(result.out.toUtf8()).object();
  }

  ToolSandbox sandbox_;
};

TEST_F(ToolTest, NewWritesTheProfileDefaultsAndPrintShowsThem) {
  const QString file = defaultFile();
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray bytes = written.readAll();
  // 56 values of four bytes: the board number, four clock frequencies, six fields for each of
  // eight channels, the pacer's source and divider, and the band pass mode.
  ASSERT_EQ(bytes.size(), 224);
  // Little-endian: the board number 1 as 01 00 00 00, then the first clock's 100000.0 as the float
  // 00 50 C3 47. fromHex skips the blank.
  EXPECT_EQ(bytes.left(8), QByteArray::fromHex("0100000000 50C347"));

  const ToolResult text = sandbox_.run({QStringLiteral("print"), file});
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_TRUE(text.out.contains(QStringLiteral("Board 1")));
  EXPECT_TRUE(text.out.contains(QStringLiteral(
      "      7  no      DC           1  3F Elliptic 100kHz  Internal Clock 1  1000.00")))
      << text.out.toStdString();
  EXPECT_TRUE(text.out.contains(QStringLiteral("Internal Clock 4        100000.0")));
  // What apply would send: every channel on internal clock 1 at 1000 Hz with ratio 50.
  EXPECT_TRUE(text.out.contains(QStringLiteral("Internal Clock 1        100000.0        50000.0")))
      << text.out.toStdString();
  // A divider of 0 reads as no pacer output, not as a division.
  EXPECT_TRUE(text.out.contains(
      QStringLiteral("Pacer clock: source Internal Clock 1, divider 0, output 0.0 Hz")));

  const QJsonObject json =
      jsonOutput(sandbox_.run({QStringLiteral("print"), file, QStringLiteral("--json")}));
  EXPECT_EQ(json[QStringLiteral("boardNumber")].toInt(), 1);
  // The JSON array counts from 0, so entry 0 is Internal Clock 1: 1000 Hz x 50 = 50000 Hz, not the
  // 100000 Hz in the file.
  EXPECT_EQ(json[QStringLiteral("appliedClockFrequencies")].toArray()[0].toDouble(), 50000.0);
  const QJsonArray channels = json[QStringLiteral("channels")].toArray();
  ASSERT_EQ(channels.size(), 8);
  EXPECT_EQ(
      channels[3].toObject()[QStringLiteral("gain")].toObject()[QStringLiteral("text")].toString(),
      QStringLiteral("1"));
  EXPECT_EQ(channels[3].toObject()[QStringLiteral("fc")].toDouble(), 1000.0);
}

// After "--" every word is a file, even one that looks like an option.
TEST_F(ToolTest, DoubleDashEndsTheOptions) {
  const QString dashed = QStringLiteral("--json");
  // The name is relative, and the tool's working folder is the sandbox's, so the file must appear
  // at sandbox_.path.
  const ToolResult created = sandbox_.run({QStringLiteral("new"), QStringLiteral("--"), dashed});
  ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
  EXPECT_TRUE(QFile::exists(sandbox_.path(dashed)));
  // The same word in both roles: before "--" it asks for JSON, after it it names the file to
  // print.
  const QJsonObject json = jsonOutput(sandbox_.run(
      {QStringLiteral("print"), QStringLiteral("--json"), QStringLiteral("--"), dashed}));
  EXPECT_EQ(json[QStringLiteral("boardNumber")].toInt(), 1);
  const ToolResult extra =
      sandbox_.run({QStringLiteral("print"), QStringLiteral("--"), dashed, QStringLiteral("-x")});
  // After "--" the word -x is a second file, for which print has no place. The complaint is
  // therefore about an argument, not about an unknown option.
  EXPECT_EQ(extra.exitCode, 2);
  EXPECT_TRUE(extra.err.contains(QStringLiteral("unexpected argument '-x'")))
      << extra.err.toStdString();
}

// Every usual spelling of an option reaches the subcommand alike; a flag takes no value.
TEST_F(ToolTest, OptionsTakeTheirValueInEveryUsualSpelling) {
  // The second board makes the number visible: if a spelling lost its value, show would report
  // board 1 or fail.
  ASSERT_EQ(sandbox_.run({QStringLiteral("cards"), QStringLiteral("add")}).exitCode, 0);
  const QStringList spellings[] = {
      {QStringLiteral("--board"), QStringLiteral("2"), QStringLiteral("--json")},
      {QStringLiteral("--board=2"), QStringLiteral("-j")},
      {QStringLiteral("-b"), QStringLiteral("2"), QStringLiteral("-j")},
      {QStringLiteral("-b2"), QStringLiteral("--json")},
  };
  for (const QStringList& options : spellings) {
    const ToolResult result = sandbox_.run(QStringList{QStringLiteral("show")} + options);
    EXPECT_EQ(result.exitCode, 0) << options.join(' ').toStdString() << ": "
                                  << result.err.toStdString();
    EXPECT_EQ(jsonOutput(result)[QStringLiteral("board")].toInt(), 2)
        << options.join(' ').toStdString();
  }
  // A value given to a flag is an error even when it looks like a harmless "yes".
  const ToolResult flagValue = sandbox_.run({QStringLiteral("show"), QStringLiteral("--json=1")});
  EXPECT_EQ(flagValue.exitCode, 2);
  EXPECT_TRUE(flagValue.err.contains(QStringLiteral("unexpected value after '--json'")))
      << flagValue.err.toStdString();
  const ToolResult missing = sandbox_.run({QStringLiteral("show"), QStringLiteral("-b")});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_TRUE(missing.err.contains(QStringLiteral("missing value after '-b'")))
      << missing.err.toStdString();
  // An option that the action does not use is refused, not ignored.
  const ToolResult unused =
      sandbox_.run({QStringLiteral("cards"), QStringLiteral("reset"), QStringLiteral("--kind=x")});
  // cards add knows --kind, cards reset does not: options are checked against the action, not
  // against the whole subcommand.
  EXPECT_EQ(unused.exitCode, 2);
  EXPECT_TRUE(unused.err.contains(QStringLiteral("unknown option '--kind'")))
      << unused.err.toStdString();
}

TEST_F(ToolTest, BadFilesAndBadUsageFailWithMessages) {
  // 100 zero bytes, fewer than the 224 of a settings file.
  const QString shortFile = sandbox_.path(QStringLiteral("short.bmr"));
  QFile file(shortFile);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(100, '\0'));
  file.close();
  // `message` need only occur somewhere in the error text. The short "board" therefore asks no
  // more than that the complaint name the option.
  struct Case {
    QStringList arguments;
    int exitCode;
    const char* message;
  } cases[] = {
      {{QStringLiteral("print"), shortFile}, 1, "Unexpected file format."},
      {{QStringLiteral("print"), sandbox_.path(QStringLiteral("none.bmr"))},
       1,
       "Failed to open document. (No such file or directory)"},
      {{QStringLiteral("new"), sandbox_.path(QStringLiteral("none/a.bmr"))},
       1,
       "Failed to save document. (No such file or directory)"},
      {{QStringLiteral("help"), QStringLiteral("frobnicate")}, 2, "unknown command 'frobnicate'"},
      {{QStringLiteral("print")}, 2, "too few arguments"},
      {{QStringLiteral("print"), shortFile, QStringLiteral("--jsn")}, 2, "unknown option '--jsn'"},
      {{QStringLiteral("frobnicate")}, 2, "unknown command 'frobnicate'"},
      {{QStringLiteral("eeprom"), QStringLiteral("write"), QStringLiteral("1")},
       2,
       "write wants the sixteen bytes V0 ... V15, not 1"},
      {{QStringLiteral("show"), QStringLiteral("--board"), QStringLiteral("x")}, 2, "board"},
      {{QStringLiteral("show"), QStringLiteral("--board"), QStringLiteral(" 1")}, 2, "board"},
      {{QStringLiteral("eeprom"), QStringLiteral("--json"), QStringLiteral("read")},
       2,
       "say 'read' or 'write' before any option"},
      {{QStringLiteral("cards"), QStringLiteral("remove")}, 2, "unknown action 'remove'"},
  };
  for (const Case& c : cases) {
    // The case with --jsn also names the short file, yet expects the usage error: options are
    // judged before the file is read. The board number " 1" shows that a leading blank is not
    // skipped.
    const ToolResult result = sandbox_.run(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
    EXPECT_TRUE(result.err.contains(QString::fromLatin1(c.message)))
        << c.arguments.join(' ').toStdString() << ": " << result.err.toStdString();
    // A failed command writes nothing to standard output, so a script that reads it does not take
    // an error for a result.
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
  }
  // Asking for help succeeds although apply's FILE is not given.
  EXPECT_EQ(sandbox_.run({QStringLiteral("apply"), QStringLiteral("--help")}).exitCode, 0);
  const ToolResult help = sandbox_.run({QStringLiteral("help"), QStringLiteral("apply")});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: bellmor apply FILE")))
      << help.out.toStdString();
}

TEST_F(ToolTest, ApplyProgramsTheBoardAndRemembersTheSetting) {
  // m_gain holds a position in the gain list, not the gain itself.
  const QString file = settingFile("a.bmr", [](BoardSetting& s) { s.m_gain[2] = 7; });
  const ToolResult result = sandbox_.run({QStringLiteral("apply"), file, QStringLiteral("--json")});
  ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
  const QJsonObject json = jsonOutput(result);
  EXPECT_EQ(json[QStringLiteral("message")].toString(),
            QStringLiteral("BOARD PROGRAMMED SUCCESSFULLY"));
  // Every channel on internal clock 1 at 1000 Hz with ratio 50.
  EXPECT_EQ(json[QStringLiteral("clockFrequencies")].toArray()[0].toDouble(), 50000.0);
  // No channel uses Internal Clock 2, so it keeps the file's 100000 Hz.
  EXPECT_EQ(json[QStringLiteral("clockFrequencies")].toArray()[1].toDouble(), 100000.0);

  // Opened only after the apply, so that it reads the file that the tool has written.
  QSettings profile(sandbox_.profileFile(), QSettings::IniFormat);
  // The profile's channel keys count from 0: "Gain 2" is m_gain[2].
  EXPECT_EQ(profile.value(QStringLiteral("Bellmor/Gain 2")).toInt(), 7);
  // The clock keys count from 1, so "Clock 1" is the first clock. It is stored as it was sent,
  // 50000 Hz, not as the file has it.
  EXPECT_EQ(profile.value(QStringLiteral("Bellmor/Clock 1")).toString(), QStringLiteral("50000"));

  const ToolResult text = sandbox_.run({QStringLiteral("apply"), file});
  EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
  EXPECT_TRUE(text.out.contains(QStringLiteral("BOARD PROGRAMMED SUCCESSFULLY")));
}

TEST_F(ToolTest, PrintShowsThePacerOutputOfTheClockThatApplySends) {
  // The file says 100000 Hz for internal clock 1; apply sends 1000 Hz x 50 = 50000 Hz.
  const QString file = settingFile("pacer.bmr", [](BoardSetting& s) { s.m_pacerClockDivider = 4; });
  const ToolResult text = sandbox_.run({QStringLiteral("print"), file});
  // 50000 / 4 = 12500. Dividing the file's own 100000 Hz would give 25000, so the number tells
  // which of the two clocks print used.
  EXPECT_TRUE(text.out.contains(
      QStringLiteral("Pacer clock: source Internal Clock 1, divider 4, output 12500.0 Hz")))
      << text.out.toStdString();
  const QJsonObject json =
      jsonOutput(sandbox_.run({QStringLiteral("print"), file, QStringLiteral("--json")}));
  EXPECT_EQ(json[QStringLiteral("pacer")].toObject()[QStringLiteral("output")].toDouble(), 12500.0);
}

TEST_F(ToolTest, ApplyWarnsWhenTheProfileCannotBeStoredButStillProgramsTheBoard) {
  const QString file = defaultFile();
  // A plain file where the profile's folder belongs.
  ASSERT_TRUE(QDir().mkpath(sandbox_.path(QStringLiteral("config"))));
  // With a file of that name in the way, the tool cannot make the folder, and so cannot make the
  // profile inside it.
  QFile blocker(sandbox_.path(QStringLiteral("config/Hartwell")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const ToolResult result = sandbox_.run({QStringLiteral("apply"), file, QStringLiteral("--json")});
  EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
  EXPECT_TRUE(result.err.contains(QStringLiteral("warning: could not store the setting")))
      << result.err.toStdString();
  // The default true makes an absent field fail the check. That the output parses at all shows
  // that the warning stayed off standard output.
  EXPECT_FALSE(jsonOutput(result)[QStringLiteral("profileStored")].toBool(true));
  EXPECT_EQ(jsonOutput(result)[QStringLiteral("result")].toInt(-1), 0);
}

TEST_F(ToolTest, ApplyRefusesAnOutOfRangeCutOffBeforeTouchingProfileOrBoard) {
  const QString file = settingFile("range.bmr", [](BoardSetting& s) {
    // The nearest float is 100000.0078125, just above the limit, and it still prints as 100000.01.
    // It shows that the limit is not applied to a rounded value.
    s.m_fc[5] = 100000.01f;
    s.m_clockSource[5] = 4;  // an external clock does not exempt a channel
  });
  const ToolResult result = sandbox_.run({QStringLiteral("apply"), file});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(result.err.contains(QStringLiteral(
      "bellmor: cut-off out of range on channel 5 (100000.01 Hz; '3F Elliptic 100kHz' takes 0 "
      "to 100000 Hz); nothing was sent to the board")))
      << result.err.toStdString();
  // The range check comes before the profile is written, so a refused setting does not become the
  // default of the next new.
  EXPECT_FALSE(QFile::exists(sandbox_.profileFile()));
}

TEST_F(ToolTest, ApplyChecksTheCutOffThatASharedClockGivesNotTheFilesOwn) {
  const QString file = settingFile("shared.bmr", [](BoardSetting& s) {
    // 90000 Hz x 75 = 6.75 MHz on clock 1. A channel with ratio 50 on that clock gets 6.75 MHz /
    // 50 = 135000 Hz, above its filter's 100000 Hz, although the file asks for 1000 Hz.
    s.m_filterType[0] = s.m_filterType[1] = 7;  // 2F Bessel 66kHz, ratio 75: clock 1 at 6.75 MHz
    s.m_fc[0] = s.m_fc[1] = 90000.0f;
    s.m_fc[2] = 1000.0f;  // channel 2 (ratio 50) on the same clock really runs at 135 kHz
  });
  const ToolResult result = sandbox_.run({QStringLiteral("apply"), file});
  EXPECT_EQ(result.exitCode, 1);
  // The user must be told why a channel's cut-off is not the one in the file.
  EXPECT_TRUE(result.err.contains(QStringLiteral("channel 2 follows the cut-off")))
      << result.err.toStdString();
  // Channels 3 to 7 were not changed here. Their defaults put them on the same clock with the same
  // filter type, so they fail together with channel 2 and share one message.
  EXPECT_TRUE(result.err.contains(
      QStringLiteral("cut-off out of range on channels 2, 3, 4, 5, 6 and 7 (135000 Hz; '3F "
                     "Elliptic 100kHz' takes 0 to 100000 Hz)")))
      << result.err.toStdString();
  EXPECT_FALSE(QFile::exists(sandbox_.profileFile()));
}

TEST_F(ToolTest, ApplyReportsBoardErrorsAfterWritingTheProfile) {
  // The machine starts with one board, so board 2 does not exist.
  const QString file = settingFile("board2.bmr", [](BoardSetting& s) { s.m_boardNumber = 2; });
  const ToolResult wrongBoard = sandbox_.run({QStringLiteral("apply"), file});
  EXPECT_EQ(wrongBoard.exitCode, 1);
  EXPECT_TRUE(wrongBoard.err.contains(QStringLiteral("ERROR BOARD NUMBER OUT OF RANGE")))
      << wrongBoard.err.toStdString();
  // Unlike a cut-off out of range, a board error shows only once the board is opened, and by then
  // the profile has been written.
  EXPECT_TRUE(QFile::exists(sandbox_.profileFile()));

  // A machine without cards.
  QFile machine(sandbox_.stateFolder() + QStringLiteral("/machine.txt"));
  // The earlier runs have made the state folder. An empty machine file in it is a machine without
  // cards, not a damaged one.
  ASSERT_TRUE(machine.open(QIODevice::WriteOnly | QIODevice::Truncate));
  machine.close();
  const ToolResult noBoard =
      sandbox_.run({QStringLiteral("apply"), defaultFile(), QStringLiteral("--json")});
  EXPECT_EQ(noBoard.exitCode, 1);
  EXPECT_EQ(jsonOutput(noBoard)[QStringLiteral("result")].toInt(), -7);
  EXPECT_TRUE(noBoard.err.contains(QStringLiteral("ERROR NO BOARDS INSTALLED")));
}

TEST_F(ToolTest, CardInUseKeepsTheJsonOnStandardOutputClean) {
  // Makes the state folder. Without it the open below would fail, since O_CREAT makes a file but
  // no folder.
  ASSERT_EQ(sandbox_.run({QStringLiteral("cards"), QStringLiteral("reset")}).exitCode, 0);
  // Another process holds the card: the simulated driver's registration lock of the card.
  const QByteArray lockPath =
      QFile::encodeName(sandbox_.stateFolder() + QStringLiteral("/card-0-10-0.lock"));
  const int lock = open(lockPath.constData(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(lock, 0);
  // The lock belongs to this open file, so the tool, which opens the file for itself, finds it
  // taken. LOCK_NB turns a lock that someone else holds into a failed test instead of a hang.
  ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
  const QString file = defaultFile();
  const QStringList commands[] = {
      {QStringLiteral("apply"), file, QStringLiteral("--json")},
      {QStringLiteral("eeprom"), QStringLiteral("read"), QStringLiteral("--json")}};
  for (const QStringList& command : commands) {
    const ToolResult result = sandbox_.run(command);
    EXPECT_EQ(result.exitCode, 1) << command.join(' ').toStdString();
    EXPECT_TRUE(
        result.err.contains(QStringLiteral("ERROR OPEN DEVICE DRIVER DEVICE ALREADY IN USE")))
        << result.err.toStdString();
    // The driver's own notice about the card must not land in front of the JSON.
    EXPECT_FALSE(result.out.contains(QStringLiteral("already in use\n")))
        << result.out.toStdString();
  }
  const ToolResult apply = sandbox_.run(commands[0]);
  // The parser rejects text before or after the document, so NoError shows that standard output
  // holds the JSON and nothing else.
  QJsonParseError error{};
  const QJsonDocument json = QJsonDocument::fromJson(apply.out.toUtf8(), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << apply.out.toStdString();
  EXPECT_EQ(json.object()[QStringLiteral("result")].toInt(), -27);
  // Closing the descriptor releases the lock. It has to stay open until the last run above is
  // over.
  close(lock);
}

TEST_F(ToolTest, EepromWriteThenReadGivesTheBytesBack) {
  QStringList write = {QStringLiteral("eeprom"), QStringLiteral("write")};
  // Each address gets a byte of its own (1, 11, 21 up to 151), so that swapped addresses would
  // show. Address 5 gets 255, the state of an erased byte.
  for (int a = 0; a < 16; ++a) write << QString::number(a == 5 ? 255 : 10 * a + 1);
  const ToolResult written = sandbox_.run(write);
  ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();

  const ToolResult read =
      sandbox_.run({QStringLiteral("eeprom"), QStringLiteral("read"), QStringLiteral("--json")});
  ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
  const QJsonArray bytes = jsonOutput(read)[QStringLiteral("bytes")].toArray();
  const QJsonArray values = jsonOutput(read)[QStringLiteral("values")].toArray();
  ASSERT_EQ(bytes.size(), 16);
  for (int a = 0; a < 16; ++a) EXPECT_EQ(bytes[a].toInt(), a == 5 ? 255 : 10 * a + 1) << a;
  // "bytes" gives what is stored and "values" what is made of it: the 255 at address 5 counts as a
  // fine value of 0, while the 41 at address 4 is taken as it is.
  EXPECT_EQ(values[5].toInt(), 0);  // erased fine value
  EXPECT_EQ(values[4].toInt(), 41);

  // The first two words are the command, so this replaces value 9. 256 is the smallest number that
  // no longer fits a byte.
  write[2 + 9] = QStringLiteral("256");
  const ToolResult refused = sandbox_.run(write);
  // Refused as bad usage, with exit code 2, not as a failed write.
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_TRUE(refused.err.contains(QStringLiteral("value 9 ('256') is not a byte 0..255")));
}

TEST_F(ToolTest, ClockTestSaysWhereItsFileWentOrWhyItCouldNot) {
  const QString expected = sandbox_.driveRoot() + QStringLiteral("/c/test/fclocktest.txt");
  // The drive root has no c/test folder yet, and clocktest does not make one: it fails and names
  // the full path that it tried.
  const ToolResult missing = sandbox_.run({QStringLiteral("clocktest")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.contains(QStringLiteral("ERROR FILE CREATION ERROR FCLOCKTEST")));
  EXPECT_TRUE(missing.err.contains(expected)) << missing.err.toStdString();

  ASSERT_TRUE(QDir().mkpath(sandbox_.driveRoot() + QStringLiteral("/c/test")));
  const ToolResult made = sandbox_.run({QStringLiteral("clocktest")});
  EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
  EXPECT_TRUE(made.out.contains(expected));
  QFile table(expected);
  ASSERT_TRUE(table.open(QIODevice::ReadOnly));
  // Counts line ends, so the last line is counted only if it is closed by one.
  EXPECT_EQ(table.readAll().count('\n'), 479);
}

TEST_F(ToolTest, ShowMeasuresTheAppliedSettingOnTheSimulatedBoard) {
  const QString file = settingFile("show.bmr", [](BoardSetting& s) {
    s.m_gain[2] = 7;
    s.m_bypass[1] = 1;
    // Both channels of the pair get the same type, clock and cut-off, so no rule for pairs or
    // shared clocks changes what was asked for.
    s.m_filterType[4] = s.m_filterType[5] = 5;  // 2F Butterworth 100kHz, ratio 50
    s.m_clockSource[4] = s.m_clockSource[5] = 1;
    s.m_fc[4] = s.m_fc[5] = 4000.0f;
    s.m_pacerClockDivider = 4;
  });
  ASSERT_EQ(sandbox_.run({QStringLiteral("apply"), file}).exitCode, 0);
  const ToolResult shown = sandbox_.run({QStringLiteral("show"), QStringLiteral("--json")});
  ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
  const QJsonObject json = jsonOutput(shown);
  const QJsonObject words = json[QStringLiteral("controlWords")].toObject();
  // The gain word holds four bits for each channel: code 7 of channel 2 is 7 << 8 = 0x700, and the
  // other channels' codes are 0 here.
  EXPECT_EQ(words[QStringLiteral("gain")].toInteger(), 0x700);
  EXPECT_EQ(words[QStringLiteral("switch")].toInteger(), 0x3F4040FF);
  const QJsonArray clocks = json[QStringLiteral("clocks")].toArray();
  // The pots realise the requested clocks to within the board's tolerances after calibration.
  EXPECT_NEAR(clocks[0].toObject()[QStringLiteral("frequency")].toDouble(), 50000.0, 500.0);
  // Clock 2 is sent 4000 Hz x 50 = 200000 Hz. The tolerances here are one percent of the expected
  // value, because show measures what the pots give, not what was requested.
  EXPECT_NEAR(clocks[1].toObject()[QStringLiteral("frequency")].toDouble(), 200000.0, 2000.0);
  EXPECT_EQ(clocks[0].toObject()[QStringLiteral("testPoint")].toString(), QStringLiteral("TP16"));
  const QJsonArray channels = json[QStringLiteral("channels")].toArray();
  // Channel 1 is bypassed, so its filter is not in the signal's path.
  EXPECT_FALSE(channels[1].toObject()[QStringLiteral("filtered")].toBool());
  EXPECT_NEAR(channels[0].toObject()[QStringLiteral("fc")].toDouble(), 1000.0, 10.0);
  EXPECT_NEAR(channels[5].toObject()[QStringLiteral("fc")].toDouble(), 4000.0, 40.0);
  // Clock 1's 50000 Hz / 4. The divider adds no error, so the clock's one percent carries over.
  EXPECT_NEAR(json[QStringLiteral("pacer")].toObject()[QStringLiteral("output")].toDouble(),
              12500.0, 125.0);

  const ToolResult text = sandbox_.run({QStringLiteral("show")});
  EXPECT_TRUE(text.out.contains(QStringLiteral("Internal Clock 1  TP16")))
      << text.out.toStdString();
  // Used before and after the second card is added: first it must fail, then it must find a board
  // without a setting.
  const QStringList showBoard2 = {QStringLiteral("show"), QStringLiteral("--board"),
                                  QStringLiteral("2"), QStringLiteral("--json")};
  const ToolResult missing = sandbox_.run(showBoard2);
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.contains(QStringLiteral("no simulated board 2")));

  // A board that holds no setting says so instead of showing a reset board's words as one.
  ASSERT_EQ(sandbox_.run({QStringLiteral("cards"), QStringLiteral("add")}).exitCode, 0);
  const ToolResult fresh = sandbox_.run(showBoard2);
  ASSERT_EQ(fresh.exitCode, 0) << fresh.err.toStdString();
  // A board that was never programmed is a valid answer with exit code 0, unlike a board that does
  // not exist.
  EXPECT_FALSE(jsonOutput(fresh)[QStringLiteral("programmed")].toBool(true));
  EXPECT_FALSE(jsonOutput(fresh).contains(QStringLiteral("channels")));
  const ToolResult freshText =
      sandbox_.run({QStringLiteral("show"), QStringLiteral("--board"), QStringLiteral("2")});
  EXPECT_TRUE(freshText.out.contains(QStringLiteral("holds no setting")))
      << freshText.out.toStdString();

  // Each board has its own record: an apply to board 2 leaves board 1's standing.
  const QString bessel = settingFile("bessel.bmr", [](BoardSetting& s) {
    // Type 6 on every channel differs from board 1's type 5 on channel 4, so a mix-up of the two
    // records would show in that channel.
    for (int ch = 0; ch < 8; ++ch) s.m_filterType[ch] = 6;
  });
  // The option overrides the board number in the file, which is still board 1's.
  ASSERT_EQ(sandbox_
                .run({QStringLiteral("apply"), bessel, QStringLiteral("--board"),
                      QStringLiteral("2")})
                .exitCode,
            0);
  const QJsonArray board1 = jsonOutput(sandbox_.run({QStringLiteral("show"), QStringLiteral("--json")}))
                                [QStringLiteral("channels")]
                                    .toArray();
  ASSERT_EQ(board1.size(), 8);
  // Board 1 still reports its own type after the apply to board 2.
  EXPECT_EQ(board1[4].toObject()[QStringLiteral("filterType")].toInt(), 5);
  const QJsonArray board2 = jsonOutput(sandbox_.run(showBoard2))[QStringLiteral("channels")].toArray();
  ASSERT_EQ(board2.size(), 8);
  EXPECT_EQ(board2[4].toObject()[QStringLiteral("filterType")].toInt(), 6);
}

// The board holds one filter bit per pair; what the tool applied is reported only while the board
// still holds what that apply produced.
TEST_F(ToolTest, ShowReportsWhatAnotherProgramLeftAsUnknownNeverAsTheToolsSetting) {
  const QJsonArray noRecord =
      jsonOutput(sandbox_.run({QStringLiteral("show"), QStringLiteral("--json")}))
          [QStringLiteral("channels")]
              .toArray();
  // An empty array here, against eight channels at the end of this test: there the board does hold
  // a setting, but nobody recorded which one.
  EXPECT_TRUE(noRecord.isEmpty());  // a fresh board holds no setting at all

  const QString file = settingFile("elliptic.bmr", [](BoardSetting&) {});
  ASSERT_EQ(sandbox_.run({QStringLiteral("apply"), file}).exitCode, 0);
  const QJsonObject applied =
      jsonOutput(sandbox_.run({QStringLiteral("show"), QStringLiteral("--json")}));
  // The elliptic filter is type 0, which is also what toInt gives for an absent field. The default
  // -1 tells the two apart.
  EXPECT_EQ(applied[QStringLiteral("channels")].toArray()[2].toObject()[QStringLiteral(
                "filterType")].toInt(-1),
            0);
  EXPECT_TRUE(applied[QStringLiteral("lastApply")].toObject()[QStringLiteral("boardHoldsIt")].toBool());

  // A lab's own program sets channel 2 to "2F Butterworth 100kHz" through the board library.
  const ToolResult other =
      sandbox_.runProgram(QStringLiteral(SET_FILTER_TYPE_PATH), {QStringLiteral("2"), QStringLiteral("5")});
  ASSERT_EQ(other.exitCode, 0) << other.err.toStdString();
  const ToolResult shown = sandbox_.run({QStringLiteral("show"), QStringLiteral("--json")});
  ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
  const QJsonObject json = jsonOutput(shown);
  // The record of the apply still exists, but what it produced no longer matches the board.
  EXPECT_FALSE(json[QStringLiteral("lastApply")].toObject()[QStringLiteral("boardHoldsIt")].toBool(true));
  const QJsonArray channels = json[QStringLiteral("channels")].toArray();
  ASSERT_EQ(channels.size(), 8);
  // Only channel 2 was set, yet all eight channels become unknown: once the board differs from the
  // record, the record vouches for none of them.
  for (const QJsonValue& value : channels) {
    const QJsonObject channel = value.toObject();
    // isNull is false for an absent field, so the field must be there and hold null.
    EXPECT_TRUE(channel[QStringLiteral("filterType")].isNull());
    EXPECT_TRUE(channel[QStringLiteral("fc")].isNull());
    EXPECT_EQ(channel[QStringLiteral("unknown")].toObject()[QStringLiteral("filterType")].toString(),
              QStringLiteral("changed since by another program"));
  }
  // The bit can still be read from the board. It tells which group the type belongs to, not the
  // type itself.
  EXPECT_EQ(channels[2].toObject()[QStringLiteral("filterTypeBit")].toInt(), 1);  // what it left
  const ToolResult text = sandbox_.run({QStringLiteral("show")});
  // The name of the last applied type must not appear anywhere in the text, not even as a guess.
  EXPECT_FALSE(text.out.contains(QStringLiteral("3F Elliptic"))) << text.out.toStdString();
  EXPECT_TRUE(text.out.contains(QStringLiteral(
      "Filter types and cut-offs are unknown (changed since by another program): the board holds "
      "only one filter bit per pair, and it no longer holds the last apply by this software "
      "(bellmor at ")))
      << text.out.toStdString();

  // Without any record the reason says so.
  ASSERT_EQ(sandbox_.run({QStringLiteral("cards"), QStringLiteral("reset")}).exitCode, 0);
  // The reset has removed the apply's record, and this call gives the new board a setting that the
  // tool did not make.
  ASSERT_EQ(sandbox_.runProgram(QStringLiteral(SET_FILTER_TYPE_PATH), {QStringLiteral("2"), QStringLiteral("5")})
                .exitCode,
            0);
  const QJsonArray fresh =
      jsonOutput(sandbox_.run({QStringLiteral("show"), QStringLiteral("--json")}))
          [QStringLiteral("channels")]
              .toArray();
  ASSERT_EQ(fresh.size(), 8);
  // The reason differs from the one above: without a record nothing can be said to have changed.
  EXPECT_EQ(fresh[0].toObject()[QStringLiteral("unknown")].toObject()[QStringLiteral("filterType")].toString(),
            QStringLiteral("no record"));
}

TEST_F(ToolTest, CardsAddListAndReset) {
  // The machine starts with one card in slot 10. Without --slot the new card goes to slot 11.
  ASSERT_EQ(sandbox_.run({QStringLiteral("cards"), QStringLiteral("add")}).exitCode, 0);
  ASSERT_EQ(sandbox_
                .run({QStringLiteral("cards"), QStringLiteral("add"), QStringLiteral("--slot"),
                      QStringLiteral("3")})
                .exitCode,
            0);
  const QJsonArray cards =
      jsonOutput(sandbox_.run({QStringLiteral("cards"), QStringLiteral("list"),
                               QStringLiteral("--json")}))[QStringLiteral("cards")]
          .toArray();
  ASSERT_EQ(cards.size(), 3);
  // Numbered in the driver's scan order: by PCI location.
  EXPECT_EQ(cards[0].toObject()[QStringLiteral("slot")].toInt(), 3);
  // The card in slot 11 was board 2 until the card in slot 3 was added in front of it; now it is
  // board 3. Adding a card can thus renumber the cards behind it.
  EXPECT_EQ(cards[2].toObject()[QStringLiteral("slot")].toInt(), 11);
  EXPECT_EQ(cards[2].toObject()[QStringLiteral("board")].toInt(), 3);
  EXPECT_EQ(cards[0].toObject()[QStringLiteral("calibration")].toArray().size(), 16);

  const ToolResult taken = sandbox_.run({QStringLiteral("cards"), QStringLiteral("add"),
                                         QStringLiteral("--slot"), QStringLiteral("3")});
  // A taken slot is a failed operation, exit code 1. A kind that does not exist, below, is bad
  // usage, exit code 2.
  EXPECT_EQ(taken.exitCode, 1);
  EXPECT_FALSE(taken.err.isEmpty());
  EXPECT_EQ(sandbox_
                .run({QStringLiteral("cards"), QStringLiteral("add"), QStringLiteral("--kind"),
                      QStringLiteral("toaster")})
                .exitCode,
            2);

  // A corrupt state folder is not listed as an empty machine; reset mends it.
  QFile machine(sandbox_.stateFolder() + QStringLiteral("/machine.txt"));
  // The file exists and can be opened, but its content does not parse. This is a different case
  // from the empty file, which stands for a machine without cards.
  ASSERT_TRUE(machine.open(QIODevice::WriteOnly | QIODevice::Truncate));
  machine.write("garbage\n");
  machine.close();
  const ToolResult corrupt =
      sandbox_.run({QStringLiteral("cards"), QStringLiteral("list"), QStringLiteral("--json")});
  EXPECT_EQ(corrupt.exitCode, 1);
  // No empty JSON list either, since a script would read it as a machine without cards.
  EXPECT_TRUE(corrupt.out.isEmpty()) << corrupt.out.toStdString();
  const ToolResult unreadable = sandbox_.run({QStringLiteral("show")});
  EXPECT_EQ(unreadable.exitCode, 1);
  EXPECT_TRUE(unreadable.err.contains(QStringLiteral("cannot read the simulated machine")))
      << unreadable.err.toStdString();

  ASSERT_EQ(sandbox_.run({QStringLiteral("cards"), QStringLiteral("reset")}).exitCode, 0);
  const ToolResult listed = sandbox_.run({QStringLiteral("cards"), QStringLiteral("list")});
  // One line of the list names a card: reset puts back the single card of a new machine and drops
  // the added ones.
  EXPECT_EQ(listed.out.count(QStringLiteral("bellmor")), 1) << listed.out.toStdString();
}

}  // namespace

namespace {

TEST_F(ToolTest, SetEditsFieldsByTheirJsonNamesAndAppliesTheFormsRules) {
  const QString file = defaultFile();
  // One run that covers each way to write a value: plain numbers, "0.3k" and "20 kHz", list texts
  // in any case, "#3" for a position, "*" for every channel, and yes, on and AC for switches.
  const ToolResult set = sandbox_.run(
      {QStringLiteral("set"), file, QStringLiteral("channels.0.fc=2000"),
       QStringLiteral("channels.2.filterType=2f bessel 33KHZ"), QStringLiteral("channels.*.gain=5"),
       QStringLiteral("channels.4.clockSource=#3"), QStringLiteral("channels.4.fc=0.3k"),
       QStringLiteral("channels.3.clockSource=External Clock 2"),
       QStringLiteral("channels.6.acCouple=AC"), QStringLiteral("channels.7.bypass=yes"),
       QStringLiteral("pacer.source=internal clock 3"), QStringLiteral("pacer.divider=4"),
       QStringLiteral("clockFrequencies.2=20 kHz"), QStringLiteral("bandPassMode=on"),
       QStringLiteral("boardNumber=2")});
  ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
  // A change that nobody asked for by name is reported like the others and marked "(follows)".
  EXPECT_TRUE(set.out.contains(QStringLiteral("channels.2.fc: 1000 -> 666.67 (follows)")))
      << set.out.toStdString();
  // The odd channel's own clock source is overruled by its even partner.
  EXPECT_TRUE(set.err.contains(QStringLiteral("warning: channels.3.clockSource follows")))
      << set.err.toStdString();
  BoardSetting s;
  ASSERT_EQ(bellmor::config::loadSettingsFile(file, s), FileStatus::Ok);
  EXPECT_EQ(s.m_boardNumber, 2);
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(s.m_gain[ch], 3) << ch;  // the gain text "5"
  // Only channel 2 was given a filter type; channel 3 is the odd half of its pair and takes it
  // over.
  EXPECT_EQ(s.m_filterType[3], 6);
  // The run asked for External Clock 2 here, but channel 2's Internal Clock 1, position 0, wins.
  // That is what the warning above is about.
  EXPECT_EQ(s.m_clockSource[3], 0);
  // "#3" counts from 0 and so means Internal Clock 4. It was set on channel 4 and reaches channel
  // 5 through the pair.
  EXPECT_EQ(s.m_clockSource[5], 3);
  // The cut-off is shared in a pair as well: channel 1 takes the 2000 Hz of channel 0.
  EXPECT_EQ(s.m_fc[1], 2000.0f);
  EXPECT_EQ(s.m_fc[3], 666.67f);
  EXPECT_EQ(s.m_fc[5], 300.0f);
  EXPECT_EQ(s.m_acCouple[6], 1);
  EXPECT_EQ(s.m_bypass[7], 1);
  // The name counts from 1 and the stored position from 0: "internal clock 3" is 2.
  EXPECT_EQ(s.m_pacerClockSource, 2);
  EXPECT_EQ(s.m_pacerClockDivider, 4);
  EXPECT_EQ(s.m_bandPassMode, 1);
  // Clocks as on Apply: 2000 x 50 and 300 x 50; clock 3 is used by no channel and keeps its value.
  EXPECT_EQ(s.m_clockFrequency[0], 100000.0f);
  EXPECT_EQ(s.m_clockFrequency[3], 15000.0f);
  EXPECT_EQ(s.m_clockFrequency[2], 20000.0f);

  const ToolResult range =
      sandbox_.run({QStringLiteral("set"), file, QStringLiteral("channels.4.fc=150000")});
  // set stores a setting that apply would refuse: it warns and succeeds, so a setting can be
  // edited in several steps.
  EXPECT_EQ(range.exitCode, 0);
  EXPECT_TRUE(range.err.contains(QStringLiteral(
      "warning: cut-off out of range on channels 4 and 5 (150000 Hz; '3F Elliptic 100kHz' takes "
      "0 to 100000 Hz); apply refuses this setting")))
      << range.err.toStdString();
}

TEST_F(ToolTest, SetMakesAnOddChannelFollowOnlyWhereItsPairsListWasSet) {
  // Pairs 1 and 2 hold odd channels unlike their even ones, as a file may.
  const QString file = settingFile("pairs.bmr", [](BoardSetting& s) {
    // Channel 2 has the default type and clock, so channel 3 now differs from its even partner in
    // both.
    s.m_filterType[3] = 9;
    s.m_clockSource[3] = 2;
    s.m_filterType[5] = 4;
  });
  // Channel 0 has no part in the pairs under test; its change shows that a run of set does not by
  // itself bring every pair into line.
  ASSERT_EQ(sandbox_
                .run({QStringLiteral("set"), file, QStringLiteral("channels.0.gain=10"),
                      QStringLiteral("channels.4.filterType=#2")})
                .exitCode,
            0);
  BoardSetting s;
  ASSERT_EQ(bellmor::config::loadSettingsFile(file, s), FileStatus::Ok);
  EXPECT_EQ(s.m_filterType[3], 9);  // the form leaves a pair alone until its even list changes
  EXPECT_EQ(s.m_clockSource[3], 2);
  // Channel 4's list was set, so channel 5 gives up its type 4 for the new type 2.
  EXPECT_EQ(s.m_filterType[5], 2);
}

TEST_F(ToolTest, SetRefusesBadNamesAndValuesAndLeavesTheFileAlone) {
  const QString file = defaultFile();
  QFile original(file);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  // Kept as bytes, so that even a rewrite with equal values in another form would be noticed.
  const QByteArray before = original.readAll();
  original.close();
  // Each assignment has one thing wrong with it, and the message must say what would be accepted.
  struct Case {
    const char* assignment;
    const char* message;
  } cases[] = {
      {"channels.8.gain=1", "no field named 'channels.8.gain'"},
      {"channels.0.gain", "is not NAME=VALUE"},
      {"channels.0.gain=3000", "wants one of '0.5'"},
      // A bare number is an entry's text or nothing, never a position.
      {"channels.0.gain=7", "'500', '1000' (or #0..#10 by position)"},
      {"channels.0.filterType=#14", "(or #0..#13 by position)"},
      {"channels.0.filterType=6", "wants one of '3F Elliptic 100kHz'"},
      {"channels.0.fc=-1", "its filter type '3F Elliptic 100kHz' takes cut-offs from 0 to 100000 Hz"},
      {"channels.0.fc=1e39", "wants a frequency of 0 Hz or more"},
      {"channels.0.fc=nan", "wants a frequency of 0 Hz or more"},
      {"channels.0.fc=0x10", "such as 2000, 2k, 2 kHz or 2.5e3Hz"},
      {"channels.0.fc=2 GHz", "wants a frequency"},
      {"clockFrequencies.1=inf", "wants a frequency of 0 Hz or more"},
      {"channels.0.bypass=2", "wants 1 or 0"},
      {"pacer.divider=256", "wants a whole number 0..255"},
      {"pacer.source=Internal Clock 5", "wants one of"},
      {"boardNumber=0", "wants a whole number 1.."},
  };
  for (const Case& c : cases) {
    // A valid assignment stands in front of the bad one. If set stored each assignment as it read
    // it, channel 1's gain would change before the error is met.
    const ToolResult result =
        sandbox_.run({QStringLiteral("set"), file, QStringLiteral("channels.1.gain=2"),
                      QString::fromLatin1(c.assignment)});
    // The values on both sides of a limit matter: 1e39 is a valid number but beyond the float
    // range, and 256 is one more than the divider can hold.
    EXPECT_EQ(result.exitCode, 2) << c.assignment;
    EXPECT_TRUE(result.err.contains(QString::fromLatin1(c.message)))
        << c.assignment << ": " << result.err.toStdString();
  }
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  // Compared once, after all the cases, so a single run that wrote to the file is enough to fail
  // here.
  EXPECT_EQ(original.readAll(), before);
}

// Any 224 bytes, whatever their values, come back unchanged through print --json and new --json.
TEST_F(ToolTest, SettingsRoundTripThroughJsonByteForByte) {
  // Most of these values are not valid settings. The point is that the conversion neither corrects
  // nor refuses what a file may hold, so that the JSON can stand in for the file.
  const QString file = settingFile("odd.bmr", [](BoardSetting& s) {
    s.m_boardNumber = -5;
    // 0.1 has no exact binary form; it comes back only if enough digits are printed.
    s.m_clockFrequency[0] = 0.1f;
    // Equal to 0.0 in a comparison, so only the comparison of bytes below notices a lost sign.
    s.m_clockFrequency[1] = -0.0f;
    // JSON has no number for an infinity or a NaN, so the tool has to write these in some other
    // way and read them back.
    s.m_clockFrequency[2] = std::numeric_limits<float>::infinity();
    // The smallest positive float, which is lost if anything on the way flushes tiny values to 0.
    s.m_clockFrequency[3] = std::numeric_limits<float>::denorm_min();
    s.m_fc[0] = 3.4028235e38f;
    s.m_fc[1] = 666.67f;
    s.m_fc[2] = -std::numeric_limits<float>::infinity();
    // 2^24 + 1 does not fit a float and is stored as 16777216, from where on neighbouring floats
    // are 2 apart.
    s.m_fc[3] = 16777217.0f;
    s.m_fc[4] = std::numeric_limits<float>::quiet_NaN();
    s.m_gain[4] = 42;
    s.m_filterType[5] = -1;
    // With INT32_MAX below, the ends of the integer range: a path through a narrower type or a
    // float would change them.
    s.m_clockSource[6] = INT32_MIN;
    s.m_bypass[7] = INT32_MAX;
    s.m_pacerClockDivider = 1000;
  });
  const ToolResult printed =
      sandbox_.run({QStringLiteral("print"), QStringLiteral("--json"), file});
  ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();
  QFile json(sandbox_.path(QStringLiteral("odd.json")));
  ASSERT_TRUE(json.open(QIODevice::WriteOnly));
  json.write(printed.out.toUtf8());
  json.close();
  const QString copy = sandbox_.path(QStringLiteral("copy.bmr"));
  const ToolResult made =
      sandbox_.run({QStringLiteral("new"), QStringLiteral("--json"), copy, json.fileName()});
  ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
  QFile a(file), b(copy);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  // Compared as hex text, so that a failure shows which bytes differ. Comparing the loaded values
  // would not do, since a NaN is unequal to itself.
  EXPECT_EQ(a.readAll().toHex(' ').toStdString(), b.readAll().toHex(' ').toStdString());

  // Puts the text into the same JSON file and runs new on it. Truncate matters, because the first
  // document is longer than some of the later texts.
  const auto newFromText = [&](const QByteArray& text) {
    json.open(QIODevice::WriteOnly | QIODevice::Truncate);
    json.write(text);
    json.close();
    return sandbox_.run({QStringLiteral("new"), QStringLiteral("--json"), copy, json.fileName()});
  };

  // A missing field or a broken text is refused and names what is wrong.
  QJsonObject missing = jsonOutput(printed);
  // A field that is left out is not filled in with its default: the JSON must describe the whole
  // setting.
  missing.remove(QStringLiteral("bandPassMode"));
  const ToolResult refused = newFromText(QJsonDocument(missing).toJson());
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.contains(QStringLiteral("bandPassMode: missing")))
      << refused.err.toStdString();
  // The text ends where the value should begin.
  const ToolResult broken = newFromText("{\"boardNumber\": ");
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_TRUE(broken.err.contains(QStringLiteral("not JSON"))) << broken.err.toStdString();

  // A number beyond the float range is refused as set refuses it, not read as an infinity.
  QJsonObject far = jsonOutput(printed);
  QJsonArray channels = far[QStringLiteral("channels")].toArray();
  // Qt's JSON types hand out copies, so the changed channel has to be put back into the array, and
  // the array back into the object.
  QJsonObject first = channels[0].toObject();
  first[QStringLiteral("fc")] = 1e39;
  channels[0] = first;
  far[QStringLiteral("channels")] = channels;
  const ToolResult beyond = newFromText(QJsonDocument(far).toJson());
  // The same 1e39 is exit code 1 here, as bad file content, and 2 from set below, as a bad
  // argument.
  EXPECT_EQ(beyond.exitCode, 1);
  EXPECT_TRUE(beyond.err.contains(QStringLiteral("channels.0.fc: not a frequency")))
      << beyond.err.toStdString();
  const ToolResult set =
      sandbox_.run({QStringLiteral("set"), copy, QStringLiteral("channels.0.fc=1e39")});
  EXPECT_EQ(set.exitCode, 2);
  EXPECT_TRUE(set.err.contains(QStringLiteral("wants a frequency"))) << set.err.toStdString();

  // A source without end is refused once it has given far more than a setting's JSON.
  const ToolResult endless = sandbox_.run(
      {QStringLiteral("new"), QStringLiteral("--json"), copy, QStringLiteral("/dev/zero")});
  // Without a limit on its input, the tool would read on until the sandbox's two minutes for a run
  // are over.
  EXPECT_EQ(endless.exitCode, 1);
  EXPECT_TRUE(endless.err.contains(QStringLiteral("/dev/zero: more than 1024 KiB")))
      << endless.err.toStdString();
}

// A pipe in place of the profile or of its lock file does not block new or apply: the profile is
// left alone with a warning that names the pipe, and the board is still programmed.
TEST_F(ToolTest, APipeInPlaceOfTheProfileIsLeftAloneWithAWarning) {
  // Made before the pipes are in place, so that the warnings below come from the runs under test.
  const QString file = defaultFile();
  const QString profile = sandbox_.profileFile();
  // mkfifo does not make folders, and no apply has made the profile's folder yet.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(profile).path()));
  for (const QString& pipe : {profile, profile + QStringLiteral(".lock")}) {
    SCOPED_TRACE(pipe.toStdString());
    QFile::remove(pipe);
    // Opening a pipe to read waits for a writer, and there is none. A tool that opened it like a
    // plain file would hang.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString warning = pipe + QStringLiteral(": a pipe, not a regular file");
    const ToolResult made =
        sandbox_.run({QStringLiteral("new"), sandbox_.path(QStringLiteral("n.bmr"))});
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    // Both sides are booleans: new must warn when the profile itself is the pipe, and stay silent
    // when only the lock file is, since reading the defaults does not involve the lock.
    EXPECT_EQ(made.err.contains(warning), pipe == profile) << made.err.toStdString();
    const ToolResult applied = sandbox_.run({QStringLiteral("apply"), file});
    EXPECT_EQ(applied.exitCode, 0) << applied.err.toStdString();
    // apply writes the profile and needs the lock for that, so it warns in both cases. The board
    // is programmed all the same, hence the exit code 0.
    EXPECT_TRUE(applied.err.contains(QStringLiteral("could not store the setting in the profile ") +
                                     warning))
        << applied.err.toStdString();
    // Clears the path, so that the second round meets a pipe at the lock file only.
    QFile::remove(pipe);
  }
}

TEST_F(ToolTest, BoardOptionPicksTheBoardAndNamesAMissingOne) {
  const QString file = defaultFile();
  const ToolResult missing =
      sandbox_.run({QStringLiteral("apply"), file, QStringLiteral("--board"), QStringLiteral("3")});
  EXPECT_EQ(missing.exitCode, 1);
  // The library's message alone does not say which number was wrong; the tool adds the number
  // asked for and the number of boards.
  EXPECT_TRUE(missing.err.contains(QStringLiteral(
      "ERROR BOARD NUMBER OUT OF RANGE (board 3 was asked for; the machine has 1 board)")))
      << missing.err.toStdString();
  // The same explanation must come from a command that does not go through apply.
  const ToolResult eeprom = sandbox_.run({QStringLiteral("eeprom"), QStringLiteral("read"),
                                          QStringLiteral("--board"), QStringLiteral("2")});
  EXPECT_EQ(eeprom.exitCode, 1);
  EXPECT_TRUE(eeprom.err.contains(QStringLiteral("board 2 was asked for; the machine has 1 board")))
      << eeprom.err.toStdString();

  ASSERT_EQ(sandbox_.run({QStringLiteral("cards"), QStringLiteral("add")}).exitCode, 0);
  const ToolResult second =
      sandbox_.run({QStringLiteral("apply"), file, QStringLiteral("--board"), QStringLiteral("2")});
  ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
  // The run's board is what the profile remembers; the file keeps its own.
  QSettings profile(sandbox_.profileFile(), QSettings::IniFormat);
  EXPECT_EQ(profile.value(QStringLiteral("Bellmor/Board Number")).toInt(), 2);
  BoardSetting s;
  ASSERT_EQ(bellmor::config::loadSettingsFile(file, s), FileStatus::Ok);
  // --board changes the setting for this run, not the file that it came from.
  EXPECT_EQ(s.m_boardNumber, 1);
  EXPECT_EQ(sandbox_
                .run({QStringLiteral("eeprom"), QStringLiteral("read"), QStringLiteral("--board"),
                      QStringLiteral("2")})
                .exitCode,
            0);
  // 0 is not a board number at all and so is bad usage, exit code 2, whatever the machine holds.
  // Board 3 above was a valid number without a board, exit code 1.
  EXPECT_EQ(
      sandbox_.run({QStringLiteral("apply"), file, QStringLiteral("--board"), QStringLiteral("0")})
          .exitCode,
      2);
}

TEST_F(ToolTest, NewWarnsWhenTheProfileCannotBeRead) {
  // A folder where the profile file belongs.
  ASSERT_TRUE(QDir().mkpath(sandbox_.profileFile()));
  const ToolResult made =
      sandbox_.run({QStringLiteral("new"), sandbox_.path(QStringLiteral("n.bmr"))});
  // The tool falls back on its own defaults, so an unreadable profile does not stop new from
  // making a file.
  EXPECT_EQ(made.exitCode, 0);
  EXPECT_TRUE(made.err.contains(QStringLiteral("warning: could not read the profile")))
      << made.err.toStdString();
  // The sandbox has no c/test folder, so this sweep cannot write its table; its JSON must name the
  // file nevertheless.
  EXPECT_TRUE(sandbox_.run({QStringLiteral("clocktest"), QStringLiteral("--json")})
                  .out.contains(QStringLiteral("\"file\"")));
}

}  // namespace

namespace {

// The measured frequencies of the four internal clocks after applying `file`.
std::vector<double> measuredClocks(const ToolSandbox& sandbox, const QString& file) {
  // Applies on each call, so that the clocks are programmed with the calibration that is in the
  // EEPROM at that moment.
  EXPECT_EQ(sandbox.run({QStringLiteral("apply"), file}).exitCode, 0);
  const ToolResult shown = sandbox.run({QStringLiteral("show"), QStringLiteral("--json")});
  const QJsonArray clocks =
      QJsonDocument::fromJson(shown.out.toUtf8()).object()[QStringLiteral("clocks")].toArray();
  std::vector<double> hertz;
  // On a failed show the list is empty, so callers that index it check its size first.
  for (const auto& clock : clocks)
    hertz.push_back(clock.toObject()[QStringLiteral("frequency")].toDouble());
  return hertz;
}

TEST_F(ToolTest, CalibrateBringsAMiscalibratedBoardWithinOnePercent) {
  // Each clock on a pair of its own, from 50 kHz (divider 10) to 1 MHz.
  const float requested[4] = {50000.0f, 200000.0f, 400000.0f, 1000000.0f};
  const QString file = settingFile("clocks.bmr", [&](BoardSetting& s) {
    // ch / 2 gives channels 0 and 1 clock 0, channels 2 and 3 clock 1, and so on. The cut-off
    // times the ratio gives the clock again: 50000 / 25 = 2000 Hz, and 2000 x 25 = 50000 Hz.
    for (int ch = 0; ch < 8; ++ch) {
      s.m_clockSource[ch] = ch / 2;
      s.m_filterType[ch] = 13;  // ratio 25
      s.m_fc[ch] = requested[ch / 2] / 25.0f;
    }
  });
  // The nominal values in place of the board's own calibration.
  QStringList nominal = {QStringLiteral("eeprom"), QStringLiteral("write")};
  // Even addresses hold the coarse values, set to 128, and odd ones the fine values, set to 0.
  for (int a = 0; a < 16; ++a) nominal << QString::number(a % 2 == 0 ? 128 : 0);
  ASSERT_EQ(sandbox_.run(nominal).exitCode, 0);
  const std::vector<double> before = measuredClocks(sandbox_, file);
  ASSERT_EQ(before.size(), 4u);
  double worst = 0;
  // The largest relative error of the four clocks. One clock that is far off is enough, as chance
  // may bring another close to its request.
  for (int k = 0; k < 4; ++k) worst = std::max(worst, std::fabs(before[k] / requested[k] - 1));
  EXPECT_GT(worst, 0.01);  // the board's pots differ from nominal by 5 % to 30 %

  const ToolResult dry = sandbox_.run({QStringLiteral("calibrate"), QStringLiteral("--json")});
  ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
  // Without --store the command reports the bytes that it found but leaves the EEPROM alone.
  EXPECT_FALSE(jsonOutput(dry)[QStringLiteral("stored")].toBool(true));
  const QJsonArray ranges = jsonOutput(dry)[QStringLiteral("ranges")].toArray();
  // Two ranges for each of the four clocks, as there are two coarse and fine pairs for each in the
  // sixteen bytes.
  ASSERT_EQ(ranges.size(), 8);
  for (const auto& range : ranges)
    EXPECT_LT(std::fabs(range.toObject()[QStringLiteral("after")]
                            .toObject()[QStringLiteral("errorPercent")]
                            .toDouble()),
              0.1);
  // Exactly equal and not just near: with the same bytes and the same setting the pots end up in
  // the same positions.
  EXPECT_EQ(measuredClocks(sandbox_, file), before);  // nothing stored without --store

  const ToolResult stored = sandbox_.run({QStringLiteral("calibrate"), QStringLiteral("--store")});
  ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString();
  EXPECT_TRUE(stored.out.contains(QStringLiteral("Internal Clock 4  R2     TP14")))
      << stored.out.toStdString();
  const std::vector<double> after = measuredClocks(sandbox_, file);
  ASSERT_EQ(after.size(), 4u);
  // The same one percent that the nominal bytes failed to meet above.
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(after[k], requested[k], requested[k] * 0.01) << k;

  // The stored bytes are the ones the factory found for this board's pots.
  const QJsonArray cards =
      jsonOutput(sandbox_.run({QStringLiteral("cards"), QStringLiteral("list"),
                               QStringLiteral("--json")}))[QStringLiteral("cards")]
          .toArray();
  const QJsonArray bytes = jsonOutput(dry)[QStringLiteral("bytes")].toArray();
  // The bytes come from the dry run, so this also ties what it announced to the board's own
  // calibration.
  EXPECT_EQ(cards[0].toObject()[QStringLiteral("calibration")].toArray(), bytes);
}

TEST_F(ToolTest, CalibrateRefusesABoardWithoutAMeter) {
  // The machine has only board 1, so there is no meter to measure a board 2 with.
  const ToolResult missing =
      sandbox_.run({QStringLiteral("calibrate"), QStringLiteral("--board"), QStringLiteral("2")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.contains(QStringLiteral("board 2 has no frequency meter")))
      << missing.err.toStdString();
  // The clocks are numbered 1 to 4. A number outside them is bad usage and is refused with exit
  // code 2.
  EXPECT_EQ(
      sandbox_.run({QStringLiteral("calibrate"), QStringLiteral("--clock"), QStringLiteral("5")})
          .exitCode,
      2);
  // With a real card's back end the simulated meter says nothing about the board's clocks.
  const ToolResult real =
      sandbox_.run({QStringLiteral("calibrate")}, {QStringLiteral("BELLMOR_PCI_BACKEND=linux")});
  // The variable holds for this run only; the sandbox itself is not switched to the Linux back
  // end.
  EXPECT_EQ(real.exitCode, 1);
  EXPECT_TRUE(real.err.contains(QStringLiteral("not the simulated machine")))
      << real.err.toStdString();
}

}  // namespace

namespace {

// The self-test from the command line: every step passes on the simulated board, whose setting
// (as show and eeprom read report it) is the same afterwards; a missing board fails with status 1.
TEST_F(ToolTest, SelfTestPassesAndLeavesTheBoardAsItWas) {
  // A gain code other than the default, so that a self-test that left a reset board behind would
  // change show's output.
  const QString file = settingFile("a.bmr", [](BoardSetting& s) { s.m_gain[4] = 9; });
  ASSERT_EQ(sandbox_.run({QStringLiteral("apply"), file}).exitCode, 0);
  const QStringList show = {QStringLiteral("show"), QStringLiteral("--json")};
  const QStringList eeprom = {QStringLiteral("eeprom"), QStringLiteral("read"), QStringLiteral("-j")};
  // Kept as whole texts: every field that the two commands report is compared, also fields that
  // are added later.
  const QString shownBefore = sandbox_.run(show).out, bytesBefore = sandbox_.run(eeprom).out;
  const ToolResult result = sandbox_.run({QStringLiteral("selftest"), QStringLiteral("--json")});
  EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
  const QJsonObject json = jsonOutput(result);
  EXPECT_TRUE(json[QStringLiteral("passed")].toBool());
  QStringList names;
  for (const QJsonValue& step : json[QStringLiteral("steps")].toArray())
    names << step.toObject()[QStringLiteral("step")].toString();
  // Compares the order as well as the names. The order counts, because later steps are skipped
  // when an earlier one that they need has failed.
  EXPECT_EQ(names.join(' '), QStringLiteral("card i2c-lines pots eeprom calibration clocks"));
  EXPECT_EQ(sandbox_.run(show).out, shownBefore);
  EXPECT_EQ(sandbox_.run(eeprom).out, bytesBefore);

  const ToolResult missing = sandbox_.run({QStringLiteral("selftest"), QStringLiteral("-b"),
                                           QStringLiteral("2")});
  // The report goes to standard output even when the test fails: its table is the result, not an
  // error message.
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.out.contains(
      QRegularExpression(QStringLiteral("card +failed +-8 +ERROR BOARD NUMBER OUT OF RANGE: the "
                                        "machine has 1 board\n"))))
      << missing.out.toStdString();
}

// A first run on a fresh account: plot makes the test sweep's folder itself, and Qt's own
// warnings (no runtime folder) do not reach the user.
TEST_F(ToolTest, PlotDrawsTheSynthesisAndTheMeasuredClocksAsPngAndSvg) {
  // The charts go to a folder fixed at build time and not into the sandbox, which is deleted with
  // the test.
  const QString prefix = QStringLiteral(BELLMOR_PLOT_FOLDER "/bellmor-plot");
  // The second list sets XDG_RUNTIME_DIR to an empty value for this run, in place of whatever the
  // tests' own session has there.
  const ToolResult drawn = sandbox_.run({QStringLiteral("plot"), QStringLiteral("--prefix"), prefix},
                                        {QStringLiteral("XDG_RUNTIME_DIR=")});
  ASSERT_EQ(drawn.exitCode, 0) << drawn.err.toStdString();
  EXPECT_TRUE(drawn.err.isEmpty()) << drawn.err.toStdString();
  // clocktest fails when this folder is absent, so the file shows that plot made the folder before
  // its sweep.
  EXPECT_TRUE(QFile::exists(sandbox_.driveRoot() + QStringLiteral("/c/test/fclocktest.txt")));
  for (const char* chart : {"-synthesis", "-clocks"}) {
    QFile png(prefix + QLatin1String(chart) + QStringLiteral(".png"));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly)) << chart;
    // The eight bytes that begin every PNG file.
    EXPECT_EQ(png.read(8), QByteArray::fromHex("89504E470D0A1A0A")) << chart;
    // size() is the whole file's, whatever has been read. An empty canvas would compress to far
    // less than a drawn chart.
    EXPECT_GT(png.size(), 10000) << chart;
    QFile svg(prefix + QLatin1String(chart) + QStringLiteral(".svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly)) << chart;
    const QByteArray text = svg.readAll();
    EXPECT_TRUE(text.contains("<svg")) << chart;
    EXPECT_TRUE(text.contains("Requested clock frequency")) << chart;
    // The frequency axis is labelled in SI units, a decade a tick.
    for (const char* tick : {">1 Hz<", ">1 kHz<", ">1 MHz<"}) EXPECT_TRUE(text.contains(tick)) << chart << tick;
    EXPECT_TRUE(text.contains("tolerance")) << chart;
  }
  // The sweep drives the board's clocks through its own frequencies, so the setting applied before
  // is gone and the user has to be told.
  EXPECT_TRUE(drawn.out.contains(QStringLiteral("apply a setting to program it again")));
}

// Plots written into a folder that every account shares (sticky, like /tmp) do not follow
// another account's link at their path to overwrite what it points at; the refusal is told once.
TEST_F(ToolTest, PlotRefusesAnotherAccountsLinkInASharedFolder) {
  // Only root can start a process under another user ID, so the test skips itself for everyone
  // else.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second account";
  QTemporaryDir shared;
  ASSERT_TRUE(shared.isValid());
  // Write access for everyone plus the sticky bit. The second account could not place its link
  // here without the first, and the second makes the folder a shared one.
  ASSERT_EQ(chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
  const QString victim = sandbox_.path(QStringLiteral("victim.png"));
  QFile file(victim);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("the victim's own");
  file.close();
  const QString link = shared.filePath(QStringLiteral("p-synthesis.png"));
  // The link is made under user ID 65534, so that it belongs to neither the folder's owner nor the
  // account that runs plot. A link made by this process would not show the case.
  ASSERT_EQ(QProcess::execute(QStringLiteral("setpriv"),
                              {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                               QStringLiteral("--clear-groups"), QStringLiteral("ln"),
                               QStringLiteral("-s"), victim, link}),
            0);
  // The prefix "p" makes the first chart's path p-synthesis.png, which is exactly where the link
  // lies.
  const ToolResult result = sandbox_.run(
      {QStringLiteral("plot"), QStringLiteral("--prefix"), shared.filePath(QStringLiteral("p"))});
  EXPECT_EQ(result.exitCode, 1);
  // Exactly one mention: neither a silent refusal nor a repeat for each attempt to write the
  // chart.
  EXPECT_EQ(result.err.count(QStringLiteral("p-synthesis.png")), 1) << result.err.toStdString();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The content tells whether the link was followed; the exit code alone would not.
  EXPECT_EQ(file.readAll(), QByteArray("the victim's own"));
}

}  // namespace

namespace {

// With the Linux back end, cards list shows the cards that the back end finds in the kernel's
// PCI tree, show shows no simulated board, and both leave the simulated machine alone: its state
// folder is never made.
TEST_F(ToolTest, CardsListShowsWhatTheLinuxBackEndFindsAndNoSimulatedMachine) {
  platform_test::FakeSysfs tree;
  tree.addBellmorCard("0000:02:00.0");
  // A device with other IDs, which the back end has to pass over.
  tree.addDevice("0000:00:03.0", 0x1234, 0x11E8, {}, 0);
  const QStringList linuxBackEnd = {QStringLiteral("BELLMOR_PCI_BACKEND=linux")};
  const ToolResult listed =
      sandbox_.run({QStringLiteral("cards"), QStringLiteral("list")}, linuxBackEnd);
  ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
  EXPECT_TRUE(listed.out.startsWith(QStringLiteral("Driver back end: linux")))
      << listed.out.toStdString();
  // The bus, slot and function are those of the card's folder name: 0000:02:00.0 is shown as
  // 2:0.0.
  EXPECT_TRUE(listed.out.contains(QStringLiteral("    1  0x11B0  0x0200  2:0.0")))
      << listed.out.toStdString();
  EXPECT_FALSE(listed.out.contains(QStringLiteral("Simulated machine")))
      << listed.out.toStdString();
  const QJsonArray cards = jsonOutput(sandbox_.run(
      {QStringLiteral("cards"), QStringLiteral("list"), QStringLiteral("--json")},
      linuxBackEnd))[QStringLiteral("cards")]
                               .toArray();
  // One entry: the other device is not listed, and neither is the card of the simulated machine.
  ASSERT_EQ(cards.size(), 1);
  EXPECT_EQ(cards[0].toObject()[QStringLiteral("bus")].toInt(), 2);
  // show reads only simulated boards: the simulated machine's board is none of these cards.
  const ToolResult shown = sandbox_.run({QStringLiteral("show")}, linuxBackEnd);
  EXPECT_EQ(shown.exitCode, 1);
  EXPECT_TRUE(shown.err.contains(QStringLiteral("board 1 is not simulated")))
      << shown.err.toStdString();
  EXPECT_TRUE(shown.out.isEmpty()) << shown.out.toStdString();
  // No run in this test uses the simulated back end, so a state folder here could come only from a
  // command that touched the simulated machine regardless.
  EXPECT_FALSE(QFileInfo::exists(sandbox_.stateFolder()));
}

}  // namespace

namespace {

// Turns plain words into an argument list, which keeps the longer commands below readable.
QStringList Words(std::initializer_list<const char*> words) {
  QStringList list;
  for (const char* word : words) list << QString::fromLatin1(word);
  return list;
}

// A failed read gives an empty array instead of a failure, so a caller has to check the size
// before relying on the bytes.
QJsonArray CalibrationBytes(const ToolSandbox& sandbox) {
  const ToolResult read = sandbox.run(Words({"eeprom", "read", "--json"}));
  return QJsonDocument::fromJson(read.out.toUtf8()).object()[QStringLiteral("bytes")].toArray();
}

TEST_F(ToolTest, CalibrationWritesAreKeptInAHistoryThatRestoreWritesBack) {
  const QJsonArray original = CalibrationBytes(sandbox_);
  ASSERT_EQ(original.size(), 16);
  // Bytes that differ from the board's own in every place, so that every byte is a change.
  std::array<int, 16> newBytes{};
  QStringList write = Words({"eeprom", "write"});
  for (int a = 0; a < 16; ++a) {
    // Address a gets 100 + a, or 50 + a where the board already holds 100 + a. At address 3 that
    // is 103, or 53 if the board has 103. Either way the byte is valid and differs from the old
    // one.
    newBytes[a] = original[a].toInt() == 100 + a ? 50 + a : 100 + a;
    write << QString::number(newBytes[a]);
  }
  const ToolResult written = sandbox_.run(write);
  ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();

  const ToolResult listed = sandbox_.run(Words({"calibration", "history", "--json"}));
  ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
  const QJsonArray entries = jsonOutput(listed)[QStringLiteral("entries")].toArray();
  // The reads before the write leave no entry: only writes are recorded.
  ASSERT_EQ(entries.size(), 1);
  const QJsonObject first = entries[0].toObject();
  EXPECT_EQ(first[QStringLiteral("program")].toString(), QStringLiteral("bellmor eeprom write"));
  // The old bytes are taken down before they are overwritten. Restoring with --before depends on
  // them, since the EEPROM itself no longer has them.
  EXPECT_EQ(first[QStringLiteral("before")].toArray(), original);
  EXPECT_EQ(first[QStringLiteral("after")].toArray()[15].toInt(), newBytes[15]);
  EXPECT_EQ(first[QStringLiteral("outcome")].toString(), QStringLiteral("written"));
  // Names the card by its place in the machine, not by its board number, which changes when a card
  // is added in front of it.
  EXPECT_EQ(first[QStringLiteral("card")].toString(),
            QStringLiteral("simulated card at PCI 0:10.0"));

  // Back to the bytes from before entry 1; the restore is an entry of its own.
  const ToolResult restored = sandbox_.run(Words({"calibration", "restore", "1", "--before"}));
  ASSERT_EQ(restored.exitCode, 0) << restored.err.toStdString();
  EXPECT_EQ(CalibrationBytes(sandbox_), original);
  const ToolResult text = sandbox_.run(Words({"calibration", "history"}));
  EXPECT_TRUE(text.out.contains(QStringLiteral("bellmor calibration restore (entry 1)")))
      << text.out.toStdString();
  // The text form lists a change as address, old byte and new byte.
  EXPECT_TRUE(text.out.contains(QStringLiteral("0: ") + QString::number(original[0].toInt()) +
                                QStringLiteral("->") + QString::number(newBytes[0])))
      << text.out.toStdString();

  const ToolResult missing = sandbox_.run(Words({"calibration", "restore", "9"}));
  // A whole number without an entry is exit code 1; a word that is no number, or no ID at all, is
  // bad usage and exit code 2.
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.contains(QStringLiteral("has no entry 9"))) << missing.err.toStdString();
  EXPECT_EQ(sandbox_.run(Words({"calibration", "restore", "x"})).exitCode, 2);
  const ToolResult noId = sandbox_.run(Words({"calibration", "restore"}));
  EXPECT_EQ(noId.exitCode, 2);
  EXPECT_TRUE(noId.err.contains(QStringLiteral("restore wants the ID of a history entry")))
      << noId.err.toStdString();
}

TEST_F(ToolTest, NewWarnsOfAMissingBoardAndApplyOfAClockFarFromItsRequest) {
  const QString file = defaultFile();
  // This apply is meant to fail. It is run for what it leaves behind: the profile is written
  // before the board is opened, and so now names board 3.
  ASSERT_EQ(sandbox_.run({QStringLiteral("apply"), file, QStringLiteral("--board"),
                          QStringLiteral("3")})
                .exitCode,
            1);
  const ToolResult made = sandbox_.run({QStringLiteral("new"), sandbox_.path(QStringLiteral("b.bmr"))});
  // The file is made with board 3 in it; the user is only warned, as the card may still be added.
  EXPECT_EQ(made.exitCode, 0);
  EXPECT_TRUE(made.err.contains(
      QStringLiteral("warning: the profile names board 3, but the machine has 1 board")))
      << made.err.toStdString();

  // Pots that run low cannot reach 5 Hz: the clock runs fast, and apply says so.
  QStringList write = Words({"eeprom", "write"});
  // Odd addresses get the fine value 0. The even ones get 128, except 12 and 14, the coarse values
  // of Internal Clock 4, which get 200.
  for (int a = 0; a < 16; ++a) write << QString::number(a % 2 ? 0 : a < 12 ? 128 : 200);
  ASSERT_EQ(sandbox_.run(write).exitCode, 0);
  const QString slow = settingFile("slow.bmr", [](BoardSetting& s) {
    s.m_boardNumber = 1;  // the profile still names board 3
    // Every channel is on Internal Clock 4, so the other three clocks are in use by none.
    for (int ch = 0; ch < 8; ++ch) s.m_clockSource[ch] = 3;
    // The clock requested is 0.1 Hz x 50 = 5 Hz, the figure in the expected warning.
    s.m_fc[0] = 0.1f;
  });
  const ToolResult applied = sandbox_.run({QStringLiteral("apply"), slow});
  // A clock that misses its request is worth a warning but is no error: the board took the
  // setting.
  EXPECT_EQ(applied.exitCode, 0) << applied.err.toStdString();
  EXPECT_TRUE(applied.err.contains(QStringLiteral("warning: Internal Clock 4 lands at")))
      << applied.err.toStdString();
  EXPECT_TRUE(applied.err.contains(QStringLiteral("% from the 5 Hz asked for, with this board's calibration")));
  // The warning must name the clock that is off and no other.
  EXPECT_FALSE(applied.err.contains(QStringLiteral("Internal Clock 1 lands")));
}

}  // namespace
