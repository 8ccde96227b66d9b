/*
 * Exercises the calibration history on a real file in a temporary folder. An entry is appended
 * first and gets its id; its outcome is appended later under that id, and the reader joins the
 * two, so an entry with no outcome comes back as Unknown. The tests build entries with Entry(),
 * look at the result through Read(), and cover both a line cut short by hand and child processes
 * killed while they append.
 */
#include "calibration_history.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <random>
#include <thread>

namespace bellmor::config {
namespace {

class CalibrationHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }

  // Nothing here creates "sub", so the first append has to succeed without that folder in place.
  std::string File() const { return folder.filePath(QStringLiteral("sub/history")).toStdString(); }

  // A missing file must read as an empty history rather than a failure: the expectation on the
  // return value covers that case too.
  std::vector<CalibrationEntry> Read() const {
    std::vector<CalibrationEntry> entries;
    std::string reason;
    EXPECT_TRUE(readCalibrationHistory(File(), entries, &reason)) << reason;
    return entries;
  }

  // The first argument fills the whole of after and so marks which append an entry came from; the
  // second only sets how long the entry gets.
  static CalibrationEntry Entry(uint8_t first, size_t readings = 1) {
    CalibrationEntry entry;
    entry.program = "test";
    entry.board = 1;
    entry.card = "simulated card at PCI 0:10.0";
    entry.before.fill(255);
    entry.after.fill(first);
    for (size_t i = 0; i < readings; ++i)
      entry.readings.push_back({2, true, 130, 5, 400123.5, 0.0309});
    return entry;
  }

  QTemporaryDir folder;
};

TEST_F(CalibrationHistoryTest, EntriesComeBackWithTheirOutcomesInIdOrder) {
  EXPECT_TRUE(Read().empty());  // no file yet
  std::string reason;
  ASSERT_EQ(appendCalibrationEntry(File(), Entry(1), &reason), 1) << reason;
  ASSERT_TRUE(appendCalibrationOutcome(File(), 1, -21, 9, &reason)) << reason;
  CalibrationEntry restore = Entry(2);
  restore.restoredFrom = 1;
  ASSERT_EQ(appendCalibrationEntry(File(), restore, &reason), 2);
  ASSERT_TRUE(appendCalibrationOutcome(File(), 2, 0, -1, &reason));
  ASSERT_EQ(appendCalibrationEntry(File(), Entry(3), &reason), 3);  // cut off before its outcome

  const auto entries = Read();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].outcome, CalibrationOutcome::Failed);
  EXPECT_EQ(entries[0].result, -21);
  EXPECT_EQ(entries[0].failedAddress, 9);
  EXPECT_EQ(entries[0].before[0], 255);
  EXPECT_EQ(entries[0].after[15], 1);
  EXPECT_EQ(entries[0].card, "simulated card at PCI 0:10.0");
  ASSERT_EQ(entries[0].readings.size(), 1u);
  EXPECT_EQ(entries[0].readings[0].clock, 2);
  EXPECT_TRUE(entries[0].readings[0].r2);
  EXPECT_DOUBLE_EQ(entries[0].readings[0].hertz, 400123.5);
  // Entry() sets no time, so the text has to come from the append or the read.
  EXPECT_FALSE(entries[0].time.empty());
  EXPECT_EQ(entries[1].outcome, CalibrationOutcome::Written);
  EXPECT_EQ(entries[1].restoredFrom, 1);
  EXPECT_EQ(entries[2].outcome, CalibrationOutcome::Unknown);
}

TEST_F(CalibrationHistoryTest, AHalfWrittenLineIsSkippedAndTheNextEntryStandsOnItsOwn) {
  std::string reason;
  ASSERT_EQ(appendCalibrationEntry(File(), Entry(1), &reason), 1) << reason;
  {
    // The end of this block closes the file and flushes the fragment, which has no newline at its
    // end.
    QFile file(QString::fromStdString(File()));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(R"({"id":2,"time":"2027-01-01T00:00:00Z","program":"killed","before":[1,)");
  }
  EXPECT_EQ(Read().size(), 1u);
  // The fragment names id 2 but is no complete entry, so 2 is still the next id to give out.
  ASSERT_EQ(appendCalibrationEntry(File(), Entry(3), &reason), 2) << reason;
  const auto entries = Read();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].after[0], 3);
}

// Writers killed at any point (before an entry, inside its write, between an entry and its
// outcome) leave every complete entry readable, and the ids run on without a gap; the explicit
// half-written line is the test above.
TEST_F(CalibrationHistoryTest, WritersKilledDuringAppendsLoseNoCompleteEntry) {
  std::string reason;
  ASSERT_EQ(appendCalibrationEntry(File(), Entry(0), &reason), 1) << reason;
  std::mt19937 random(7);
  for (int round = 0; round < 30; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child loops until SIGKILL and so does not return into the test runner; n just wraps from
    // 255 to 0.
    if (child == 0) {
      // Long lines, so that a kill often lands inside a write.
      for (uint8_t n = 1;; ++n) {
        std::string ignored;
        const auto id = appendCalibrationEntry(File(), Entry(n, 300), &ignored);
        if (id) appendCalibrationOutcome(File(), *id, 0, -1, &ignored);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
    kill(child, SIGKILL);
    int status = 0;
    // Waiting here ends one writer before the next round forks another.
    waitpid(child, &status, 0);
  }
  const auto entries = Read();
  ASSERT_GE(entries.size(), 1u);
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].id, static_cast<int>(i) + 1);
    EXPECT_EQ(entries[i].program, "test");
    // Entry 1 has a single reading and the children's have 300, so a cut-off line taken for an
    // entry would show here.
    EXPECT_TRUE(i == 0 || entries[i].readings.size() == 300u) << i;
  }
  const auto next = appendCalibrationEntry(File(), Entry(9), &reason);
  ASSERT_TRUE(next) << reason;
  EXPECT_EQ(*next, static_cast<int>(entries.size()) + 1);
  EXPECT_EQ(Read().size(), entries.size() + 1);
}

}  // namespace
}  // namespace bellmor::config
