/*
 * Tests the board settings form by working its controls and then comparing three places: what the
 * controls show, what the document holds and which calls reached the recording board. The fixture
 * makes a new document first and leaves the form to Open, so that a test can change the document
 * before the form reads it. The profile and the recorder outlive a single test, so both are
 * cleared before each one. The cut-off, clock and pacer figures in the tests depend on one another
 * through the filter ratio and the divider.
 */
#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <memory>

#include "bellmor_view.h"
#include "control_ids.h"
#include "form_fixture.h"
#include "result_text.h"

namespace bellmor::dunmore::testing {
namespace {

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clearProfile();
    Recorder().reset();
    doc = std::make_unique<CBellmorDoc>();
    ASSERT_TRUE(doc->OnNewDocument());
  }

  // Opens the form on the document as it stands.
  CBellmorView& Open() {
    // A second call builds the new form before the old one is destroyed; a reference returned by
    // an earlier call must not be used afterwards.
    view = std::make_unique<CBellmorView>(*doc, RecordingAccess());
    view->OnInitialUpdate();
    view->show();
    return *view;
  }

  // Declared before the view, which is built on a reference to it: members are destroyed in
  // reverse order, so the view goes first.
  std::unique_ptr<CBellmorDoc> doc;
  std::unique_ptr<CBellmorView> view;
};

TEST_F(FormTest, NewDocumentSharesInternalClock1AcrossAllChannels) {
  const CBellmorView& form = Open();
  // Channel 0 is the one channel whose cut-off can be typed; the others share its clock, and their
  // cut-offs follow from it.
  EXPECT_TRUE(Edit(form, kFcEdit0)->isEnabled());
  EXPECT_EQ(Edit(form, kFcEdit0)->text(), "1000.00");
  for (int ch = 1; ch < 8; ++ch) {
    EXPECT_EQ(Edit(form, kFcEdit0 + ch)->text(), "1000.00") << ch;
    EXPECT_FALSE(Edit(form, kFcEdit0 + ch)->isEnabled()) << ch;
  }
  EXPECT_EQ(Edit(form, kPacerInputEdit)->text(), "50000.0");
  EXPECT_FALSE(Edit(form, kPacerInputEdit)->isEnabled());
  EXPECT_EQ(Edit(form, kPacerOutputEdit)->text(), "0.0");
  EXPECT_FALSE(Edit(form, kPacerOutputEdit)->isEnabled());
  // The clock is the cut-off times the filter's ratio: 1000 Hz * 50 = 50000 Hz, which is also the
  // pacer's input, as the pacer runs on the same clock.
  EXPECT_FLOAT_EQ(doc->m_clockFrequency[0], 50000.0f);
  // The odd channels follow their partners.
  for (int id : {1097, 1099, 1101, 1103, 1106, 1108, 1110, 1112})
    EXPECT_FALSE(List(form, id)->isEnabled()) << id;
  EXPECT_EQ(Text(form, kChannelLabel0 + 5), "Channel 5");
}

TEST_F(FormTest, ChannelOnTheSameClockDerivesItsCutOffAndApplySendsTheClock) {
  CBellmorView& form = Open();
  Type(form, kFcEdit0, QStringLiteral("2000"));
  Choose(form, kFilterTypeList0 + 2, 6);  // "2F Bessel 33kHz", ratio 150
  // Channel 0 at 2000 Hz with ratio 50 sets the shared clock to 100000 Hz, and 100000 / 150 gives
  // 666.67 Hz here.
  EXPECT_EQ(Edit(form, kFcEdit0 + 2)->text(), "666.67");
  EXPECT_FALSE(Edit(form, kFcEdit0 + 2)->isEnabled());
  // The odd partner took the even channel's choice, in the list and in the document.
  EXPECT_EQ(List(form, kFilterTypeList0 + 3)->currentIndex(), 6);
  EXPECT_EQ(doc->m_filterType[3], 6);
  Click(form, kApplyButton);
  EXPECT_EQ(Recorder().callsOf("ClockFrequency")[0], "ClockFrequency(0, 100000.0)");
  EXPECT_EQ(Text(form, kStatusLine), "BOARD PROGRAMMED SUCCESSFULLY");
  EXPECT_TRUE(doc->IsModified());
}

