// The form and the settings core's form model, given the same edits, show the same texts, derive
// and hide the same boxes, write the same document and send the same calls on Apply. The model is
// driven here in the order the form's notifications call it, so a wiring fault in the form (a
// rule skipped, a box written from the wrong value, a document write lost) shows as a difference.
#include <QApplication>
#include <functional>
#include <memory>

#include "bellmor_view.h"
#include "control_ids.h"
#include "form_fixture.h"
#include "form_model.h"
#include "settings_file.h"

namespace bellmor::dunmore::testing {
namespace {

using config::kChannelCount;

// One edit, made twice: ChangeForm carries it out on the widgets and ModelForm::Apply on the
// model. The cases fill it by position, so {FilterType, 2, 6} is channel 2, entry 6, with the text
// left empty, and an edit of the pacer source needs a 0 in the channel's place to reach its index.
struct Change {
  enum Kind { Fc, FilterType, ClockSource, PacerSource, PacerInput, Divider, Bypass } kind;
  int channel = 0;  // Fc, FilterType, ClockSource, Bypass
  int index = 0;    // the lists
  const char* text = "";
};

// A case whose document is null starts from the new document as it is; the test checks for that
// before it calls the function.
struct Case {
  const char* name;
  std::function<void(config::BoardSetting&)> document;  // changes to the new document
  std::vector<Change> edits;
};

// GoogleTest finds this overload through the argument's namespace and prints the case by name;
// without it a failure would dump the bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// What a user sees of the form's derived boxes.
struct Shown {
  // Kept as text and not as a number, so that a difference in rounding or in the count of decimals
  // also shows.
  std::string fc[kChannelCount];
  bool fcEnabled[kChannelCount] = {};
  bool fcVisible[kChannelCount] = {};
  int filterType[kChannelCount] = {};
  int clockSource[kChannelCount] = {};
  std::string pacerInput, pacerOutput, divider;
  bool pacerInputEnabled = false;
};

// Uses EXPECT throughout, so one run reports all boxes that differ after an edit and not just the
// first.
void ExpectSame(const Shown& form, const Shown& model, const char* name) {
  for (int ch = 0; ch < kChannelCount; ++ch) {
    EXPECT_EQ(form.fc[ch], model.fc[ch]) << name << " channel " << ch;
    EXPECT_EQ(form.fcEnabled[ch], model.fcEnabled[ch]) << name << " channel " << ch;
    EXPECT_EQ(form.fcVisible[ch], model.fcVisible[ch]) << name << " channel " << ch;
    EXPECT_EQ(form.filterType[ch], model.filterType[ch]) << name << " channel " << ch;
    EXPECT_EQ(form.clockSource[ch], model.clockSource[ch]) << name << " channel " << ch;
  }
  EXPECT_EQ(form.pacerInput, model.pacerInput) << name;
  EXPECT_EQ(form.pacerInputEnabled, model.pacerInputEnabled) << name;
  EXPECT_EQ(form.pacerOutput, model.pacerOutput) << name;
  EXPECT_EQ(form.divider, model.divider) << name;
}

// The model as the form drives it, with what the form's boxes would show.
class ModelForm {
 public:
  // Copies the document, so what the model writes while it is edited stays apart from what the
  // form writes into the test's own. The visibility array has to be filled before Recalc, which
  // sets a channel's entry only when the clock rules decide it.
  explicit ModelForm(const config::BoardSetting& document)
      : document_(document), form_(config::FormModel::showing(document)) {
    for (bool& v : visible_) v = true;
    for (bool& e : enabled_) e = true;
    Recalc();
  }

  void Apply(const Change& e) {
    config::FormValues& v = form_.values;
    switch (e.kind) {
      case Change::Fc:
        v.fc[e.channel] = e.text;
        break;
      case Change::FilterType:
      case Change::ClockSource: {
        const auto list = e.kind == Change::FilterType ? config::PairList::FilterType
                                                       : config::PairList::ClockSource;
        (list == config::PairList::FilterType ? v.filterType : v.clockSource)[e.channel] = e.index;
        // Only an even channel takes its partner along: a new entry for channel 2 is passed on for
        // its pair, one for channel 3 changes channel 3 alone. The index is stored before the
        // call, and Recalc then works on the pair as it has become.
        if (e.channel % 2 == 0) form_.followEvenChannel(list, e.channel, document_);
        break;
      }
      case Change::PacerSource:
        v.pacerSource = e.index;
        break;
      case Change::PacerInput:
        v.pacerInput = e.text;
        break;
      case Change::Divider:
        // When clampedDivider yields no value, the typed text is kept as it is.
        v.pacerDivider = config::FormModel::clampedDivider(e.text).value_or(e.text);
        break;
      case Change::Bypass:
        // Each click flips the flag, as it does a check box, so a second Bypass edit of the same
        // channel undoes the first.
        v.bypass[e.channel] ^= 1;
        // A Bypass click hides or shows the row and recalculates nothing.
        visible_[e.channel] = v.bypass[e.channel] == 0;
        return;
    }
    Recalc();
  }

