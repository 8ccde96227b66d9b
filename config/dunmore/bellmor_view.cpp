/*
 * Shows a board setting as a form of controls and turns the user's changes into recalculated
 * clocks, document updates and board calls. Controls carry their numeric id as object name; their
 * signals meet in OnCommand, which picks the handler from the id and the kind of event.
 * RecalcClocks derives shared cut-offs, the pacer input and the pacer output, in that order. Some
 * choices go into the document at once, the rest when UpdateDocument copies the form, which must
 * come before CheckAndApply. m_updating keeps text set by code from being taken for typing.
 */
#include "bellmor_view.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QPushButton>

#include "bellmor_common.h"
#include "clock_calibration_dlg.h"
#include "control_ids.h"
#include "dialog_units.h"
#include "drop_list.h"
#include "filter_clocks.h"
#include "form_text.h"
#include "number_text.h"
#include "result_text.h"

namespace bellmor::dunmore {
namespace {

using config::kChannelCount;
using config::kClockCount;

constexpr int kFormWidth = 449;
constexpr int kFormHeight = 230;

// The cast turns a negative index into a huge number, so one comparison rejects both ends: -1,
// which a list gives when nothing is selected, becomes 4294967295 with 32-bit integers.
bool IsInternalClock(int clockSource) {
  return static_cast<unsigned>(clockSource) < static_cast<unsigned>(kClockCount);
}

int32_t Ticked(const QCheckBox* box) {
  return box->isChecked() ? 1 : 0;
}

QString ListEntry(const char* (*lookup)(int), int index) {
  return QString::fromLatin1(lookup(index));
}

// Where the controls stand, in dialog units: a header block with the board and the pacer, the
// buttons at the right, then one row per channel under the column headings.
constexpr int kRowTop = 74;
constexpr int kRowPitch = 18;
struct Column {
  int x, width;
};
constexpr Column kLabelColumn{7, 42};
constexpr Column kBypassColumn{56, 26};
constexpr Column kAcCoupleColumn{86, 38};
constexpr Column kGainColumn{126, 40};
constexpr Column kFilterTypeColumn{170, 112};
constexpr Column kClockSourceColumn{286, 82};
constexpr Column kFcColumn{372, 70};

}  // namespace

CBellmorView::CBellmorView(CBellmorDoc& document, const BoardAccess& access, QWidget* parent)
    : QWidget(parent), m_document(document), m_access(access) {
  CreateControls();
  // Must follow CreateControls: it finds the controls by searching the children, so one added
  // later would stay silent.
  ConnectNotifications();
}

// The controls outlive this part of the object while the widget deletes them, and a list closes
// up as it goes: their notifications must not reach the form any more.
CBellmorView::~CBellmorView() {
  for (QWidget* control : findChildren<QWidget*>()) control->disconnect(this);
}

void CBellmorView::CreateControls() {
  setObjectName(QStringLiteral("120"));
  // The font is set first because the dialog units, and so the positions and sizes below, are
  // measured from it.
  setFont(TemplateFont(font()));
  const DialogUnits du(font());
  setFixedSize(du.Size(kFormWidth, kFormHeight));

  const auto label = [&](const QString& text, QRect rect, int id = 0) {
    auto* l = new QLabel(text, this);
    if (id) l->setObjectName(QString::number(id));
    l->setGeometry(rect);
    return l;
  };
  const auto edit = [&](int id, QRect rect, Qt::Alignment align = Qt::AlignLeft) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::number(id));
    // A file dragged onto the form goes on to the main frame, which opens it.
    e->setAcceptDrops(false);
    e->setAlignment(align | Qt::AlignVCenter);
    e->setGeometry(rect);
    return e;
  };
  const auto list = [&](int id, const char* (*lookup)(int), int count, QRect rect) {
    auto* l = new DropList(this);
    l->setObjectName(QString::number(id));
    // Entries go in by their number, so a list's current index is the value stored in the setting
    // and no translation is needed.
    for (int i = 0; i < count; ++i) l->addItem(ListEntry(lookup, i));
    l->setGeometry(rect);
    return l;
  };
  const auto check = [&](int id, const QString& text, QRect rect) {
    auto* c = new QCheckBox(text, this);
    c->setObjectName(QString::number(id));
    c->setGeometry(rect);
    return c;
  };
  const auto button = [&](int id, const QString& text, QRect rect) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::number(id));
    b->setGeometry(rect);
    return b;
  };

  // Header: the board at the left, the pacer's source and input in the middle, its divider and
  // output at the right, the buttons beside them.
  label(QStringLiteral("Board Number"), du.Rect(7, 9, 52, 10));
  m_boardNumber = edit(kBoardNumberEdit, du.Rect(60, 7, 28, 13));
  label(QStringLiteral("Pacer Clock Source"), du.Rect(96, 9, 82, 10));
  m_pacerSource = list(kPacerSourceList, bellmor_clock_source_text, BELLMOR_PACER_SOURCE_COUNT,
                       du.Rect(180, 7, 72, 13));
  label(QStringLiteral("Pacer Clock Divider"), du.Rect(258, 9, 92, 10));
  m_pacerDivider = edit(kPacerDividerEdit, du.Rect(352, 7, 42, 13), Qt::AlignRight);
  label(QStringLiteral("Pacer Clock Input (Hz)"), du.Rect(96, 27, 82, 10));
  m_pacerInput = edit(kPacerInputEdit, du.Rect(180, 25, 72, 13), Qt::AlignRight);
  label(QStringLiteral("Pacer Clock Output (Hz)"), du.Rect(258, 27, 92, 10));
  m_pacerOutput = edit(kPacerOutputEdit, du.Rect(352, 25, 42, 13), Qt::AlignRight);
  m_pacerOutput->setEnabled(false);
  m_bandPass = check(kBandPassBox, QStringLiteral("Band Pass Mode (requires Tolland modules)"),
                     du.Rect(7, 43, 200, 13));

  button(kOkButton, QStringLiteral("OK"), du.Rect(400, 7, 42, 14));
  button(kApplyButton, QStringLiteral("Apply"), du.Rect(400, 25, 42, 14));
  button(kCancelButton, QStringLiteral("Cancel"), du.Rect(400, 43, 42, 14));

  const int headingY = kRowTop - 12;
  label(QStringLiteral("Bypass"), du.Rect(kBypassColumn.x, headingY, kBypassColumn.width, 10));
  label(QStringLiteral("AC Couple"),
        du.Rect(kAcCoupleColumn.x, headingY, kAcCoupleColumn.width, 10));
  label(QStringLiteral("Gain"), du.Rect(kGainColumn.x, headingY, kGainColumn.width, 10));
  label(QStringLiteral("Filter Type"),
        du.Rect(kFilterTypeColumn.x, headingY, kFilterTypeColumn.width, 10));
  label(QStringLiteral("Clock Source"),
        du.Rect(kClockSourceColumn.x, headingY, kClockSourceColumn.width, 10));
  label(QStringLiteral("Filter Fc"), du.Rect(kFcColumn.x, headingY, kFcColumn.width, 10))
      ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  for (int ch = 0; ch < kChannelCount; ++ch) {
    const int y = kRowTop + ch * kRowPitch;
    const auto at = [&](Column c) { return du.Rect(c.x, y, c.width, 13); };
    m_channelLabel[ch] = label(QStringLiteral("Channel %1").arg(ch),
                               du.Rect(kLabelColumn.x, y + 2, kLabelColumn.width, 10),
                               kChannelLabel0 + ch);
    m_bypass[ch] = check(kBypassBox0 + ch, QString(), at({kBypassColumn.x + 8, 12}));
    m_acCouple[ch] = check(kAcCoupleBox0 + ch, QString(), at({kAcCoupleColumn.x + 12, 12}));
    m_gain[ch] = list(kGainList0 + ch, bellmor_gain_text, BELLMOR_GAIN_COUNT, at(kGainColumn));
    m_filterType[ch] = list(kFilterTypeList0 + ch, bellmor_filter_type_text,
                            BELLMOR_FILTER_TYPE_COUNT, at(kFilterTypeColumn));
    m_clockSource[ch] = list(kClockSourceList0 + ch, bellmor_clock_source_text,
                             BELLMOR_CLOCK_SOURCE_COUNT, at(kClockSourceColumn));
    m_fc[ch] = edit(kFcEdit0 + ch, at(kFcColumn), Qt::AlignRight);
    // The odd channel of a pair follows its even partner's filter type and clock source.
    if (ch % 2 == 1) {
      m_filterType[ch]->setEnabled(false);
      m_clockSource[ch]->setEnabled(false);
    }
  }

  // Just below the last row: with eight channels the line starts at 74 + 144 + 2 = 220 and its 10
  // units end at the form's height of 230.
  m_status = label(QString(), du.Rect(7, kRowTop + kChannelCount * kRowPitch + 2, 435, 10),
                   kStatusLine);
  m_status->setAlignment(Qt::AlignCenter);
}