// The value is put into the edit from code, after the external clock has been chosen. 200000 lies
// above the limit of 100000 that the range test below finds, so Apply is refused although the
// field is not on show.
TEST_F(FormTest, ExternalClockHidesTheCutOffWhichStillTakesPartInTheRangeCheck) {
  CBellmorView& form = Open();
  Choose(form, kClockSourceList0 + 2, 4);  // "External Clock 1"
  Edit(form, kFcEdit0 + 2)->setText(QStringLiteral("200000"));
  EXPECT_TRUE(Edit(form, kFcEdit0 + 2)->isHidden());
  EXPECT_EQ(List(form, kClockSourceList0 + 3)->currentIndex(), 4);
  Click(form, kApplyButton);
  EXPECT_EQ(Text(form, kStatusLine), CBellmorView::kFcOutOfRange);
  // Not even an OpenBoard call is recorded: the range check comes before the board is touched.
  EXPECT_TRUE(Recorder().calls.empty());
}

TEST_F(FormTest, RangeCheckAcceptsTheLimitAndRefusesBeyondItWithoutTouchingBoardOrProfile) {
  struct Case {
    const char* fc;
    bool accepted;
  };
  for (const Case c : {Case{"100000", true}, Case{"100000.01", false}, Case{"-1", false}}) {
    // The accepted case comes first and leaves both board calls and profile entries behind;
    // without clearing them, the refused cases after it would seem to have written something.
    clearProfile();
    Recorder().reset();
    CBellmorView& form = Open();
    Type(form, kFcEdit0, QString::fromLatin1(c.fc));
    Click(form, kApplyButton);
    EXPECT_EQ(!Recorder().calls.empty(), c.accepted) << c.fc;
    EXPECT_EQ(QSettings().contains(QStringLiteral("Bellmor/Fc 0")), c.accepted) << c.fc;
    EXPECT_EQ(Text(form, kStatusLine) == CBellmorView::kFcOutOfRange, !c.accepted) << c.fc;
  }
}

// The output is the 50000 Hz input divided by the clamped divider: 300 becomes 255 and gives
// 196.1, and 4 gives 12500.0. A divider of 0 shows 0.0 instead of dividing by zero.
TEST_F(FormTest, DividerIsClampedAsTypedAndSetsThePacerOutput) {
  CBellmorView& form = Open();
  struct Case {
    const char* typed;
    const char* shown;
    const char* output;
  };
  for (const Case c : {Case{"300", "255", "196.1"}, Case{"-7", "0", "0.0"}, Case{"0", "0", "0.0"},
                       Case{"4", "4", "12500.0"}}) {
    Type(form, kPacerDividerEdit, QString::fromLatin1(c.typed));
    EXPECT_EQ(Edit(form, kPacerDividerEdit)->text(), c.shown) << c.typed;
    EXPECT_EQ(Edit(form, kPacerOutputEdit)->text(), c.output) << c.typed;
  }
}

// No channel fixes the frequency of this clock, so the pacer's input may be typed: 20000 / 2 gives
// 10000.0. Apply sends that input as the frequency of clock index 2, in the third ClockFrequency
// call.
TEST_F(FormTest, PacerOnAnUnusedClockTakesTheTypedInput) {
  CBellmorView& form = Open();
  Choose(form, kPacerSourceList, 2);  // "Internal Clock 3", used by no channel
  EXPECT_TRUE(Edit(form, kPacerInputEdit)->isEnabled());
  Type(form, kPacerInputEdit, QStringLiteral("20000"));
  Type(form, kPacerDividerEdit, QStringLiteral("2"));
  EXPECT_EQ(Edit(form, kPacerOutputEdit)->text(), "10000.0");
  Click(form, kApplyButton);
  EXPECT_EQ(Recorder().callsOf("ClockFrequency")[2], "ClockFrequency(2, 20000.0)");
  EXPECT_EQ(Recorder().callsOf("PacerClock")[0], "PacerClock(2, 2)");
}