  // Texts and list entries come from the form model's values, while the enabled states and the
  // pacer output are those left by the last Recalc.
  Shown Show() const {
    Shown s;
    const config::FormValues& v = form_.values;
    for (int ch = 0; ch < kChannelCount; ++ch) {
      s.fc[ch] = v.fc[ch];
      s.fcEnabled[ch] = enabled_[ch];
      s.fcVisible[ch] = visible_[ch];
      s.filterType[ch] = v.filterType[ch];
      s.clockSource[ch] = v.clockSource[ch];
    }
    s.pacerInput = v.pacerInput;
    s.pacerInputEnabled = pacerInputEnabled_;
    s.pacerOutput = pacerOutput_;
    s.divider = v.pacerDivider;
    return s;
  }

  const config::BoardSetting& Document() const { return document_; }
  const config::FormModel& Form() const { return form_; }

 private:
  // An empty fcShown means the clock rules have no say in that box, so it keeps the visibility an
  // earlier edit or a Bypass click gave it. The enabled state has no such memory: it is derived
  // afresh for all channels each time.
  void Recalc() {
    const config::ClockBoxes boxes = form_.recalcClocks(document_);
    for (int ch = 0; ch < kChannelCount; ++ch) {
      if (boxes.fcShown[ch]) visible_[ch] = *boxes.fcShown[ch];
      enabled_[ch] = !boxes.fcFollows[ch];
    }
    pacerInputEnabled_ = !boxes.pacerInputFollows;
    pacerOutput_ = boxes.pacerOutput;
  }