void CBellmorView::ConnectNotifications() {
  for (auto* b : findChildren<QPushButton*>())
    connect(b, &QPushButton::clicked, this,
            [this, b] { OnCommand(b->objectName().toInt(), Notification::Clicked); });
  // clicked is sent for the user's action and not for setChecked, so code that ticks a box must
  // call the follow-up itself.
  for (auto* c : findChildren<QCheckBox*>())
    connect(c, &QCheckBox::clicked, this,
            [this, c] { OnCommand(c->objectName().toInt(), Notification::Clicked); });
  for (auto* l : findChildren<DropList*>()) {
    // A choice can arrive through both signals, since activated also covers keys used while the
    // list is shut. The handlers work from the current selections, so running twice gives the same
    // result.
    const auto closedUp = [this, l] {
      OnCommand(l->objectName().toInt(), Notification::ListClosedUp);
    };
    connect(l, &DropList::ClosedUp, this, closedUp);
    connect(l, &QComboBox::activated, this, closedUp);
  }
  // Unlike clicked and activated, textChanged is also sent when code sets the text; OnCommand
  // ignores it while m_updating is set.
  for (auto* e : findChildren<QLineEdit*>())
    connect(e, &QLineEdit::textChanged, this,
            [this, e] { OnCommand(e->objectName().toInt(), Notification::TextChanged); });
}

