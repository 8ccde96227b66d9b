#include "profile.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <optional>

#include "number_text.h"
#include "platform/files.h"
#include "platform/lock_files.h"

namespace bellmor::config {
namespace {

// These three names choose the profile and the group in it; changing one makes values already
// stored invisible.
constexpr const char* kOrganisation = "Hartwell";
constexpr const char* kApplication = "Dunmore";
constexpr const char* kSection = "Bellmor";

// Kept as text because it takes the same path as a stored value: the reader stops at the F and
// gives 100000.
constexpr const char* kClockDefault = "100000.0F";
constexpr const char* kFcDefault = "1000.0";

QString organisation() {
  return QString::fromLatin1(kOrganisation);
}

QString application() {
  return QString::fromLatin1(kApplication);
}

QString indexedKey(const char* name, int index) {
  return QString::fromLatin1(name) + QLatin1Char(' ') + QString::number(index);
}

// Visits every profile value in key order: `integer(key, member, default)` for integers and
// `text(key, member, default text)` for frequencies.
template <typename Setting, typename Integer, typename Text>
void forEachProfileValue(Setting& s, Integer integer, Text text) {
  // Setting is deduced as const when writing and non-const when reading, which lets one list serve
  // both.
  integer(QStringLiteral("Board Number"), s.m_boardNumber, 1);
  // Clock keys count from 1 ("Clock 1" to "Clock 4"), while channel keys count from 0 ("Bypass 0"
  // to "Bypass 7").
  for (int k = 0; k < kClockCount; ++k)
    text(indexedKey("Clock", k + 1), s.m_clockFrequency[k], kClockDefault);
  for (int ch = 0; ch < kChannelCount; ++ch) integer(indexedKey("Bypass", ch), s.m_bypass[ch], 0);
  for (int ch = 0; ch < kChannelCount; ++ch)
    integer(indexedKey("ACCouple", ch), s.m_acCouple[ch], 0);
  for (int ch = 0; ch < kChannelCount; ++ch) integer(indexedKey("Gain", ch), s.m_gain[ch], 1);
  for (int ch = 0; ch < kChannelCount; ++ch)
    integer(indexedKey("Clock Source", ch), s.m_clockSource[ch], 0);
  for (int ch = 0; ch < kChannelCount; ++ch)
    integer(indexedKey("FilterType", ch), s.m_filterType[ch], 0);
  for (int ch = 0; ch < kChannelCount; ++ch) text(indexedKey("Fc", ch), s.m_fc[ch], kFcDefault);
  integer(QStringLiteral("Pacer Clock Divider"), s.m_pacerClockDivider, 0);
  integer(QStringLiteral("Pacer Clock Source"), s.m_pacerClockSource, 0);
  integer(QStringLiteral("Band Pass Mode"), s.m_bandPassMode, 0);
}

// A frequency as the profile stores it: text (see number_text.h).
QString frequencyValue(float member) {
  return QString::fromStdString(frequencyText(member));
}

// Whether the open group of `profile` holds every value that writing `setting` stores, as that
// write would store it.
bool holdsSetting(const QSettings& profile, const BoardSetting& setting) {
  bool holds = true;
  forEachProfileValue(
      setting,
      [&](const QString& key, const int32_t& member, int) {
        holds = holds && profile.value(key).toString() == QString::number(member);
      },
      [&](const QString& key, const float& member, const char*) {
        holds = holds && profile.value(key).toString() == frequencyValue(member);
      });
  return holds;
}

}  // namespace

BoardSetting readProfile(bool* readable) {
  // An unusable profile is not opened at all: the setting then holds every default.
  std::optional<QSettings> profile;
  if (!profileProblem(false)) profile.emplace(organisation(), application());
  if (readable) *readable = profile && profile->status() == QSettings::NoError;
  if (profile) profile->beginGroup(QString::fromLatin1(kSection));
  BoardSetting setting;
  forEachProfileValue(
      setting,
      [&](const QString& key, int32_t& member, int fallback) {
        member = profile ? profile->value(key, fallback).toInt() : fallback;
      },
      [&](const QString& key, float& member, const char* fallback) {
        const QString text = profile ? profile->value(key, QString::fromLatin1(fallback)).toString()
                                     : QString::fromLatin1(fallback);
        member = leadingNumberAsFloat(text.toStdString());
      });
  return setting;
}

bool writeProfile(const BoardSetting& setting) {
  if (profileProblem(true)) return false;
  QSettings profile(organisation(), application());
  // A writer killed while it held the profile's lock must not stall this write, nor its
  // temporary files pile up beside the profile.
  platform::removeLeftoversOfKilledWriters(QFile::encodeName(profile.fileName()).toStdString());
  profile.beginGroup(QString::fromLatin1(kSection));
  // Applying the setting the profile already holds writes nothing: a write locks, replaces and
  // syncs the file to disk, which costs more than all else an apply does besides the board.
  if (holdsSetting(profile, setting)) return profile.status() == QSettings::NoError;
  forEachProfileValue(
      setting,
      [&](const QString& key, const int32_t& member, int) { profile.setValue(key, member); },
      [&](const QString& key, const float& member, const char*) {
        profile.setValue(key, frequencyValue(member));
      });
  profile.endGroup();
  profile.sync();
  return profile.status() == QSettings::NoError;
}

std::string profileLocation() {
  return settingsFileOf(kOrganisation, kApplication);
}

std::optional<std::string> profileProblem(bool writing) {
  return settingsFileProblem(profileLocation(), writing);
}

std::string settingsFileOf(const std::string& organisation, const std::string& application) {
  // Where QSettings keeps a user's profile in its native format on this system.
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return QFile::encodeName(folder).toStdString() + "/" + organisation + "/" + application + ".conf";
}

std::optional<std::string> settingsFileProblem(const std::string& file, bool writing) {
  std::string reason;
  if (!platform::isRegularFileOrMissing(file, &reason)) return file + ": " + reason;
  const std::string lock = file + ".lock";
  if (writing && !platform::isRegularFileOrMissing(lock, &reason)) return lock + ": " + reason;
  return std::nullopt;
}

}  // namespace bellmor::config
