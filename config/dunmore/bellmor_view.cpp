/*
 * Builds the board settings form and moves values between its widgets, a config::FormModel and the
 * document. ConnectNotifications routes the widgets' signals into OnCommand, which picks a handler
 * from the control number kept in the object name. Handlers that calculate copy the widgets into a
 * fresh model with ReadForm, let the model work and write its results back, mostly through
 * RecalcClocks. While m_updating is set, OnCommand drops the signals that such writes raise. The
 * constructor only creates and connects the controls, so OnInitialUpdate has to run before they
 * show the document's values.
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
#include "result_text.h"

namespace bellmor::dunmore {
namespace {

using config::kChannelCount;

constexpr int kFormWidth = 449;
// The status line ends at 74 + 18 * kChannelCount + 12 units, so this height holds up to 8
// channels (74 + 144 + 12 = 230); more rows need a taller form.
constexpr int kFormHeight = 230;

int32_t Ticked(const QCheckBox* box) {
  return box->isChecked() ? 1 : 0;
}

// Writes a box's text only when it changes, as the form's own recalculation does.
void SetChangedText(QLineEdit* box, const std::string& text) {
  // setText moves the cursor to the end and drops the selection and the undo history, so writing
  // an equal text into the box being typed in would disturb the user.
  const QString shown = QString::fromStdString(text);
  if (shown != box->text()) box->setText(shown);
}

QString ListEntry(const char* (*lookup)(int), int index) {
  return QString::fromLatin1(lookup(index));
}

// Where the controls stand, in dialog units: a header block with the board and the pacer, the
// buttons at the right, then one row per channel under the column headings.
constexpr int kRowTop = 74;
// Row ch starts at 74 + 18 * ch, so channel 1 is at 92; the controls are 13 units high, which
// leaves 5 units between rows.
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

// The controls must exist before ConnectNotifications, which finds them as children of the form.
// The document is kept by reference and has to outlive the view.
CBellmorView::CBellmorView(CBellmorDoc& document, const BoardAccess& access, QWidget* parent)
    : QWidget(parent), m_document(document), m_access(access) {
  CreateControls();
  ConnectNotifications();
}

// The controls outlive this part of the object while the widget deletes them, and a list closes
// up as it goes: their notifications must not reach the form any more.
CBellmorView::~CBellmorView() {
  for (QWidget* control : findChildren<QWidget*>()) control->disconnect(this);
}

void CBellmorView::CreateControls() {
  setObjectName(QStringLiteral("120"));
  // The font comes first because du converts dialog units using the font it is given; changing the
  // font later would leave the geometry computed for the old one.
  setFont(TemplateFont(font()));
  const DialogUnits du(font());
  setFixedSize(du.Size(kFormWidth, kFormHeight));

  const auto label = [&](const QString& text, QRect rect, int id = 0) {
    auto* l = new QLabel(text, this);
    // An id of 0 means a plain caption, which gets no object name.
    if (id) l->setObjectName(QString::number(id));
    l->setGeometry(rect);
    return l;
  };
  const auto edit = [&](int id, QRect rect, Qt::Alignment align = Qt::AlignLeft) {
    auto* e = new QLineEdit(this);
    // The decimal object name is the only link from a widget to its control number: the handlers
    // in ConnectNotifications read it back with toInt.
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
    // Entries are added in index order, so a list's current index is also the lookup's index, and
    // ReadForm and OnInitialUpdate pass it on without translation.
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
  // The output is a result only: RecalcClocks writes it and ReadForm leaves it out.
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
    // Gives a column's cell in the current row. The check boxes pass a Column of their own,
    // shifted right and 12 wide, to sit near the middle of their heading: Bypass runs from 64 to
    // 76 under a heading from 56 to 82.
    const auto at = [&](Column c) { return du.Rect(c.x, y, c.width, 13); };
    m_channelLabel[ch] =
        label(QStringLiteral("Channel %1").arg(ch),
              du.Rect(kLabelColumn.x, y + 2, kLabelColumn.width, 10), kChannelLabel0 + ch);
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
      // Disabling stops the user but not the code: OnEvenListClosedUp and the Same commands still
      // set the entries of these lists.
      m_filterType[ch]->setEnabled(false);
      m_clockSource[ch]->setEnabled(false);
    }
  }

  m_status =
      label(QString(), du.Rect(7, kRowTop + kChannelCount * kRowPitch + 2, 435, 10), kStatusLine);
  m_status->setAlignment(Qt::AlignCenter);
}

// Clicked and activated come from the user alone, so setChecked and setCurrentIndex do not raise
// them. textChanged is also raised by setText, which is why code that fills edit boxes sets
// m_updating first.
void CBellmorView::ConnectNotifications() {
  for (auto* b : findChildren<QPushButton*>())
    connect(b, &QPushButton::clicked, this,
            [this, b] { OnCommand(b->objectName().toInt(), Notification::Clicked); });
  for (auto* c : findChildren<QCheckBox*>())
    connect(c, &QCheckBox::clicked, this,
            [this, c] { OnCommand(c->objectName().toInt(), Notification::Clicked); });
  for (auto* l : findChildren<DropList*>()) {
    // Two signals share this handler: activated also reports an entry changed from the keyboard
    // while the list stays closed.
    const auto closedUp = [this, l] {
      OnCommand(l->objectName().toInt(), Notification::ListClosedUp);
    };
    connect(l, &DropList::ClosedUp, this, closedUp);
    connect(l, &QComboBox::activated, this, closedUp);
  }
  for (auto* e : findChildren<QLineEdit*>())
    connect(e, &QLineEdit::textChanged, this,
            [this, e] { OnCommand(e->objectName().toInt(), Notification::TextChanged); });
}

void CBellmorView::OnInitialUpdate() {
  // The title goes to the nearest enclosing MDI subwindow; a form without one is filled all the
  // same and no title is set.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
      frame->setWindowTitle(QString::fromLatin1(kFrameTitle));
      break;
    }
  }

  // Without the flag the first setText would start RecalcClocks on a half-filled form, and its
  // results would mix new values with empty boxes.
  m_updating = 1;
  const config::FormValues shown = config::FormModel::showing(m_document).values;
  m_boardNumber->setText(QString::fromStdString(shown.boardNumber));
  m_pacerInput->setText(QString::fromStdString(shown.pacerInput));
  for (int ch = 0; ch < kChannelCount; ++ch) {
    m_bypass[ch]->setChecked(shown.bypass[ch] != 0);
    m_acCouple[ch]->setChecked(shown.acCouple[ch] != 0);
  }
  for (int ch = 0; ch < kChannelCount; ++ch) {
    m_gain[ch]->setCurrentIndex(shown.gain[ch]);
    m_filterType[ch]->setCurrentIndex(shown.filterType[ch]);
    m_clockSource[ch]->setCurrentIndex(shown.clockSource[ch]);
  }
  for (int ch = 0; ch < kChannelCount; ++ch)
    m_fc[ch]->setText(QString::fromStdString(shown.fc[ch]));
  m_pacerSource->setCurrentIndex(shown.pacerSource);
  m_pacerDivider->setText(QString::fromStdString(shown.pacerDivider));
  // This needs every value it reads to be in place. It also leaves m_updating at 0, so a setText
  // added after this line would be dispatched; the setChecked below raises no clicked signal.
  RecalcClocks();
  m_bandPass->setChecked(shown.bandPassMode != 0);
  m_updating = 0;
}

void CBellmorView::OnCommand(int control, Notification notification) {
  if (m_updating) return;
  const bool clicked = notification == Notification::Clicked;
  const bool closedUp = notification == Notification::ListClosedUp;
  const bool changed = notification == Notification::TextChanged;
  // Each kind of channel control has consecutive numbers, so subtracting the first gives the
  // channel: kFcEdit0 + 2 gives 2. Controls of another kind fall outside 0..kChannelCount - 1 and
  // fail the range tests below. A notification that matches no branch is ignored.
  const int fcIndex = control - kFcEdit0;
  const int bypassIndex = control - kBypassBox0;
  const int filterIndex = control - kFilterTypeList0;
  const int sourceIndex = control - kClockSourceList0;

  if (clicked && control == kOkButton) {
    // The document is written first because CheckAndApply sends the document's values to the
    // board, not the widgets'.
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
    // An even channel leads the next one, so closing channel 2's list also sets channel 3's; an
    // odd channel has no follower and needs only the clocks worked out.
    if (filterIndex % 2 == 0)
      OnEvenListClosedUp(config::PairList::FilterType, filterIndex);
    else
      RecalcClocks();
  } else if (closedUp && sourceIndex >= 0 && sourceIndex < kChannelCount) {
    if (sourceIndex % 2 == 0)
      OnEvenListClosedUp(config::PairList::ClockSource, sourceIndex);
    else
      RecalcClocks();
  } else if (closedUp && control == kPacerSourceList) {
    RecalcClocks();
  } else if (changed && ((fcIndex >= 0 && fcIndex < kChannelCount) || control == kPacerInputEdit)) {
    // This runs at every change of the text, not when the box loses focus, so half-typed numbers
    // reach the model too.
    RecalcClocks();
  } else if (changed && control == kPacerDividerEdit) {
    OnDividerChanged();
  }
}

// A ticked box hides the rest of its row. Hidden widgets keep their values, so ReadForm still
// reads them and clearing the box brings them back unchanged.
void CBellmorView::OnBypassClicked(int channel) {
  const bool shown = !m_bypass[channel]->isChecked();
  m_acCouple[channel]->setVisible(shown);
  m_gain[channel]->setVisible(shown);
  m_filterType[channel]->setVisible(shown);
  m_clockSource[channel]->setVisible(shown);
  m_fc[channel]->setVisible(shown);
}

// The channel must be even and have a partner, because channel + 1 is written. The model works on
// a copy of the form, and just the partner's entry is taken back from it.
void CBellmorView::OnEvenListClosedUp(config::PairList list, int channel) {
  config::FormModel form = ReadForm();
  form.followEvenChannel(list, channel, m_document);
  DropList* const(&lists)[kChannelCount] =
      list == config::PairList::FilterType ? m_filterType : m_clockSource;
  const auto& shown =
      list == config::PairList::FilterType ? form.values.filterType : form.values.clockSource;
  lists[channel + 1]->setCurrentIndex(shown[channel + 1]);
  // Has to come last: it reads the form again and must see the partner's new entry.
  RecalcClocks();
}

void CBellmorView::OnDividerChanged() {
  // m_updating is 0 here, so setText raises textChanged and this method runs again, nested, before
  // the outer call goes on to RecalcClocks. The nesting ends when clampedDivider gives no value or
  // the text already shown, so it has to accept its own results.
  if (const auto clamped = config::FormModel::clampedDivider(m_pacerDivider->text().toStdString()))
    m_pacerDivider->setText(QString::fromStdString(*clamped));
  RecalcClocks();
}

void CBellmorView::PostFileClose() {
  // The queued call emits the signal after the button's click handler has returned, since a
  // receiver that closes the document may delete this form and the button with it. With this as
  // the context object, the call is dropped if the form goes first.
  QMetaObject::invokeMethod(
      this, [this] { emit FileCloseRequested(&m_document); }, Qt::QueuedConnection);
}

// Takes a new snapshot at each call, so no caller works with old values. Texts are passed as
// typed, leaving their conversion to the model, and a list without a chosen entry gives -1.
config::FormModel CBellmorView::ReadForm() const {
  config::FormModel form;
  config::FormValues& v = form.values;
  v.boardNumber = m_boardNumber->text().toStdString();
  for (int ch = 0; ch < kChannelCount; ++ch) {
    v.bypass[ch] = Ticked(m_bypass[ch]);
    v.acCouple[ch] = Ticked(m_acCouple[ch]);
    v.gain[ch] = m_gain[ch]->currentIndex();
    v.filterType[ch] = m_filterType[ch]->currentIndex();
    v.clockSource[ch] = m_clockSource[ch]->currentIndex();
    v.fc[ch] = m_fc[ch]->text().toStdString();
  }
  v.pacerSource = m_pacerSource->currentIndex();
  v.pacerInput = m_pacerInput->text().toStdString();
  v.pacerDivider = m_pacerDivider->text().toStdString();
  v.bandPassMode = Ticked(m_bandPass);
  return form;
}

void CBellmorView::RecalcClocks() {
  // The text writes below raise textChanged, which would otherwise call this method again from
  // within itself.
  m_updating = 1;
  config::FormModel form = ReadForm();
  // The call also changes form.values, from which the cut-offs and the pacer input are written
  // back; boxes tells which controls to show or enable.
  const config::ClockBoxes boxes = form.recalcClocks(m_document);
  for (int ch = 0; ch < kChannelCount; ++ch) {
    // An empty fcShown leaves the box as it is, for example hidden by OnBypassClicked.
    if (boxes.fcShown[ch]) m_fc[ch]->setVisible(*boxes.fcShown[ch]);
    // Channel 0 sets its clock itself; the others follow an earlier channel on theirs.
    if (ch > 0) m_fc[ch]->setEnabled(!boxes.fcFollows[ch]);
    SetChangedText(m_fc[ch], form.values.fc[ch]);
  }
  m_pacerInput->setEnabled(!boxes.pacerInputFollows);
  SetChangedText(m_pacerInput, form.values.pacerInput);
  m_pacerOutput->setText(QString::fromStdString(boxes.pacerOutput));
  m_updating = 0;
}

config::BoardSetting CBellmorView::FormSetting() const {
  return ReadForm().setting(m_document);
}

void CBellmorView::UpdateDocument() {
  // The cast limits the assignment to the document's BoardSetting part and leaves its other
  // members alone. FormSetting returns by value, so the new setting is complete before the old one
  // is overwritten.
  static_cast<config::BoardSetting&>(m_document) = FormSetting();
}

int CBellmorView::IsFcOutOfRange(int channel) const {
  return ReadForm().isFcOutOfRange(channel) ? 1 : 0;
}

// The check reads the widgets while the callback applies m_document, so callers run UpdateDocument
// first to make both work on the same values.
void CBellmorView::CheckAndApply() {
  const config::CheckedApply outcome = ReadForm().checkAndApply([this](bool* profileStored) {
    // Clears the previous outcome so that it does not stand beside a new attempt.
    m_status->clear();
    return m_document.ApplyToBoard(*m_access.calls, profileStored);
  });
  if (outcome.refused()) {
    m_status->setText(QString::fromLatin1(kFcOutOfRange));
    return;
  }
  m_status->setText(ResultText(outcome.resultIndex));
}

void CBellmorView::OnSameGain() {
  // Only channel 0's entry is taken from the form; the document spreads it over the channels and
  // the lists then show the document.
  m_document.m_gain[0] = m_gain[0]->currentIndex();
  m_document.SetAllGainsLikeChannel0();
  for (int ch = 0; ch < kChannelCount; ++ch) m_gain[ch]->setCurrentIndex(m_document.m_gain[ch]);
}

void CBellmorView::OnSameFilterType() {
  m_document.m_filterType[0] = m_filterType[0]->currentIndex();
  m_document.SetAllFilterTypesLikeChannel0();
  for (int ch = 1; ch < kChannelCount; ++ch)
    m_filterType[ch]->setCurrentIndex(m_document.m_filterType[ch]);
  // Setting the lists from code raises no activated signal, so the recalculation has to be called
  // here.
  RecalcClocks();
}

void CBellmorView::OnSameClockSource() {
  m_document.m_clockSource[0] = m_clockSource[0]->currentIndex();
  m_document.SetAllClockSourcesLikeChannel0();
  for (int ch = 1; ch < kChannelCount; ++ch)
    m_clockSource[ch]->setCurrentIndex(m_document.m_clockSource[ch]);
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
  // setChecked raises no clicked signal, so the rows are shown or hidden by hand. Channel 0 is
  // left out because its own box did not change.
  for (int ch = 1; ch < kChannelCount; ++ch) OnBypassClicked(ch);
}

void CBellmorView::OnClockCalibration() {
  // The dialog keeps a reference to the call table, so calls must be non-null and the table must
  // last until exec returns.
  CClockCalibrationDlg dialog(*m_access.calls, m_access.meter, this);
  dialog.exec();
}

}  // namespace bellmor::dunmore
