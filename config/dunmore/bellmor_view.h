// The board settings form: one row of controls per channel, the board number, the pacer clock
// and the band-pass switch, and a status line with the outcome of the last Apply. It keeps the
// cut-offs of channels sharing a clock consistent, works out the pacer input and output, refuses
// to apply cut-offs outside their filter types' ranges and offers the Same commands and the clock
// calibration dialog. Every control's object name is its control number.
#pragma once

#include <QWidget>

#include "bellmor_doc.h"
#include "board_access.h"
#include "form_model.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bellmor::dunmore {

class DropList;

class CBellmorView : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kFrameTitle = "Bellmor Multi-channel Low-pass Filter";
  static constexpr const char* kFcOutOfRange = config::kFcOutOfRangeMessage;

  CBellmorView(CBellmorDoc& document, const BoardAccess& access, QWidget* parent = nullptr);
  ~CBellmorView() override;

  CBellmorDoc& GetDocument() const { return m_document; }

  // Fills the form from the document; the window's frame gets the fixed title.
  void OnInitialUpdate();
  void UpdateDocument();
  void CheckAndApply();
  void RecalcClocks();
  int IsFcOutOfRange(int channel) const;

  // The setting as the form shows it, without changing the document (what Apply would store).
  config::BoardSetting FormSetting() const;

  // The Same commands (2000..2004) and the clock calibration dialog (2005).
  void OnSameBypass();
  void OnSameCoupling();
  void OnSameGain();
  void OnSameFilterType();
  void OnSameClockSource();
  void OnClockCalibration();

 signals:
  // OK or Cancel asks for this view's document to close (File Close).
  void FileCloseRequested(bellmor::dunmore::CBellmorDoc* document);

 private:
  enum class Notification { Clicked, ListClosedUp, TextChanged };

  void CreateControls();
  void ConnectNotifications();
  // Dispatches a control's notification by its control number.
  void OnCommand(int control, Notification notification);
  void OnBypassClicked(int channel);
  void OnEvenListClosedUp(config::PairList list, int channel);
  void OnDividerChanged();
  void PostFileClose();
  // The form's values as its widgets show them, in the form's model.
  config::FormModel ReadForm() const;

  CBellmorDoc& m_document;
  BoardAccess m_access;

  int m_updating = 0;

  QLineEdit* m_boardNumber = nullptr;
  DropList* m_pacerSource = nullptr;
  QLineEdit* m_pacerInput = nullptr;
  QLineEdit* m_pacerDivider = nullptr;
  QLineEdit* m_pacerOutput = nullptr;
  QCheckBox* m_bandPass = nullptr;
  QLabel* m_status = nullptr;
  QLabel* m_channelLabel[config::kChannelCount] = {};
  QCheckBox* m_bypass[config::kChannelCount] = {};
  QCheckBox* m_acCouple[config::kChannelCount] = {};
  DropList* m_gain[config::kChannelCount] = {};
  DropList* m_filterType[config::kChannelCount] = {};
  DropList* m_clockSource[config::kChannelCount] = {};
  QLineEdit* m_fc[config::kChannelCount] = {};
};

}  // namespace bellmor::dunmore
