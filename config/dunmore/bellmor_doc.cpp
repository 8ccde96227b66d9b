#include "bellmor_doc.h"

#include <QtGlobal>
#include <algorithm>
#include <string>

#include "profile.h"
#include "settings_file.h"

namespace bellmor::dunmore {
namespace {

void CopyChannel0(int32_t (&values)[config::kChannelCount]) {
  std::fill(values + 1, values + config::kChannelCount, values[0]);
}

QString StatusMessage(config::FileStatus status) {
  return QString::fromLatin1(config::fileStatusMessage(status));
}

}  // namespace

bool CBellmorDoc::OnNewDocument() {
  if (!Document::OnNewDocument()) return false;
  // Assigns the setting base alone, so what Document::OnNewDocument set up is kept.
  static_cast<config::BoardSetting&>(*this) = config::readProfile();
  return true;
}

int CBellmorDoc::ApplyToBoard(const config::BoardCalls& calls, bool* profileStored) {
  bool stored = true;
  std::string recordProblem;
  const int index = config::ApplyToBoard(*this, calls, &stored, &recordProblem);
  if (profileStored) *profileStored = stored;
  if (!stored)
    qWarning("Dunmore: the setting could not be remembered in %s",
             config::profileProblem(true).value_or(config::profileLocation()).c_str());
  // The status line keeps the board's result; the lost record only leaves other programs
  // saying that the board's filter types are unknown.
  if (!recordProblem.empty()) qWarning("Dunmore: %s", recordProblem.c_str());
  if (index == 0) SetModifiedFlag(true);
  return index;
}

void CBellmorDoc::SetAllGainsLikeChannel0() {
  CopyChannel0(m_gain);
}

void CBellmorDoc::SetAllFilterTypesLikeChannel0() {
  CopyChannel0(m_filterType);
}

void CBellmorDoc::SetAllClockSourcesLikeChannel0() {
  CopyChannel0(m_clockSource);
}

QString CBellmorDoc::Load(const QString& path) {
  return StatusMessage(config::loadSettingsFile(path, *this));
}

QString CBellmorDoc::Store(const QString& path) const {
  return StatusMessage(config::saveSettingsFile(path, *this));
}

}  // namespace bellmor::dunmore
