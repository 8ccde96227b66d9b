// "bellmor boot": the settings stored for the system's boards and their apply at boot, on a
// simulated machine with the boot folder moved into the sandbox.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "settings_file.h"
#include "tool_runner.h"

namespace {

using bellmor::config::BoardSetting;
using bellmor::config::FileStatus;

// Runs the tool as a separate command inside a sandbox and checks exit status, output and stored
// files. Each test gets a fresh fixture, so boot settings and cards don't carry over between
// tests.
class BootTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sandbox_.valid()); }

  QString bootFolder() const { return sandbox_.path(QStringLiteral("etc/bellmor/boot")); }
  // Passes the boot folder through the environment, which keeps the stored settings inside the
  // sandbox; a direct sandbox_.run of "boot" leaves that variable out.
  ToolResult boot(QStringList arguments) const {
    arguments.prepend(QStringLiteral("boot"));
    return sandbox_.run(arguments, {QStringLiteral("BELLMOR_BOOT_DIR=") + bootFolder()});
  }
  // A settings file of the empty profile's defaults with channel 2 on gain index `gain`.
  QString settingWithGain(const char* name, int gain) const {
    const QString file = sandbox_.path(QString::fromLatin1(name));
    // The helper returns a value, so it can't use ASSERT, which needs a void function. A failure
    // here is recorded and the helper goes on.
    EXPECT_EQ(sandbox_.run({QStringLiteral("new"), file}).exitCode, 0);
    BoardSetting setting;
    EXPECT_EQ(bellmor::config::loadSettingsFile(file, setting), FileStatus::Ok);
    setting.m_gain[2] = gain;
    EXPECT_EQ(bellmor::config::saveSettingsFile(file, setting), FileStatus::Ok);
    return file;
  }
  // The gain control word that board `board` holds.
  qint64 gainWord(int board) const {
    const ToolResult shown = sandbox_.run({QStringLiteral("show"), QStringLiteral("--board"),
                                           QString::number(board), QStringLiteral("--json")});
    EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(shown.out.toUtf8()).object();
    // A missing or non-integer word gives -1, which matches none of the expected gain words, so a
    // broken report can't pass for a board that holds 0.
    return json[QStringLiteral("controlWords")].toObject()[QStringLiteral("gain")].toInteger(-1);
  }
  // Resetting leaves a machine with one card, and adding another makes two. It also wipes what the
  // cards held, which the first test uses to stand for a reboot.
  void resetMachineWithTwoCards() const {
    ASSERT_EQ(sandbox_.run({QStringLiteral("cards"), QStringLiteral("reset")}).exitCode, 0);
    ASSERT_EQ(sandbox_.run({QStringLiteral("cards"), QStringLiteral("add")}).exitCode, 0);
  }

  ToolSandbox sandbox_;
};

// Follows boot settings through their whole life: stored for two boards, shown, applied to blank
// cards, cleared one at a time, then applied with nothing left.
TEST_F(BootTest, StoredSettingsAreShownAppliedToTheirBoardsAndCleared) {
  resetMachineWithTwoCards();
  const QString seven = settingWithGain("seven.bmr", 7);
  const QString three = settingWithGain("three.bmr", 3);
  // No board is named here, and the setting ends up as board 1's; the checks on gainWord(1) and
  // board-1.BMR below depend on it.
  ASSERT_EQ(boot({QStringLiteral("set"), seven}).exitCode, 0);
  const ToolResult second = boot({QStringLiteral("set"), three, QStringLiteral("--board=2")});
  ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
  // The stored file is named after the board it is for, not after the source file three.bmr.
  EXPECT_TRUE(QFile::exists(bootFolder() + QStringLiteral("/board-2.BMR")));

  const ToolResult shown = boot({QStringLiteral("show"), QStringLiteral("--json")});
  ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
  const QJsonArray boards =
      QJsonDocument::fromJson(shown.out.toUtf8()).object()[QStringLiteral("boards")].toArray();
  ASSERT_EQ(boards.size(), 2);
  EXPECT_EQ(boards[1].toObject()[QStringLiteral("board")].toInt(), 2);
  // The helper never writes a board number into the file, so the 2 here must come from the --board
  // option given when it was stored.
  EXPECT_EQ(boards[1].toObject()[QStringLiteral("setting")].toObject()[QStringLiteral(
                "boardNumber")].toInt(), 2);
  EXPECT_TRUE(boot({QStringLiteral("show")}).out.contains(QStringLiteral("board 2 at boot")));

  // As after a reboot: the cards hold nothing until the boot apply.
  resetMachineWithTwoCards();
  const ToolResult applied = boot({QStringLiteral("apply")});
  ASSERT_EQ(applied.exitCode, 0) << applied.err.toStdString();
  EXPECT_TRUE(applied.out.isEmpty()) << "every line belongs on standard error";
  EXPECT_EQ(applied.err.count(QStringLiteral("BOARD PROGRAMMED SUCCESSFULLY")), 2)
      << applied.err.toStdString();
  // Channel 2's gain code sits in the third hex digit: code 7 shifted left by 8 bits is 0x700. The
  // other channels add nothing to the word.
  EXPECT_EQ(gainWord(1), 0x700);
  EXPECT_EQ(gainWord(2), 0x200);  // gain index 3 is board code 2

  // Clearing one board must leave the other's file in place; the later clear without a board
  // number then removes what remains.
  ASSERT_EQ(boot({QStringLiteral("clear"), QStringLiteral("--board"), QStringLiteral("1")}).exitCode,
            0);
  EXPECT_FALSE(QFile::exists(bootFolder() + QStringLiteral("/board-1.BMR")));
  EXPECT_TRUE(QFile::exists(bootFolder() + QStringLiteral("/board-2.BMR")));
  ASSERT_EQ(boot({QStringLiteral("clear")}).exitCode, 0);
  EXPECT_TRUE(boot({QStringLiteral("show")}).out.contains(QStringLiteral("no boot settings")));
  // Having nothing to apply counts as success, with a note on standard error, so a boot without
  // stored settings doesn't fail.
  const ToolResult nothing = boot({QStringLiteral("apply")});
  EXPECT_EQ(nothing.exitCode, 0);
  EXPECT_TRUE(nothing.err.contains(QStringLiteral("no boot settings"))) << nothing.err.toStdString();
}

