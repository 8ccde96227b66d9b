/*
 * Checks the binary settings file: 224 bytes of little-endian four-byte words, each at a fixed
 * offset. One image built by hand pins the layout independently of the encoder; other tests
 * compare saving, loading and encodeSettings with each other bit for bit. The remaining tests
 * cover refusals and failures: short, missing or special files, a write that stops part-way,
 * links, and file modes. They check that a failed load leaves the caller's setting unchanged, and
 * that a failed save leaves existing contents alone.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <string>

#include "profile.h"
#include "settings_file.h"
#include "temporary_profile.h"

namespace bellmor::config {
namespace {

class SettingsFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The test of the defaults reads the profile, so values left there by another test would
    // change its image.
    clearProfile();
    ASSERT_TRUE(folder_.isValid());
  }
  QString path(const char* name) const { return folder_.filePath(QString::fromLatin1(name)); }
  // A failed ASSERT here only leaves this helper; the calling test goes on. The file is closed,
  // and so flushed, on return.
  static void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  // A file that cannot be opened gives the same empty array as an empty file, so callers compare
  // the size or the contents.
  static QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir folder_;
};

// A setting whose every word differs, with float bit patterns that a careless conversion would
// change (negative zero, a NaN payload, a denormal).
BoardSetting distinctSetting() {
  BoardSetting s;
  s.m_boardNumber = -3;
  // The last pattern is 100000.0f, an ordinary value beside the three special ones.
  const uint32_t floatBits[4] = {0x80000000u, 0x7FC12345u, 0x00000001u, 0x47C35000u};
  // Copies the bits as they are; assigning through a numeric conversion would turn them into other
  // floats.
  for (int k = 0; k < kClockCount; ++k) std::memcpy(&s.m_clockFrequency[k], &floatBits[k], 4);
  for (int ch = 0; ch < kChannelCount; ++ch) {
    s.m_bypass[ch] = ch;
    s.m_acCouple[ch] = 10 + ch;
    s.m_gain[ch] = 20 + ch;
    s.m_filterType[ch] = 30 + ch;
    s.m_clockSource[ch] = 40 + ch;
    s.m_fc[ch] = 1000.5f * static_cast<float>(ch + 1);
  }
  s.m_pacerClockSource = 0x01020304;
  s.m_pacerClockDivider = 255;
  s.m_bandPassMode = INT32_MIN;
  return s;
}

// A settings file written by hand, word by word at the format's offsets, with the setting it
// stands for. Each word has a value of its own whose four bytes differ, so a member read from or
// written to the wrong place, in the wrong order or width shows, even where the load and the save
// make the same mistake.
struct HandBuiltImage {
  SettingsImage bytes{};
  BoardSetting setting;
};

HandBuiltImage handBuiltImage() {
  HandBuiltImage image;
  // Writes the word's lowest byte first, so 0x01A1B1C1 at offset 0 becomes C1 B1 A1 01, and gives
  // the member the same 32 bits. The shifts make the file side independent of the host's byte
  // order.
  const auto put = [&](size_t offset, auto& member, uint32_t bits) {
    for (size_t b = 0; b < 4; ++b) image.bytes[offset + b] = static_cast<uint8_t>(bits >> (8 * b));
    std::memcpy(&member, &bits, 4);
  };
  BoardSetting& s = image.setting;
  put(0, s.m_boardNumber, 0x01A1B1C1);
  // The patterns are ordinary floats just above 100000: 0x47C35010 is 100000.125.
  for (size_t k = 0; k < kClockCount; ++k) put(4 + 4 * k, s.m_clockFrequency[k], 0x47C35010 + k);
  for (size_t ch = 0; ch < kChannelCount; ++ch) {
    // Each array takes 32 bytes, one word per channel, so the gain of channel 3 is at 84 + 4 x 3 =
    // 96.
    put(20 + 4 * ch, s.m_bypass[ch], 0x02A2B2C0 + ch);
    put(52 + 4 * ch, s.m_acCouple[ch], 0x03A3B3C0 + ch);
    put(84 + 4 * ch, s.m_gain[ch], 0x04A4B4C0 + ch);
    put(116 + 4 * ch, s.m_filterType[ch], 0x05A5B5C0 + ch);
    put(148 + 4 * ch, s.m_clockSource[ch], 0x06A6B6C0 + ch);
    put(180 + 4 * ch, s.m_fc[ch], 0x447A0010 + ch);
  }
  put(212, s.m_pacerClockSource, 0x07A7B7C7);
  put(216, s.m_pacerClockDivider, 0x08A8B8C8);
  put(220, s.m_bandPassMode, 0x09A9B9C9);
  return image;
}

TEST_F(SettingsFileTest, HandBuiltImageLoadsAndSavesWordForWord) {
  const HandBuiltImage image = handBuiltImage();
  writeBytes(path("hand.bmr"), QByteArray(reinterpret_cast<const char*>(image.bytes.data()), 224));
  BoardSetting loaded;
  ASSERT_EQ(loadSettingsFile(path("hand.bmr"), loaded), FileStatus::Ok);
  EXPECT_EQ(0, std::memcmp(&loaded, &image.setting, sizeof loaded));

  // Saves the setting built by hand, not the loaded one, so a mistake in loading cannot cancel the
  // same mistake in saving.
  ASSERT_EQ(saveSettingsFile(path("saved.bmr"), image.setting), FileStatus::Ok);
  const QByteArray saved = readBytes(path("saved.bmr"));
  ASSERT_EQ(saved.size(), 224);
  // Going word by word lets a failure name the offset, and with it the member that is wrong.
  for (size_t offset = 0; offset < kSettingsFileSize; offset += 4) {
    EXPECT_EQ(0, std::memcmp(saved.constData() + offset, image.bytes.data() + offset, 4))
        << "word at offset " << offset;
  }
}

TEST_F(SettingsFileTest, DefaultsEncodeToTheKnownImage) {
  const SettingsImage image = encodeSettings(readProfile());
  // Board number 1, then clock 1 at 100000.0f, which is 0x47C35000 with its lowest byte first.
  const uint8_t head[8] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x50, 0xC3, 0x47};
  EXPECT_EQ(0, std::memcmp(image.data(), head, sizeof head));
  EXPECT_EQ(0, std::memcmp(image.data() + 220, "\0\0\0\0", 4));
  // Member offsets: gain 1 of channel 0 at 84, cut-off 1000.0f (0x447A0000) of channel 0 at 180.
  EXPECT_EQ(image[84], 0x01);
  const uint8_t fc0[4] = {0x00, 0x00, 0x7A, 0x44};
  EXPECT_EQ(0, std::memcmp(image.data() + 180, fc0, 4));
}

TEST_F(SettingsFileTest, SaveAndLoadRoundTripBitForBit) {
  const BoardSetting original = distinctSetting();
  ASSERT_EQ(saveSettingsFile(path("a.bmr"), original), FileStatus::Ok);
  const QByteArray bytes = readBytes(path("a.bmr"));
  ASSERT_EQ(bytes.size(), 224);
  BoardSetting loaded;
  ASSERT_EQ(loadSettingsFile(path("a.bmr"), loaded), FileStatus::Ok);
  // The setting holds a NaN, which is unequal to itself, and a negative zero, which equals plain
  // zero; only comparing bytes tests both.
  EXPECT_EQ(0, std::memcmp(&loaded, &original, sizeof original));
  EXPECT_EQ(0, std::memcmp(encodeSettings(loaded).data(), bytes.constData(), 224));
}

TEST_F(SettingsFileTest, LongerFileLoadsFromItsFirst224Bytes) {
  const SettingsImage image = encodeSettings(distinctSetting());
  QByteArray bytes(reinterpret_cast<const char*>(image.data()), 224);
  // One byte too many is the smallest excess; its value appears nowhere in the result.
  writeBytes(path("long.bmr"), bytes + QByteArray(1, '\xAA'));
  BoardSetting loaded;
  ASSERT_EQ(loadSettingsFile(path("long.bmr"), loaded), FileStatus::Ok);
  EXPECT_EQ(0, std::memcmp(encodeSettings(loaded).data(), image.data(), 224));
}

TEST_F(SettingsFileTest, ShortOrMissingFileIsRefusedAndChangesNothing) {
  // One byte less than the format needs.
  writeBytes(path("short.bmr"), QByteArray(223, '\x01'));
  writeBytes(path("empty.bmr"), QByteArray());
  const BoardSetting before = distinctSetting();
  for (const char* name : {"short.bmr", "empty.bmr"}) {
    // A fresh copy for each file, so that a change made by one load does not carry over to the
    // next.
    BoardSetting setting = before;
    const FileStatus status = loadSettingsFile(path(name), setting);
    EXPECT_EQ(status, FileStatus::UnexpectedFormat) << name;
    EXPECT_STREQ(fileStatusMessage(status), "Unexpected file format.");
    EXPECT_EQ(0, std::memcmp(&setting, &before, sizeof before)) << name;
  }
  BoardSetting setting = before;
  std::string reason;
  EXPECT_EQ(loadSettingsFile(path("missing.bmr"), setting, &reason), FileStatus::OpenFailed);
  EXPECT_EQ(reason, "No such file or directory");
  ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("folder.bmr")));
  // On Unix a folder can be opened for reading and only the read fails, yet the status must be
  // OpenFailed, as for the missing file.
  EXPECT_EQ(loadSettingsFile(path("folder.bmr"), setting, &reason), FileStatus::OpenFailed);
  EXPECT_EQ(reason, std::strerror(EISDIR));
  // Covers both loads above, the missing file and the folder.
  EXPECT_EQ(0, std::memcmp(&setting, &before, sizeof before));
}

TEST_F(SettingsFileTest, FailedSaveLeavesTheOldFileInPlace) {
  ASSERT_EQ(saveSettingsFile(path("keep.bmr"), distinctSetting()), FileStatus::Ok);
  const QByteArray before = readBytes(path("keep.bmr"));
  // A file size limit below 224 bytes makes the new image's write fail part-way.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered, since a process without privileges could not raise the hard
  // one again.
  small.rlim_cur = 100;
  // A write beyond the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write fails with EFBIG instead.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string reason;
  const FileStatus status = saveSettingsFile(path("keep.bmr"), BoardSetting{}, &reason);
  // The limit holds for the whole process, so it is lifted before the checks, whose output may go
  // to a file too.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(status, FileStatus::SaveFailed);
  EXPECT_EQ(reason, std::strerror(EFBIG));
  EXPECT_STREQ(fileStatusMessage(status), "Failed to save document.");
  EXPECT_EQ(readBytes(path("keep.bmr")), before);
  // Hidden files are listed as well, so a temporary file left by the failed save would show.
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("keep.bmr")});
}

TEST_F(SettingsFileTest, SaveIntoAMissingFolderOrOverAFolderSaysWhy) {
  std::string reason;
  EXPECT_EQ(saveSettingsFile(path("none/a.bmr"), BoardSetting{}, &reason), FileStatus::SaveFailed);
  // The save does not create the missing folder; the listing at the end confirms that "none" is
  // not there.
  EXPECT_EQ(reason, std::strerror(ENOENT));
  ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("sub")));
  EXPECT_EQ(saveSettingsFile(path("sub"), BoardSetting{}, &reason), FileStatus::SaveFailed);
  EXPECT_EQ(reason, std::strerror(EISDIR));
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("sub")});
}

TEST_F(SettingsFileTest, SaveReplacesTheFileBehindALinkAndNothingButRegularFiles) {
  ASSERT_EQ(saveSettingsFile(path("real.bmr"), BoardSetting{}), FileStatus::Ok);
  // The link's text is relative and resolves beside the link, not in the current folder.
  ASSERT_EQ(symlink("real.bmr", QFile::encodeName(path("link.bmr")).constData()), 0);
  const BoardSetting changed = distinctSetting();
  ASSERT_EQ(saveSettingsFile(path("link.bmr"), changed), FileStatus::Ok);
  // The link must still be a link: the new contents go to the file it names, checked next.
  EXPECT_EQ(QFileInfo(path("link.bmr")).symLinkTarget(), QFileInfo(path("real.bmr")).filePath());
  const SettingsImage image = encodeSettings(changed);
  EXPECT_EQ(readBytes(path("real.bmr")),
            QByteArray(reinterpret_cast<const char*>(image.data()), 224));

  // A pipe (or a device such as /dev/null) is refused, not replaced by a regular file.
  ASSERT_EQ(mkfifo(QFile::encodeName(path("pipe.bmr")).constData(), 0644), 0);
  std::string reason;
  EXPECT_EQ(saveSettingsFile(path("pipe.bmr"), changed, &reason), FileStatus::SaveFailed);
  EXPECT_EQ(reason, "not a regular file");
  EXPECT_FALSE(QFileInfo(path("pipe.bmr")).isFile());
  // Loading it neither waits for a writer nor reads it.
  BoardSetting loaded = changed;
  // Opening a pipe for reading normally waits until someone opens it for writing, so a plain open
  // would hang the test here.
  EXPECT_EQ(loadSettingsFile(path("pipe.bmr"), loaded, &reason), FileStatus::OpenFailed);
  EXPECT_EQ(reason, "not a regular file");
  EXPECT_EQ(encodeSettings(loaded), image);
  // Pipes are listed only with QDir::System; the list also shows that no temporary file was left.
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::System | QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("link.bmr"), QStringLiteral("pipe.bmr"),
                         QStringLiteral("real.bmr")}));
}

// Root saving over another user's set-id file, and another user's link in a sticky shared folder.
TEST_F(SettingsFileTest, SaveGivesNoSetIdBitsAndRefusesAnotherUsersLinkInASharedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files and links other owners";
  const QByteArray file = QFile::encodeName(path("setid.bmr"));
  ASSERT_EQ(saveSettingsFile(path("setid.bmr"), BoardSetting{}), FileStatus::Ok);
  // The owner is changed before the mode because chown can clear the set-id bits. The numeric ids
  // need no matching accounts.
  ASSERT_EQ(chown(file.constData(), 61001, 61001), 0);
  ASSERT_EQ(chmod(file.constData(), 06777), 0);
  ASSERT_EQ(saveSettingsFile(path("setid.bmr"), distinctSetting()), FileStatus::Ok);
  struct stat status {};
  ASSERT_EQ(stat(file.constData(), &status), 0);
  // Both set-id bits, 06000, are gone, while the ordinary permissions 0777 are carried over to the
  // saved file.
  EXPECT_EQ(status.st_mode & 07777, 0777u);

  ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("shared")));
  // The sticky bit with write permission for everybody is the mode usual for /tmp.
  ASSERT_EQ(chmod(QFile::encodeName(path("shared")).constData(), 01777), 0);
  const QByteArray link = QFile::encodeName(path("shared/lab.bmr"));
  ASSERT_EQ(symlink(file.constData(), link.constData()), 0);
  // lchown changes the link itself; chown would follow it and change the file it points to.
  ASSERT_EQ(lchown(link.constData(), 61001, 61001), 0);
  const QByteArray before = readBytes(path("setid.bmr"));
  std::string reason;
  EXPECT_EQ(saveSettingsFile(path("shared/lab.bmr"), BoardSetting{}, &reason),
            FileStatus::SaveFailed);
  EXPECT_NE(reason.find("not followed"), std::string::npos) << reason;
  // The link points to this file, so equal bytes show that nothing was written through it.
  EXPECT_EQ(readBytes(path("setid.bmr")), before);
}

}  // namespace
}  // namespace bellmor::config