  config::BoardSetting document_;
  config::FormModel form_;
  bool visible_[kChannelCount];
  bool enabled_[kChannelCount];
  bool pacerInputEnabled_ = true;
  std::string pacerOutput_;
};

// Reads the widgets into the same structure that ModelForm::Show fills. The visibility comes from
// isHidden, which tells whether the box itself was hidden; isVisible would also be false whenever
// a parent is not on screen.
Shown ShowForm(const CBellmorView& form) {
  Shown s;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const QLineEdit* box = Edit(form, kFcEdit0 + ch);
    s.fc[ch] = box->text().toStdString();
    s.fcEnabled[ch] = box->isEnabled();
    s.fcVisible[ch] = !box->isHidden();
    s.filterType[ch] = List(form, kFilterTypeList0 + ch)->currentIndex();
    s.clockSource[ch] = List(form, kClockSourceList0 + ch)->currentIndex();
  }
  s.pacerInput = Edit(form, kPacerInputEdit)->text().toStdString();
  s.pacerInputEnabled = Edit(form, kPacerInputEdit)->isEnabled();
  s.pacerOutput = Edit(form, kPacerOutputEdit)->text().toStdString();
  s.divider = Edit(form, kPacerDividerEdit)->text().toStdString();
  return s;
}

// The texts are set in one step, so the form sees a single change, as the model does. Typing them
// key by key would put it through each partial text as well.
void ChangeForm(const CBellmorView& form, const Change& e) {
  switch (e.kind) {
    case Change::Fc:
      Edit(form, kFcEdit0 + e.channel)->setText(QString::fromLatin1(e.text));
      break;
    case Change::FilterType:
      Choose(form, kFilterTypeList0 + e.channel, e.index);
      break;
    case Change::ClockSource:
      Choose(form, kClockSourceList0 + e.channel, e.index);
      break;
    case Change::PacerSource:
      Choose(form, kPacerSourceList, e.index);
      break;
    case Change::PacerInput:
      Edit(form, kPacerInputEdit)->setText(QString::fromLatin1(e.text));
      break;
    case Change::Divider:
      Edit(form, kPacerDividerEdit)->setText(QString::fromLatin1(e.text));
      break;
    case Change::Bypass:
      Click(form, kBypassBox0 + e.channel);
      break;
  }
}

// Edits run in the order given and build on each other, so a later one in a case meets the state
// the earlier ones left.
const Case kCases[] = {
    {"new document", nullptr, {}},
    {"shared clock with another filter type",
     nullptr,
     {{Change::Fc, 0, 0, "2000"}, {Change::FilterType, 2, 6}}},
    {"a chain of channels on clock 2",
     nullptr,
     {{Change::ClockSource, 2, 1},
      {Change::Fc, 2, 0, "3000"},
      {Change::ClockSource, 6, 1},
      {Change::FilterType, 6, 13},
      {Change::ClockSource, 4, 5}}},
    {"ratio 126.5823 rounds the derived cut-off",
     nullptr,
     {{Change::Fc, 0, 0, "1234.56"}, {Change::FilterType, 4, 2}, {Change::Divider, 0, 0, "3"}}},
    {"external clock hides the box, out of range on Apply",
     nullptr,
     {{Change::ClockSource, 2, 4}, {Change::Fc, 2, 0, "200000"}}},
    {"pacer on an unused clock takes the typed input",
     nullptr,
     {{Change::PacerSource, 0, 2},
      {Change::PacerInput, 0, 0, "20000"},
      {Change::Divider, 0, 0, "2"}}},
    {"pacer follows the highest channel on its clock",
     nullptr,
     {{Change::ClockSource, 4, 3},
      {Change::FilterType, 4, 7},
      {Change::Fc, 4, 0, "900"},
      {Change::PacerSource, 0, 3},
      {Change::Divider, 0, 0, "4"}}},
    {"dividers beyond either end are clamped",
     nullptr,
     {{Change::Divider, 0, 0, "300"},
      {Change::Divider, 0, 0, "-7"},
      {Change::Divider, 0, 0, "12x"}}},
    {"a bypassed channel keeps its box's visibility",
     nullptr,
     {{Change::Bypass, 3},
      {Change::ClockSource, 2, 5},
      {Change::Bypass, 5},
      {Change::ClockSource, 4, 1},
      {Change::Bypass, 5}}},
    {"the limit passes and just beyond is refused",
     nullptr,
     {{Change::Fc, 0, 0, "100000"}, {Change::ClockSource, 2, 1}, {Change::Fc, 2, 0, "100000.01"}}},
    {"text that is no number counts as 0",
     nullptr,
     {{Change::Fc, 0, 0, "abc"}, {Change::PacerInput, 0, 0, "x"}, {Change::Divider, 0, 0, ""}}},
    {"indexes outside the lists from a file",
     [](config::BoardSetting& d) {
       // These indexes are put straight into the document because an edit through the lists can't
       // produce them. The cut-off has three decimals, one more than the 1000.00 a new form shows,
       // so the rounding of the text is compared too.
       d.m_filterType[0] = 99;
       d.m_clockSource[5] = 12;
       d.m_pacerClockSource = 7;
       d.m_fc[0] = 1234.567f;
     },
     {{Change::Fc, 3, 0, "10"}}},
    {"a file's pair that disagrees stays until its even list changes",
     [](config::BoardSetting& d) {
       // Channel 3 now differs from channel 2, its even partner. The edit of channel 0 leaves the
       // pair alone; the new filter type on channel 2 is the first edit to run followEvenChannel
       // for it.
       d.m_filterType[3] = 9;
       d.m_clockSource[3] = 2;
       d.m_fc[3] = 777.0f;
       d.m_pacerClockSource = 2;
       d.m_pacerClockDivider = 5;
       d.m_clockFrequency[2] = 12345.6f;
     },
     {{Change::Fc, 0, 0, "500"}, {Change::FilterType, 2, 1}}},
};

class FormAgainstModelTest : public ::testing::TestWithParam<Case> {
 protected:
  // The recorder is shared by all cases, so calls left from an earlier one would otherwise be
  // counted in this one.
  void SetUp() override {
    clearProfile();
    Recorder().reset();
  }
};

// Starts the form and the model from equal documents and compares them at the start, after each
// edit and on Apply. A case's changes to the document must come before both are made, since the
// model copies it on construction.
TEST_P(FormAgainstModelTest, ShowsWritesAndSendsTheSame) {
  const Case& c = GetParam();
  CBellmorDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  if (c.document) c.document(doc);
  ModelForm model(doc);

  CBellmorView form(doc, RecordingAccess());
  form.OnInitialUpdate();
  form.show();
  ExpectSame(ShowForm(form), model.Show(), c.name);
  for (const Change& e : c.edits) {
    ChangeForm(form, e);
    model.Apply(e);
    // Comparing after each edit shows the step at which the two part, which a comparison at the
    // end would not.
    ExpectSame(ShowForm(form), model.Show(), c.name);
  }
  // What the form wrote into the document while the user edited.
  EXPECT_EQ(config::encodeSettings(doc), config::encodeSettings(model.Document())) << c.name;

  // Apply: the form's transfer and check-then-apply against the model's.
  Click(form, kApplyButton);
  // Both sides record into the same recorder, so the form's calls are copied out before the reset.
  // Nothing was reset since SetUp, so a call the form sent before Apply would show here as an
  // extra one.
  const std::vector<std::string> formCalls = Recorder().calls;
  const QString status = Text(form, kStatusLine);
  Recorder().reset();
  // The model's own document is still as the edits left it; setting() works out what Apply should
  // have stored, and the document behind the form must encode to the same bytes.
  const config::BoardSetting sent = model.Form().setting(model.Document());
  EXPECT_EQ(config::encodeSettings(doc), config::encodeSettings(sent)) << c.name;
  const config::CheckedApply outcome =
      model.Form().checkAndApply(model.Document(), *RecordingAccess().calls);
  EXPECT_EQ(formCalls, Recorder().calls) << c.name;
  // Compared as two truth values, so it fails both when the form misses a refusal and when it
  // reports one the model does not make.
  EXPECT_EQ(status == CBellmorView::kFcOutOfRange, outcome.refused()) << c.name;
  form.close();
}

INSTANTIATE_TEST_SUITE_P(Cases, FormAgainstModelTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the position is used and the readable name appears in the
                           // messages. A case inserted in the middle renumbers those after it.
                           return "Case" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace bellmor::dunmore::testing
