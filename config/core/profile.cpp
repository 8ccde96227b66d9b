/*
 * Loads and stores the remembered board setting through QSettings. Reading and writing both run
 * one template over the same list of keys, each with its own pair of lambdas, so the two
 * directions cannot drift apart in key names or order. Frequencies pass through the number_text
 * functions, which keeps them independent of the locale. Every call opens the profile anew, and no
 * state is held between calls.
 */
#include "profile.h"

#include <QFile>
#include <QSettings>
#include <QString>

#include "number_text.h"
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

// A QSettings can be neither copied nor moved, so it must be returned as an unnamed temporary,
// which is built directly in the caller's variable.
QSettings openProfile() {
  return QSettings(QString::fromLatin1(kOrganisation), QString::fromLatin1(kApplication));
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

}  // namespace

BoardSetting readProfile(bool* readable) {
  QSettings profile = openProfile();
  if (readable) *readable = profile.status() == QSettings::NoError;
  profile.beginGroup(QString::fromLatin1(kSection));
  BoardSetting setting;
  forEachProfileValue(
      setting,
      [&](const QString& key, int32_t& member, int fallback) {
        // The fallback serves only a missing key; a stored text that is not a number becomes 0.
        member = profile.value(key, fallback).toInt();
      },
      [&](const QString& key, float& member, const char* fallback) {
        const QString text = profile.value(key, QString::fromLatin1(fallback)).toString();
        member = leadingNumberAsFloat(text.toStdString());
      });
  return setting;
}

bool writeProfile(const BoardSetting& setting) {
  QSettings profile = openProfile();
  profile.beginGroup(QString::fromLatin1(kSection));
  forEachProfileValue(
      setting,
      [&](const QString& key, const int32_t& member, int) { profile.setValue(key, member); },
      [&](const QString& key, const float& member, const char*) {
        // The shortest exact text, so the next read gives back the same float.
        profile.setValue(key, QString::fromStdString(frequencyText(member)));
      });
  profile.endGroup();
  // A writer killed while it held the profile's lock must not stall this write.
  platform::removeAbandonedLockFile(QFile::encodeName(profile.fileName() + ".lock").toStdString());
  // Stores the values now; without it the status below could not tell whether the write succeeded.
  profile.sync();
  return profile.status() == QSettings::NoError;
}

std::string profileLocation() {
  return openProfile().fileName().toStdString();
}

}  // namespace bellmor::config