// Board 3 has a stored setting but no card, since the reset leaves one. Its failure must set the
// exit status without keeping board 1 from being programmed.
TEST_F(BootTest, ApplyGoesOnPastAFailingBoardAndEndsWithStatusOne) {
  ASSERT_EQ(sandbox_.run({QStringLiteral("cards"), QStringLiteral("reset")}).exitCode, 0);
  const QString seven = settingWithGain("seven.bmr", 7);
  ASSERT_EQ(boot({QStringLiteral("set"), seven, QStringLiteral("--board"), QStringLiteral("3")})
                .exitCode,
            0);
  ASSERT_EQ(boot({QStringLiteral("set"), seven}).exitCode, 0);
  const ToolResult applied = boot({QStringLiteral("apply")});
  EXPECT_EQ(applied.exitCode, 1);
  EXPECT_TRUE(applied.err.contains(QStringLiteral("BOARD PROGRAMMED SUCCESSFULLY")));
  EXPECT_TRUE(applied.err.contains(QStringLiteral("board 3 was asked for; the machine has 1 board")))
      << applied.err.toStdString();
  // The success message alone could be wrong, so the board itself is read back as well.
  EXPECT_EQ(gainWord(1), 0x700);
}

// Covers the refusals: a setting that is out of range, a missing argument, a missing file, and a
// change to the system's folder by an ordinary user.
TEST_F(BootTest, SetRefusesWhatApplyWouldRefuseAndOnlyRootChangesTheSystemsFolder) {
  const QString file = settingWithGain("bad.bmr", 0);
  BoardSetting setting;
  ASSERT_EQ(bellmor::config::loadSettingsFile(file, setting), FileStatus::Ok);
  // A cut-off of 1 GHz can be saved to a settings file, which lets the test reach the check made
  // by "boot set" itself.
  setting.m_fc[0] = 1.0e9f;
  ASSERT_EQ(bellmor::config::saveSettingsFile(file, setting), FileStatus::Ok);
  const ToolResult refused = boot({QStringLiteral("set"), file});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.contains(QStringLiteral("nothing was stored"))) << refused.err.toStdString();
  // The refusal must come before any writing: not even the folder has been created.
  EXPECT_FALSE(QDir(bootFolder()).exists());
  // Status 2 marks wrong usage, here the missing file name, while a file that can't be read gives
  // 1 like other failures.
  EXPECT_EQ(boot({QStringLiteral("set")}).exitCode, 2);
  EXPECT_EQ(boot({QStringLiteral("set"), sandbox_.path(QStringLiteral("missing.bmr"))}).exitCode, 1);

  // Root is allowed to make this change, so the refusal can only be tested as another user. The
  // run goes without the sandbox's boot folder so that the tool takes the system's one.
  if (geteuid() != 0) {
    const ToolResult system = sandbox_.run({QStringLiteral("boot"), QStringLiteral("clear")});
    EXPECT_EQ(system.exitCode, 1);
    EXPECT_TRUE(system.err.contains(QStringLiteral("only root may change them")))
        << system.err.toStdString();
  }
}

TEST_F(BootTest, TheBootUnitsApplyDoesNothingWhenOnlyTheSimulatedMachineAnswers) {
  ASSERT_EQ(sandbox_.run({QStringLiteral("cards"), QStringLiteral("reset")}).exitCode, 0);
  ASSERT_EQ(boot({QStringLiteral("set"), settingWithGain("seven.bmr", 7)}).exitCode, 0);
  // With --real-cards-only, a machine that has only simulated cards is skipped with a message and
  // status 0, even though a setting is stored for board 1.
  const ToolResult skipped = boot({QStringLiteral("apply"), QStringLiteral("--real-cards-only")});
  EXPECT_EQ(skipped.exitCode, 0);
  EXPECT_TRUE(skipped.err.contains(QStringLiteral("no real card answers"))) << skipped.err.toStdString();
  // Had the stored setting been applied, the word would be 0x700 as in the tests above; any other
  // value shows that the board was left alone.
  EXPECT_NE(gainWord(1), 0x700);
}

}  // namespace
