// The board settings document: one complete board setting, started from the profile or loaded
// from a settings file, saved as a 224-byte settings file and applied to the board.
#pragma once

#include "apply.h"
#include "board_setting.h"
#include "document.h"

namespace bellmor::dunmore {

class CBellmorDoc : public docview::Document, public config::BoardSetting {
  Q_OBJECT

 public:
  // Fills the setting from the profile.
  bool OnNewDocument() override;

  // Remembers the setting in the profile and programs the board; gives the index into the
  // result-message table. A successful apply marks the document modified. `*profileStored`
  // (when not null) tells whether the profile was written.
  int ApplyToBoard(const config::BoardCalls& calls, bool* profileStored = nullptr);

  void SetAllGainsLikeChannel0();
  void SetAllFilterTypesLikeChannel0();
  void SetAllClockSourcesLikeChannel0();

 protected:
  QString Load(const QString& path) override;
  QString Store(const QString& path) const override;
};

}  // namespace bellmor::dunmore