TEST_F(FormTest, ApplySendsTheFormInOrderAndAFailureKeepsTheModifiedFlag) {
  CBellmorView& form = Open();
  Click(form, kBypassBox0 + 1);
  Choose(form, kGainList0 + 3, 4);
  // The answer is tied to this exact call, so the gains of channels 0 to 2 still succeed. Code -2
  // is shown as the text of result index 2.
  Recorder().answer("GainLevel(3, 4)", -2);
  Click(form, kApplyButton);
  EXPECT_EQ(Text(form, kStatusLine), "ERROR GAIN OUT OF RANGE");
  // The document already holds the new values here, yet it counts as unmodified: a successful
  // Apply sets the flag, as the cut-off test above shows, and a failed one does not.
  EXPECT_FALSE(doc->IsModified());
  const std::vector<std::string>& calls = Recorder().calls;
  EXPECT_EQ(calls.front(), "OpenBoard(0)");
  EXPECT_EQ(calls[2], "BypassChannel(1, 0)");  // the library takes "filtered"
  // The failed call is the last one before CloseBoard: the remaining settings are skipped, but the
  // board is still closed.
  EXPECT_EQ(calls[calls.size() - 2], "GainLevel(3, 4)");
  EXPECT_EQ(calls.back(), "CloseBoard(0)");
  EXPECT_TRUE(Recorder().callsOf("FilterType").empty());
  EXPECT_EQ(doc->m_gain[3], 4);  // the document holds the form's values
}

TEST_F(FormTest, OkClosesTheDocumentEvenWhenTheCutOffIsRefused) {
  CBellmorView& form = Open();
  QSignalSpy closes(&form, &CBellmorView::FileCloseRequested);
  Type(form, kFcEdit0, QStringLiteral("999999"));
  Click(form, kOkButton);
  EXPECT_EQ(Text(form, kStatusLine), CBellmorView::kFcOutOfRange);
  // wait() counts a signal emitted after it starts. The close request therefore has to come from
  // the event loop after the click has returned; a form that emitted it inside the click would
  // fail here.
  EXPECT_TRUE(closes.wait(1000));
  Click(form, kCancelButton);
  EXPECT_TRUE(closes.wait(1000));
  EXPECT_TRUE(Recorder().calls.empty());
}

// isHidden() tells whether the control itself was hidden, not whether it can be seen at the
// moment, so the checks do not depend on the window being exposed.
TEST_F(FormTest, BypassHidesTheChannelsControlsAndSameBypassCopiesIt) {
  CBellmorView& form = Open();
  const auto hidden = [&](int ch) {
    return Box(form, kAcCoupleBox0 + ch)->isHidden() && List(form, kGainList0 + ch)->isHidden() &&
           List(form, kFilterTypeList0 + ch)->isHidden() &&
           List(form, kClockSourceList0 + ch)->isHidden() && Edit(form, kFcEdit0 + ch)->isHidden();
  };
  Click(form, kBypassBox0);
  EXPECT_TRUE(hidden(0));
  form.OnSameBypass();
  for (int ch = 1; ch < 8; ++ch) {
    EXPECT_TRUE(Box(form, kBypassBox0 + ch)->isChecked()) << ch;
    EXPECT_TRUE(hidden(ch)) << ch;
    EXPECT_EQ(doc->m_bypass[ch], 1);
  }
  // The second click on this box takes the bypass off again, and the channel's cut-off comes back.
  Click(form, kBypassBox0 + 4);
  EXPECT_FALSE(Edit(form, kFcEdit0 + 4)->isHidden());
}