// Gives 0 for a filter type outside the table, including -1 for an empty selection; callers must
// test for it before dividing.
double CBellmorView::Ratio(int filterType) const {
  return static_cast<unsigned>(filterType) < std::size(m_clockRatio) ? m_clockRatio[filterType]
                                                                     : 0.0;
}

// Expects the view to sit inside its window already, or the title is not set.
void CBellmorView::OnInitialUpdate() {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
      frame->setWindowTitle(QString::fromLatin1(kFrameTitle));
      break;
    }
  }

  // Without this, a setText below would start RecalcClocks on a half-filled form and write its
  // results into the document being read.
  m_updating = 1;
  for (int t = 0; t < BELLMOR_FILTER_TYPE_COUNT; ++t) m_clockRatio[t] = bellmor_filter_clock_ratio(t);

  const CBellmorDoc& doc = m_document;
  m_boardNumber->setText(QString::number(doc.m_boardNumber));
  if (IsInternalClock(doc.m_pacerClockSource))
    m_pacerInput->setText(Fixed1(doc.m_clockFrequency[doc.m_pacerClockSource]));
  for (int ch = 0; ch < kChannelCount; ++ch) {
    m_bypass[ch]->setChecked(doc.m_bypass[ch] != 0);
    m_acCouple[ch]->setChecked(doc.m_acCouple[ch] != 0);
  }
  for (int ch = 0; ch < kChannelCount; ++ch) {
    m_gain[ch]->setCurrentIndex(doc.m_gain[ch]);
    m_filterType[ch]->setCurrentIndex(doc.m_filterType[ch]);
    m_clockSource[ch]->setCurrentIndex(doc.m_clockSource[ch]);
  }
  for (int ch = 0; ch < kChannelCount; ++ch) m_fc[ch]->setText(Fixed2(doc.m_fc[ch]));
  m_pacerSource->setCurrentIndex(doc.m_pacerClockSource);
  m_pacerDivider->setText(QString::number(doc.m_pacerClockDivider));
  // Replaces the cut-offs of channels that share a clock by derived ones. It also clears
  // m_updating, so a setText placed after it would be handled as typing.
  RecalcClocks();
  m_bandPass->setChecked(doc.m_bandPassMode != 0);
  m_updating = 0;
}

