#include "profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSettings>
#include <QString>
#include <chrono>
#include <thread>

#include "number_text.h"

namespace bellmor::config {
namespace {

constexpr const char* kOrganisation = "Hartwell";
constexpr const char* kApplication = "Dunmore";
constexpr const char* kSection = "Bellmor";

constexpr const char* kClockDefault = "100000.0F";
constexpr const char* kFcDefault = "1000.0";

QSettings OpenProfile() {
  return QSettings(QString::fromLatin1(kOrganisation), QString::fromLatin1(kApplication));
}

// A writer of the profile creates "<profile>.lock" and flocks it at once, then writes its process
// id into it; it removes the file when done. A lock file that nobody has flocked was left by a
// writer that is gone (killed while it held the lock), and while it is empty its holder cannot be
// told from its contents, so the next writer would wait out the stale-lock timeout. An empty file
// gets one short second look, as a live writer may be between creating and flocking it.
constexpr auto kSecondLook = std::chrono::milliseconds(100);

// True when the open lock file is flocked by nobody else, taking the flock if so.
bool TakeUnheldLock(int fd) {
  return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// Removes the profile's lock file when its holder is gone; a held lock is left alone.
void ClearAbandonedLock(const QString& lockFile) {
  const QByteArray name = QFile::encodeName(lockFile);
  const int fd = open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  bool abandoned = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && TakeUnheldLock(fd);
  if (abandoned && opened.st_size == 0) {
    flock(fd, LOCK_UN);
    std::this_thread::sleep_for(kSecondLook);
    abandoned = fstat(fd, &opened) == 0 && opened.st_size == 0 && TakeUnheldLock(fd);
  }
  // Unlinked under the flock, and only while the path still names the file that was looked at.
  struct stat named {};
  if (abandoned && lstat(name.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
      opened.st_ino == named.st_ino) {
    unlink(name.constData());
  }
  close(fd);
}

QString IndexedKey(const char* name, int index) {
  return QString::fromLatin1(name) + QLatin1Char(' ') + QString::number(index);
}

// Visits every profile value in key order: `integer(key, member, default)` for integers and
// `text(key, member, default text)` for frequencies.
template <typename Setting, typename Integer, typename Text>
void ForEachProfileValue(Setting& s, Integer integer, Text text) {
  integer(QStringLiteral("Board Number"), s.m_boardNumber, 1);
  for (int k = 0; k < kClockCount; ++k)
    text(IndexedKey("Clock", k + 1), s.m_clockFrequency[k], kClockDefault);
  for (int ch = 0; ch < kChannelCount; ++ch) integer(IndexedKey("Bypass", ch), s.m_bypass[ch], 0);
  for (int ch = 0; ch < kChannelCount; ++ch)
    integer(IndexedKey("ACCouple", ch), s.m_acCouple[ch], 0);
  for (int ch = 0; ch < kChannelCount; ++ch) integer(IndexedKey("Gain", ch), s.m_gain[ch], 1);
  for (int ch = 0; ch < kChannelCount; ++ch)
    integer(IndexedKey("Clock Source", ch), s.m_clockSource[ch], 0);
  for (int ch = 0; ch < kChannelCount; ++ch)
    integer(IndexedKey("FilterType", ch), s.m_filterType[ch], 0);
  for (int ch = 0; ch < kChannelCount; ++ch) text(IndexedKey("Fc", ch), s.m_fc[ch], kFcDefault);
  integer(QStringLiteral("Pacer Clock Divider"), s.m_pacerClockDivider, 0);
  integer(QStringLiteral("Pacer Clock Source"), s.m_pacerClockSource, 0);
  integer(QStringLiteral("Band Pass Mode"), s.m_bandPassMode, 0);
}

}  // namespace

BoardSetting ReadProfile(bool* readable) {
  QSettings profile = OpenProfile();
  if (readable) *readable = profile.status() == QSettings::NoError;
  profile.beginGroup(QString::fromLatin1(kSection));
  BoardSetting setting;
  ForEachProfileValue(
      setting,
      [&](const QString& key, int32_t& member, int fallback) {
        member = profile.value(key, fallback).toInt();
      },
      [&](const QString& key, float& member, const char* fallback) {
        const QString text = profile.value(key, QString::fromLatin1(fallback)).toString();
        member = LeadingNumberAsFloat(text.toStdString());
      });
  return setting;
}

bool WriteProfile(const BoardSetting& setting) {
  QSettings profile = OpenProfile();
  profile.beginGroup(QString::fromLatin1(kSection));
  ForEachProfileValue(
      setting,
      [&](const QString& key, const int32_t& member, int) { profile.setValue(key, member); },
      [&](const QString& key, const float& member, const char*) {
        profile.setValue(key, QString::fromStdString(FrequencyText(member)));
      });
  profile.endGroup();
  ClearAbandonedLock(profile.fileName() + QStringLiteral(".lock"));
  profile.sync();
  return profile.status() == QSettings::NoError;
}

std::string ProfileLocation() {
  return OpenProfile().fileName().toStdString();
}

}  // namespace bellmor::config