TEST_F(FormTest, SameCommandsCopyChannel0) {
  CBellmorView& form = Open();
  // The chosen values differ from those of a new document, so a channel that was not copied to
  // would show up in the loop below.
  List(form, kGainList0)->setCurrentIndex(6);
  List(form, kFilterTypeList0)->setCurrentIndex(13);
  List(form, kClockSourceList0)->setCurrentIndex(1);
  Box(form, kAcCoupleBox0)->setChecked(true);
  form.OnSameGain();
  form.OnSameFilterType();
  form.OnSameClockSource();
  form.OnSameCoupling();
  for (int ch = 1; ch < 8; ++ch) {
    EXPECT_EQ(List(form, kGainList0 + ch)->currentIndex(), 6);
    EXPECT_EQ(List(form, kFilterTypeList0 + ch)->currentIndex(), 13);
    EXPECT_EQ(List(form, kClockSourceList0 + ch)->currentIndex(), 1);
    EXPECT_TRUE(Box(form, kAcCoupleBox0 + ch)->isChecked());
    EXPECT_EQ(doc->m_gain[ch], 6);
    EXPECT_EQ(doc->m_acCouple[ch], 1);
  }
  // All on internal clock 2 now: the pacer (on clock 1) takes its typed input again.
  EXPECT_TRUE(Edit(form, kPacerInputEdit)->isEnabled());
}

TEST_F(FormTest, IndexesOutsideTheListsCountAsOutOfRangeAndLeaveThePacerAlone) {
  // Set in the document before the form opens, because the lists offer no such entries. Channels 2
  // and 3 get the same index since they form a pair.
  doc->m_filterType[2] = 20;
  doc->m_filterType[3] = 20;
  doc->m_pacerClockSource = 9;
  CBellmorView& form = Open();
  EXPECT_EQ(List(form, kFilterTypeList0 + 2)->currentIndex(), -1);
  EXPECT_EQ(form.IsFcOutOfRange(2), 1);
  EXPECT_EQ(form.IsFcOutOfRange(0), 0);
  // Source 9 names no clock, so there is no frequency to show and the field stays empty.
  EXPECT_TRUE(Edit(form, kPacerInputEdit)->text().isEmpty());
  // 500 Hz is within channel 0's range, so the refusal below comes from the channels with the
  // unknown filter type.
  Type(form, kFcEdit0, QStringLiteral("500"));
  Click(form, kApplyButton);
  EXPECT_EQ(Text(form, kStatusLine), CBellmorView::kFcOutOfRange);
  EXPECT_TRUE(Recorder().calls.empty());
}

TEST_F(FormTest, KeyboardChoiceOfAnEvenListReachesItsPartner) {
  CBellmorView& form = Open();
  DropList* list = List(form, kClockSourceList0 + 4);
  list->setFocus();
  // One Down key moves the closed list from index 0 to 1; a choice made this way must reach the
  // odd partner just as a picked one does.
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(List(form, kClockSourceList0 + 5)->currentIndex(), 1);
  EXPECT_EQ(doc->m_clockSource[5], 1);
}

TEST_F(FormTest, TheWheelChangesOnlyTheListWithTheFocus) {
  CBellmorView& form = Open();
  DropList* gain = List(form, kGainList0 + 2);
  const auto roll = [&] {
    // An angle of -120 is one wheel notch towards the user, which means the next entry. The event
    // is sent straight to the list, so the list itself has to decide by its focus whether to act.
    QWheelEvent wheel(QPointF(gain->rect().center()), gain->mapToGlobal(gain->rect().center()),
                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(gain, &wheel);
  };
  roll();
  EXPECT_EQ(gain->currentIndex(), 1);
  // A widget gets the focus only in the active window, so the form is made active first.
  QApplication::setActiveWindow(&form);
  gain->setFocus();
  roll();
  EXPECT_EQ(gain->currentIndex(), 2);
}

// Indexes are negated codes: 7 is code -7 and has a text, while 40 has none and is shown as the
// code -40.
TEST(ResultText, NamesCodesOutsideTheTable) {
  EXPECT_EQ(ResultText(7), "ERROR NO BOARDS INSTALLED");
  EXPECT_EQ(ResultText(40), "ERROR -40");
}

}  // namespace
}  // namespace bellmor::dunmore::testing