void CBellmorView::OnCommand(int control, Notification notification) {
  if (m_updating) return;
  const bool clicked = notification == Notification::Clicked;
  const bool closedUp = notification == Notification::ListClosedUp;
  const bool changed = notification == Notification::TextChanged;
  // Each index is the distance from the first id of a group of controls, so the control kFcEdit0 +
  // 3 is channel 3; a value outside 0 to kChannelCount - 1 means some other control.
  const int fcIndex = control - kFcEdit0;
  const int bypassIndex = control - kBypassBox0;
  const int filterIndex = control - kFilterTypeList0;
  const int sourceIndex = control - kClockSourceList0;

  if (clicked && control == kOkButton) {
    UpdateDocument();
    CheckAndApply();
    PostFileClose();
  } else if (clicked && control == kApplyButton) {
    UpdateDocument();
    CheckAndApply();
  } else if (clicked && control == kCancelButton) {
    UpdateDocument();
    PostFileClose();
  } else if (clicked && bypassIndex >= 0 && bypassIndex < kChannelCount) {
    OnBypassClicked(bypassIndex);
  } else if (closedUp && filterIndex >= 0 && filterIndex < kChannelCount) {
    if (filterIndex % 2 == 0)
      OnEvenListClosedUp(m_filterType, filterIndex, m_document.m_filterType);
    else
      RecalcClocks();
  } else if (closedUp && sourceIndex >= 0 && sourceIndex < kChannelCount) {
    if (sourceIndex % 2 == 0)
      OnEvenListClosedUp(m_clockSource, sourceIndex, m_document.m_clockSource);
    else
      RecalcClocks();
  } else if (closedUp && control == kPacerSourceList) {
    RecalcClocks();
  } else if (changed && ((fcIndex >= 0 && fcIndex < kChannelCount) || control == kPacerInputEdit)) {
    RecalcClocks();
  } else if (changed && control == kPacerDividerEdit) {
    OnDividerChanged();
  }
}

void CBellmorView::OnBypassClicked(int channel) {
  const bool shown = !m_bypass[channel]->isChecked();
  m_acCouple[channel]->setVisible(shown);
  m_gain[channel]->setVisible(shown);
  m_filterType[channel]->setVisible(shown);
  m_clockSource[channel]->setVisible(shown);
  m_fc[channel]->setVisible(shown);
}

// channel must be even, so that channel + 1 is its partner and stays within the arrays. The
// partner's value goes into the document at once, the even channel's own when UpdateDocument runs.
// setCurrentIndex sends no activated signal, so the clocks are recalculated here.
void CBellmorView::OnEvenListClosedUp(DropList* const (&lists)[kChannelCount], int channel,
                                      int32_t (&member)[kChannelCount]) {
  const int selection = lists[channel]->currentIndex();
  lists[channel + 1]->setCurrentIndex(selection);
  member[channel + 1] = selection;
  RecalcClocks();
}

void CBellmorView::OnDividerChanged() {
  const int divider = LeadingInteger(m_pacerDivider->text());
  if (divider < 0) m_pacerDivider->setText(QStringLiteral("0"));
  // Typing 300 makes the box read 255. That setText comes back here through textChanged while
  // m_updating is clear, finds 255 in range and recalculates; the outer call then recalculates
  // with the same text.
  if (divider > 255) m_pacerDivider->setText(QStringLiteral("255"));
  RecalcClocks();
}

void CBellmorView::PostFileClose() {
  // Queued so that the signal goes out after the button's click handler has returned, since
  // closing the document may delete this view. With this as context, Qt drops the call if the view
  // is gone first.
  QMetaObject::invokeMethod(
      this, [this] { emit FileCloseRequested(&m_document); }, Qt::QueuedConnection);
}

