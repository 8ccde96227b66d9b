/*
 * Checks how a board setting is kept in the user's profile, which QSettings stores as a file, and
 * how frequencies are turned into text and back. Most tests write through one side and look
 * through the other: writeProfile and readProfile against a separate QSettings object, or against
 * the binary settings image, whose offsets identify the members. The rest deal with the file
 * itself: the lock beside it, leftovers of killed writers, pipes in its place, and writes that
 * change nothing. Each ProfileTest starts from a cleared profile.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <QStringList>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include "number_text.h"
#include "profile.h"
#include "settings_file.h"
#include "temporary_profile.h"

namespace bellmor::config {
namespace {

class ProfileTest : public testing::Test {
 protected:
  void SetUp() override { clearProfile(); }
  // Opens the store behind the code under test through an object of its own. Changes made through
  // it reach the file when it is destroyed or synced, so a test has to do one of the two before it
  // calls readProfile.
  static QSettings section() {
    return QSettings(QStringLiteral("Hartwell"), QStringLiteral("Dunmore"));
  }
};

TEST_F(ProfileTest, EmptyProfileGivesTheDefaults) {
  const BoardSetting s = readProfile();
  EXPECT_EQ(s.m_boardNumber, 1);
  for (float clock : s.m_clockFrequency) EXPECT_EQ(clock, 100000.0f);
  for (int ch = 0; ch < kChannelCount; ++ch) {
    EXPECT_EQ(s.m_bypass[ch], 0);
    EXPECT_EQ(s.m_acCouple[ch], 0);
    EXPECT_EQ(s.m_gain[ch], 1);
    EXPECT_EQ(s.m_filterType[ch], 0);
    EXPECT_EQ(s.m_clockSource[ch], 0);
    EXPECT_EQ(s.m_fc[ch], 1000.0f);
  }
  EXPECT_EQ(s.m_pacerClockSource, 0);
  EXPECT_EQ(s.m_pacerClockDivider, 0);
  EXPECT_EQ(s.m_bandPassMode, 0);
}

TEST_F(ProfileTest, WrittenSettingReadsBackUnchanged) {
  BoardSetting s = readProfile();
  s.m_boardNumber = 2;
  // Twelve values, the first four for the clocks and the other eight for the cut-offs. They
  // include a very small and a very large number and some that have no exact binary form, such as
  // 0.1.
  const float frequencies[] = {1500.0f, 0.1f,    123456.79f, 7000000.0f, 333333.3f, 1e-7f,
                               3.4e38f, 666.67f, 50000.0f,   0.0f,       19.9f,     2e5f};
  for (int k = 0; k < kClockCount; ++k) s.m_clockFrequency[k] = frequencies[k];
  for (int ch = 0; ch < kChannelCount; ++ch) {
    s.m_fc[ch] = frequencies[kClockCount + ch];
    s.m_bypass[ch] = ch & 1;
    s.m_acCouple[ch] = (ch >> 1) & 1;
    // The falling values differ from channel to channel, so two channels swapped on the way would
    // show: gains run from 10 to 3, filter types from 13 to 6, clock sources from 7 to 0.
    s.m_gain[ch] = 10 - ch;
    s.m_filterType[ch] = 13 - ch;
    s.m_clockSource[ch] = 7 - ch;
  }
  s.m_pacerClockSource = 3;
  s.m_pacerClockDivider = 129;
  s.m_bandPassMode = 1;
  ASSERT_TRUE(writeProfile(s));
  const BoardSetting back = readProfile();
  // Comparing bytes instead of values catches a float that comes back one step off, and covers
  // members that this test does not name.
  EXPECT_EQ(0, std::memcmp(&back, &s, sizeof s));

  QSettings profile = section();
  profile.beginGroup(QStringLiteral("Bellmor"));
  // The round trip alone would pass with any key names and any text format, so a few keys are also
  // checked literally: a whole number has no decimals, and 333333.3f keeps just the digits that
  // identify it.
  EXPECT_EQ(profile.value(QStringLiteral("Clock 1")).toString(), QStringLiteral("1500"));
  EXPECT_EQ(profile.value(QStringLiteral("Fc 0")).toString(), QStringLiteral("333333.3"));
  EXPECT_EQ(profile.value(QStringLiteral("Clock Source 0")).toInt(), 7);
  EXPECT_EQ(profile.value(QStringLiteral("FilterType 0")).toInt(), 13);
  EXPECT_EQ(profile.value(QStringLiteral("Pacer Clock Divider")).toInt(), 129);
}

// Every profile key by its literal name, with the settings file offset of its member (the file's
// layout is pinned in settings_file_test.cpp) and whether it holds a frequency as text.
struct ProfileKey {
  const char* name;
  size_t offset;
  bool text;
};

// Rows need not follow the offsets: the Clock Source keys stand before the FilterType keys, though
// their members lie after them. The 56 rows of four bytes cover the whole 224-byte image.
const ProfileKey kProfileKeys[] = {
    {"Board Number", 0, false},
    {"Clock 1", 4, true},
    {"Clock 2", 8, true},
    {"Clock 3", 12, true},
    {"Clock 4", 16, true},
    {"Bypass 0", 20, false},
    {"Bypass 1", 24, false},
    {"Bypass 2", 28, false},
    {"Bypass 3", 32, false},
    {"Bypass 4", 36, false},
    {"Bypass 5", 40, false},
    {"Bypass 6", 44, false},
    {"Bypass 7", 48, false},
    {"ACCouple 0", 52, false},
    {"ACCouple 1", 56, false},
    {"ACCouple 2", 60, false},
    {"ACCouple 3", 64, false},
    {"ACCouple 4", 68, false},
    {"ACCouple 5", 72, false},
    {"ACCouple 6", 76, false},
    {"ACCouple 7", 80, false},
    {"Gain 0", 84, false},
    {"Gain 1", 88, false},
    {"Gain 2", 92, false},
    {"Gain 3", 96, false},
    {"Gain 4", 100, false},
    {"Gain 5", 104, false},
    {"Gain 6", 108, false},
    {"Gain 7", 112, false},
    {"Clock Source 0", 148, false},
    {"Clock Source 1", 152, false},
    {"Clock Source 2", 156, false},
    {"Clock Source 3", 160, false},
    {"Clock Source 4", 164, false},
    {"Clock Source 5", 168, false},
    {"Clock Source 6", 172, false},
    {"Clock Source 7", 176, false},
    {"FilterType 0", 116, false},
    {"FilterType 1", 120, false},
    {"FilterType 2", 124, false},
    {"FilterType 3", 128, false},
    {"FilterType 4", 132, false},
    {"FilterType 5", 136, false},
    {"FilterType 6", 140, false},
    {"FilterType 7", 144, false},
    {"Fc 0", 180, true},
    {"Fc 1", 184, true},
    {"Fc 2", 188, true},
    {"Fc 3", 192, true},
    {"Fc 4", 196, true},
    {"Fc 5", 200, true},
    {"Fc 6", 204, true},
    {"Fc 7", 208, true},
    {"Pacer Clock Divider", 216, false},
    {"Pacer Clock Source", 212, false},
    {"Band Pass Mode", 220, false},
};

// A value of its own for each key: integers 1000 + offset, frequencies offset + 0.5 Hz.
int32_t integerFor(const ProfileKey& key) {
  // For example, "Gain 0" at offset 84 gets 1084.
  return 1000 + static_cast<int32_t>(key.offset);
}
// Offsets are whole numbers of at most 208 for these keys, so the sum is exact as a float and can
// be compared with ==.
float frequencyFor(const ProfileKey& key) {
  return static_cast<float>(key.offset) + 0.5f;
}

// Takes the four bytes in the host's order, so the word equals the member's value where the host
// is little-endian, as the file is.
uint32_t wordAt(const SettingsImage& image, size_t offset) {
  uint32_t word = 0;
  std::memcpy(&word, image.data() + offset, 4);
  return word;
}

TEST_F(ProfileTest, EveryKeyIsReadByItsName) {
  {
    // The inner block destroys this object, which writes the keys to the file before readProfile
    // opens it.
    QSettings profile = section();
    profile.beginGroup(QStringLiteral("Bellmor"));
    for (const ProfileKey& key : kProfileKeys) {
      const QString name = QString::fromLatin1(key.name);
      if (key.text) {
        // QString::number keeps six significant digits, more than the longest value here, 208.5,
        // needs.
        profile.setValue(name, QString::number(frequencyFor(key)));
      } else {
        profile.setValue(name, integerFor(key));
      }
    }
  }
  // Encoding the result gives one way to reach each member by offset, so the loop below needs no
  // table of member names.
  const SettingsImage image = encodeSettings(readProfile());
  for (const ProfileKey& key : kProfileKeys) {
    SCOPED_TRACE(key.name);
    if (key.text) {
      float value = 0;
      const uint32_t word = wordAt(image, key.offset);
      std::memcpy(&value, &word, 4);
      EXPECT_EQ(value, frequencyFor(key));
    } else {
      EXPECT_EQ(static_cast<int32_t>(wordAt(image, key.offset)), integerFor(key));
    }
  }
}

TEST_F(ProfileTest, EveryKeyIsWrittenByItsName) {
  // Each row overwrites its own word, so decoding this image gives a setting in which every member
  // has the value expected for its key.
  SettingsImage image{};
  for (const ProfileKey& key : kProfileKeys) {
    const float frequency = frequencyFor(key);
    const int32_t integer = integerFor(key);
    std::memcpy(
        image.data() + key.offset,
        key.text ? static_cast<const void*>(&frequency) : static_cast<const void*>(&integer), 4);
  }
  ASSERT_TRUE(writeProfile(decodeSettings(image)));

  QSettings profile = section();
  profile.beginGroup(QStringLiteral("Bellmor"));
  QStringList expectedNames;
  for (const ProfileKey& key : kProfileKeys) expectedNames << QString::fromLatin1(key.name);
  QStringList names = profile.childKeys();
  names.sort();
  expectedNames.sort();
  // Comparing the whole sorted lists finds an extra key as well as a missing or misspelt one; the
  // loop below would miss the extra one.
  EXPECT_EQ(names, expectedNames);
  for (const ProfileKey& key : kProfileKeys) {
    SCOPED_TRACE(key.name);
    const QVariant value = profile.value(QString::fromLatin1(key.name));
    if (key.text) {
      EXPECT_EQ(value.toString().toFloat(), frequencyFor(key));
    } else {
      EXPECT_EQ(value.toInt(), integerFor(key));
    }
  }
}

TEST_F(ProfileTest, FloatRangeEndsReadBackAsThemselves) {
  using Limits = std::numeric_limits<float>;
  BoardSetting s = readProfile();
  // The largest float and its neighbour need enough digits to stay apart. The largest is written
  // as 3.4028235e+38, slightly more than its true value, so reading it must round down and not
  // overflow to infinity.
  const float ends[] = {Limits::max(), -Limits::max(), std::nextafter(Limits::max(), 0.0f),
                        Limits::denorm_min()};
  for (int k = 0; k < kClockCount; ++k) s.m_clockFrequency[k] = ends[k];
  ASSERT_TRUE(writeProfile(s));
  const BoardSetting back = readProfile();
  for (int k = 0; k < kClockCount; ++k) EXPECT_EQ(back.m_clockFrequency[k], ends[k]) << k;
}

// A writer killed between creating the profile's lock file and writing its process id into it
// leaves an empty lock file; a writer killed later leaves one naming a process that is gone.
TEST_F(ProfileTest, LockLeftByAKilledWriterIsNotWaitedOut) {
  ASSERT_TRUE(writeProfile(readProfile()));  // the profile's folder exists
  const QString lockFile = QString::fromStdString(profileLocation()) + QStringLiteral(".lock");
  // The process id in the second case is larger than any that Linux gives out, so it cannot belong
  // to a running process by chance.
  for (const QByteArray& contents : {QByteArray(), QByteArray("999999999\nbellmor\n\n")}) {
    SCOPED_TRACE(contents.toStdString());
    QFile left(lockFile);
    // The lock file is new at this point, so its age says nothing about it being left over; only
    // its contents can.
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write(contents);
    left.close();
    BoardSetting s = readProfile();
    // Gives 5 for the empty file and 24 for the 19 bytes of the other. The number has to differ
    // from the stored one, since a write that changes nothing leaves the profile file alone.
    s.m_boardNumber = 5 + contents.size();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(writeProfile(s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(readProfile().m_boardNumber, s.m_boardNumber);
    EXPECT_FALSE(QFile::exists(lockFile));
  }
}

// A pipe in place of the profile or of its lock file would block Qt's reads and writes for good:
// such a profile is neither read nor written, and the reason names the file.
TEST_F(ProfileTest, APipeInPlaceOfTheProfileOrItsLockIsLeftAlone) {
  ASSERT_TRUE(writeProfile(readProfile()));
  const std::string file = profileLocation();
  // Ties profileLocation() to the path QSettings itself uses; the rest of the test relies on the
  // two being the same.
  EXPECT_EQ(file, section().fileName().toStdString());
  // The profile comes first and is removed at the end of its round, so the second round runs
  // without a profile and also reads the default board number 1.
  for (const std::string& pipe : {file, file + ".lock"}) {
    SCOPED_TRACE(pipe);
    // Does nothing when the file is absent, as the lock file is here; mkfifo needs the name to be
    // free.
    std::filesystem::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    bool readable = true;
    const BoardSetting s = readProfile(&readable);
    EXPECT_EQ(readable, pipe != file);  // a pipe as the lock only stops writes
    EXPECT_EQ(s.m_boardNumber, 1);
    EXPECT_FALSE(writeProfile(s));
    EXPECT_EQ(profileProblem(true), pipe + ": a pipe, not a regular file");
    std::filesystem::remove(pipe);
  }
  EXPECT_EQ(profileProblem(true), std::nullopt);
}

std::vector<std::string> namesBeside(const std::string& file) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
    names.push_back(entry.path().filename().string());
  // Directory order is unspecified, and the callers compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

// Writers killed at any moment leave a lock file, or a temporary file of Qt's beside the profile
// ("Dunmore.conf.XXXXXX"); the next write removes both, and nothing else.
TEST_F(ProfileTest, WritersKilledAtAnyMomentLeaveNothingBehindTheNextWrite) {
  ASSERT_TRUE(writeProfile(readProfile()));
  const std::string file = profileLocation();
  // Only the first name has the form of a temporary file, a dot and six characters. The others
  // have three and seven, so they must survive the cleanup.
  for (const char* name : {".AbC123", ".bak", ".AbC1234"})
    std::ofstream(file + name) << "left";
  // The profile already holds this setting, so the cleanup has to happen even when the file itself
  // is not replaced.
  ASSERT_TRUE(writeProfile(readProfile()));
  EXPECT_EQ(namesBeside(file),
            (std::vector<std::string>{"Dunmore.conf", "Dunmore.conf.AbC1234", "Dunmore.conf.bak"}));
  std::filesystem::remove(file + ".bak");
  std::filesystem::remove(file + ".AbC1234");

  for (int round = 0; round < 30; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      BoardSetting s = readProfile();
      for (;;) {
        // A new number each time makes every write replace the file; an unchanged setting would
        // leave nothing for the kill to interrupt.
        ++s.m_boardNumber;
        writeProfile(s);
      }
    }
    // The delays grow from 0.5 ms to about 10.1 ms, which moves the kill through the child's
    // start, its first read and its writes.
    std::this_thread::sleep_for(std::chrono::microseconds(500 + 331 * round));
    kill(child, SIGKILL);
    // Until the child is reaped its process id still exists, and its lock could pass for that of a
    // live writer.
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(writeProfile(readProfile()));
    EXPECT_EQ(namesBeside(file), std::vector<std::string>{"Dunmore.conf"}) << round;
  }
}

// A write replaces the file (a new inode); writing what the profile already holds leaves it alone,
// down to a key whose stored text differs from the text a write would store.
TEST_F(ProfileTest, WritingWhatTheProfileHoldsLeavesTheFileAlone) {
  BoardSetting s = readProfile();
  s.m_gain[3] = 4;
  ASSERT_TRUE(writeProfile(s));
  const std::string file = profileLocation();
  // Uses EXPECT_EQ because ASSERT_EQ returns without a value and so cannot stand in a lambda that
  // returns one.
  const auto inode = [&] {
    struct stat status {};
    EXPECT_EQ(stat(file.c_str(), &status), 0);
    return status.st_ino;
  };
  const ino_t written = inode();
  ASSERT_TRUE(writeProfile(s));
  EXPECT_EQ(inode(), written);

  s.m_fc[7] = 1500.0f;
  ASSERT_TRUE(writeProfile(s));
  EXPECT_NE(inode(), written);
  EXPECT_EQ(readProfile().m_fc[7], 1500.0f);

  {
    QSettings profile = section();
    // Now the setting read from the profile equals s while the stored text does not, so comparing
    // settings alone would skip the write.
    profile.setValue(QStringLiteral("Bellmor/Gain 3"), QStringLiteral("04"));  // reads as 4
  }
  ASSERT_EQ(readProfile().m_gain[3], 4);
  // Taken after the edit, because QSettings may itself have put a new file in place.
  const ino_t edited = inode();
  ASSERT_TRUE(writeProfile(s));
  EXPECT_NE(inode(), edited);
  EXPECT_EQ(section().value(QStringLiteral("Bellmor/Gain 3")).toString(), QStringLiteral("4"));
}

TEST_F(ProfileTest, WriteWaitsForAWriterThatHoldsTheLock) {
  ASSERT_TRUE(writeProfile(readProfile()));  // the profile's folder exists
  // Uses the same lock path as writeProfile, so the writer meets a lock whose owner, this process,
  // is alive.
  QLockFile held(QString::fromStdString(profileLocation()) + QStringLiteral(".lock"));
  ASSERT_TRUE(held.tryLock());
  BoardSetting s = readProfile();
  s.m_boardNumber = 9;
  // Written by the other thread and read here while it may still be running, hence atomic.
  std::atomic<bool> written{false};
  std::thread writer([&] { written = writeProfile(s); });
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  // A write that had given up at once would also leave this false; the check after the join tells
  // the two apart.
  EXPECT_FALSE(written);
  // Has to come before the join, which otherwise would wait for a writer that is itself waiting
  // for this lock.
  held.unlock();
  writer.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(readProfile().m_boardNumber, 9);
}

TEST(NumberTextTest, NarrowingRoundsToNearestAtTheTopOfTheRange) {
  using Limits = std::numeric_limits<float>;
  // At the top of the range floats are 2^104 apart, so 0x1p102 is a quarter of a step and 0x1p103
  // half of one. Both sums are exact as doubles, so the only rounding tested is that of
  // narrowToFloat.
  const double largest = Limits::max();
  const struct {
    double value;
    float expected;
  } cases[] = {
      {largest + 0x1p102, Limits::max()},  // a quarter step above: rounds down to the largest
      {-(largest + 0x1p102), -Limits::max()},
      {largest + 0x1p103, Limits::infinity()},  // half a step: rounds to even, beyond the range
      {1e39, Limits::infinity()},
      {-1e39, -Limits::infinity()},
      {3.4028235e+38, Limits::max()},  // the writer's text for the largest float
  };
  for (const auto& c : cases) EXPECT_EQ(narrowToFloat(c.value), c.expected) << c.value;
  EXPECT_EQ(leadingNumberAsFloat(frequencyText(Limits::max())), Limits::max());
  // Just above the halfway point, about 3.402823568e38, so it rounds away from the largest float.
  EXPECT_EQ(leadingNumberAsFloat("3.40282357e38"), Limits::infinity());
}

TEST_F(ProfileTest, FrequencyTextIsReadUpToTheFirstForeignCharacter) {
  QSettings profile = section();
  profile.beginGroup(QStringLiteral("Bellmor"));
  // A stored text is used as far as it goes: "12,5" gives 12, and leading blanks and an exponent
  // are accepted. Where no number starts the text, as in "kHz 12", the result is 0 and not the
  // default, which is kept for missing keys.
  profile.setValue(QStringLiteral("Clock 1"), QStringLiteral("100000.0F"));
  profile.setValue(QStringLiteral("Clock 2"), QStringLiteral("kHz 12"));
  profile.setValue(QStringLiteral("Clock 3"), QStringLiteral(" 2.5e3Hz"));
  profile.setValue(QStringLiteral("Clock 4"), QStringLiteral("12,5"));
  profile.setValue(QStringLiteral("Fc 0"), QStringLiteral(""));
  profile.setValue(QStringLiteral("Fc 1"), QStringLiteral("1e999"));
  // This object stays alive during the read, so its changes must be written out explicitly.
  profile.sync();
  const BoardSetting s = readProfile();
  EXPECT_EQ(s.m_clockFrequency[0], 100000.0f);
  EXPECT_EQ(s.m_clockFrequency[1], 0.0f);
  EXPECT_EQ(s.m_clockFrequency[2], 2500.0f);
  EXPECT_EQ(s.m_clockFrequency[3], 12.0f);
  EXPECT_EQ(s.m_fc[0], 0.0f);
  EXPECT_TRUE(std::isinf(s.m_fc[1]));
  EXPECT_EQ(s.m_fc[2], 1000.0f);  // still missing: the default
}

TEST(NumberTextTest, LocaleDoesNotChangeTheDecimalPoint) {
  const char* previous = setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the string it returned.
  const std::string saved = previous ? previous : "C";
  // A failed call leaves the locale as it was, so the skip has nothing to restore.
  if (setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
      setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr)
    GTEST_SKIP() << "no locale with a decimal comma installed";
  EXPECT_EQ(leadingNumber("1.5"), 1.5);
  // With the locale's rules this would be 1.5; here the comma ends the number.
  EXPECT_EQ(leadingNumber("1,5"), 1.0);
  EXPECT_EQ(frequencyText(1.5f), "1.5");
  // The locale belongs to the whole process, so later tests would otherwise inherit the decimal
  // comma.
  setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
}  // namespace bellmor::config