// Called after a change to a clock source, filter type, cut-off or pacer control. The order
// matters: the pacer input may come from a cut-off that DeriveSharedCutOffs has just rewritten,
// and the output divides the frequency that DerivePacerInput has just stored.
void CBellmorView::RecalcClocks() {
  m_updating = 1;
  int cs[kChannelCount];
  for (int ch = 0; ch < kChannelCount; ++ch) {
    cs[ch] = m_clockSource[ch]->currentIndex();
    m_filterTypeSel[ch] = m_filterType[ch]->currentIndex();
  }
  // A cut-off is shown only while the channel runs on an internal clock; a bypassed channel is
  // skipped so that a hidden box does not reappear.
  for (int ch = 0; ch < kChannelCount; ++ch)
    if (!m_bypass[ch]->isChecked()) m_fc[ch]->setVisible(IsInternalClock(cs[ch]));
  DeriveSharedCutOffs(cs);
  DerivePacerInput(cs);

  const int source = m_document.m_pacerClockSource;
  double output = 0.0;
  // A divider of 0 leaves the output at 0 instead of dividing by it; a clock of 1000 Hz with
  // divider 4 gives 250.
  if (IsInternalClock(source) && LeadingInteger(m_pacerDivider->text()) != 0)
    output = m_document.m_clockFrequency[source] / LeadingNumber(m_pacerDivider->text());
  m_pacerOutput->setText(Fixed1(output));
  m_updating = 0;
  for (int ch = 2; ch < kChannelCount; ++ch) m_document.m_bypass[ch] = Ticked(m_bypass[ch]);
}

// Each channel on the same clock as an earlier one takes its cut-off from the nearest such
// channel, scaled by the two filter types' clock ratios, since one clock sets both cut-offs.
void CBellmorView::DeriveSharedCutOffs(const int (&cs)[kChannelCount]) {
  // Going upwards means that channel j is already settled when ch reads it, so a value passes
  // along a chain in one pass: 1 follows 0, then 2 follows 1.
  for (int ch = 1; ch < kChannelCount; ++ch) {
    m_fc[ch]->setEnabled(true);
    int j = ch - 1;
    while (j >= 0 && cs[j] != cs[ch]) --j;
    if (j < 0) continue;
    m_fc[ch]->setEnabled(false);
    const double from = Ratio(m_filterTypeSel[j]);
    const double to = Ratio(m_filterTypeSel[ch]);
    // A filter type outside the list has no ratio: the box keeps its text.
    if (from <= 0 || to <= 0) continue;
    // The shared clock is the cut-off times the ratio. With ratios 100 for j and 50 for ch, a
    // cut-off of 1000 on j means a clock of 100000, so ch gets 1000 * (100 / 50) = 2000.
    const QString text = Fixed2(LeadingNumber(m_fc[j]->text()) * (from / to));
    if (text != m_fc[ch]->text()) m_fc[ch]->setText(text);
  }
}

// The pacer's input is its clock's frequency: set by the highest channel (0..6) on that clock,
// else typed into the input box.
void CBellmorView::DerivePacerInput(const int (&cs)[kChannelCount]) {
  const int source = m_pacerSource->currentIndex();
  m_document.m_pacerClockSource = source;
  m_pacerInput->setEnabled(true);
  // A pacer source outside the list names no clock: the input is left alone.
  if (!IsInternalClock(source)) return;
  // The last channel is odd and takes its clock source from the even channel before it, so the
  // search can begin at that one.
  int j = kChannelCount - 2;
  while (j >= 0 && cs[j] != source) --j;
  if (j >= 0) {
    m_pacerInput->setEnabled(false);
    const double ratio = Ratio(m_filterTypeSel[j]);
    if (ratio <= 0) return;
    const float clock = config::narrowToFloat(LeadingNumber(m_fc[j]->text()) * ratio);
    m_document.m_clockFrequency[source] = clock;
    m_pacerInput->setText(Fixed1(clock));
    return;
  }
  m_document.m_clockFrequency[source] = config::narrowToFloat(LeadingNumber(m_pacerInput->text()));
}

config::BoardSetting CBellmorView::FormSetting() const {
  // Starts from the document, so a field without a control keeps its value.
  config::BoardSetting s = m_document;
  s.m_boardNumber = LeadingInteger(m_boardNumber->text());
  for (int ch = 0; ch < kChannelCount; ++ch) {
    s.m_bypass[ch] = Ticked(m_bypass[ch]);
    s.m_acCouple[ch] = Ticked(m_acCouple[ch]);
  }
  for (int ch = 0; ch < kChannelCount; ++ch) {
    s.m_gain[ch] = m_gain[ch]->currentIndex();
    s.m_filterType[ch] = m_filterType[ch]->currentIndex();
    s.m_clockSource[ch] = m_clockSource[ch]->currentIndex();
  }
  for (int ch = 0; ch < kChannelCount; ++ch)
    s.m_fc[ch] = config::narrowToFloat(LeadingNumber(m_fc[ch]->text()));
  s.m_pacerClockSource = m_pacerSource->currentIndex();
  s.m_pacerClockDivider = LeadingInteger(m_pacerDivider->text());
  s.m_bandPassMode = Ticked(m_bandPass);
  config::deriveClockFrequencies(s);
  return s;
}

void CBellmorView::UpdateDocument() {
  // Copies into the setting base alone; the modified flag is not touched, so reading the form does
  // not by itself mark the document as changed.
  static_cast<config::BoardSetting&>(m_document) = FormSetting();
}

int CBellmorView::IsFcOutOfRange(int channel) const {
  const int filterType = m_filterType[channel]->currentIndex();
  return config::IsFcOutOfRange(filterType, LeadingNumber(m_fc[channel]->text())) ? 1 : 0;
}

// Reads the cut-offs from the boxes, but ApplyToBoard sends the document, so UpdateDocument has to
// run first. One channel out of range refuses the whole setting: nothing is sent and the status
// line says so.
void CBellmorView::CheckAndApply() {
  bool outOfRange = false;
  for (int ch = 0; ch < kChannelCount; ++ch) outOfRange |= IsFcOutOfRange(ch) != 0;
  if (outOfRange) {
    m_status->setText(QString::fromLatin1(kFcOutOfRange));
    return;
  }
  m_status->clear();
  m_status->setText(ResultText(m_document.ApplyToBoard(*m_access.apply)));
}

void CBellmorView::OnSameGain() {
  // Stored first because SetAllGainsLikeChannel0 copies from the document, not from the list.
  // Gains have no part in the clocks, so no recalculation follows.
  m_document.m_gain[0] = m_gain[0]->currentIndex();
  m_document.SetAllGainsLikeChannel0();
  for (int ch = 0; ch < kChannelCount; ++ch) m_gain[ch]->setCurrentIndex(m_document.m_gain[ch]);
}

void CBellmorView::OnSameFilterType() {
  m_document.m_filterType[0] = m_filterType[0]->currentIndex();
  m_document.SetAllFilterTypesLikeChannel0();
  for (int ch = 1; ch < kChannelCount; ++ch)
    m_filterType[ch]->setCurrentIndex(m_document.m_filterType[ch]);
  RecalcClocks();
}

void CBellmorView::OnSameClockSource() {
  m_document.m_clockSource[0] = m_clockSource[0]->currentIndex();
  m_document.SetAllClockSourcesLikeChannel0();
  for (int ch = 1; ch < kChannelCount; ++ch)
    m_clockSource[ch]->setCurrentIndex(m_document.m_clockSource[ch]);
  // All channels now share channel 0's clock source, so the other cut-off boxes are locked and
  // follow from it.
  RecalcClocks();
}

void CBellmorView::OnSameCoupling() {
  const int32_t coupled = Ticked(m_acCouple[0]);
  for (int ch = 0; ch < kChannelCount; ++ch) {
    m_document.m_acCouple[ch] = coupled;
    m_acCouple[ch]->setChecked(coupled != 0);
  }
}

void CBellmorView::OnSameBypass() {
  const int32_t bypassed = Ticked(m_bypass[0]);
  for (int ch = 0; ch < kChannelCount; ++ch) {
    m_document.m_bypass[ch] = bypassed;
    m_bypass[ch]->setChecked(bypassed != 0);
  }
  // setChecked sends no clicked signal, so the controls of channels 1 and up are hidden or shown
  // here.
  for (int ch = 1; ch < kChannelCount; ++ch) OnBypassClicked(ch);
}

void CBellmorView::OnClockCalibration() {
  CClockCalibrationDlg dialog(*m_access.calibration, m_access.meter, this);
  // Modal: exec returns when the dialog closes, so the dialog can live on the stack.
  dialog.exec();
}

}  // namespace bellmor::dunmore
