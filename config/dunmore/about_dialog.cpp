#include "about_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "program_icon.h"

namespace bellmor::dunmore {
namespace {

constexpr int kAboutMargin = 16;

// A raw string, so quotes and line breaks stand as typed, but HTML rules still apply: characters
// special to HTML are written as entities, and line breaks within a paragraph show as spaces. The
// limits and messages quoted here repeat what other code does and must be changed along with it.
constexpr const char* kHelpPage = R"(<h2>Dunmore</h2>
<p>Dunmore edits settings of the Bellmor multi-channel amplifier/filter board and sends them to
the board. Each window holds one complete board setting; files of settings end in .BMR.</p>
<h3>Editing a setting</h3>
<ul>
<li><b>File &gt; New</b> starts from the setting last applied.</li>
<li>Each channel has its Bypass and AC Couple boxes, a gain, a filter type, a clock source and a
cut-off frequency (Filter Fc). Channels 2n and 2n+1 share one filter type and one clock source:
the odd channel follows the even one.</li>
<li>Channels on the same internal clock share its frequency: only the first of them takes a
typed cut-off, the others follow from it.</li>
<li>The pacer clock divides one internal clock; its input comes from the channels on that
clock, or is typed when no channel uses it. The divider is kept within 0..255.</li>
</ul>
<h3>Applying</h3>
<p><b>Apply</b> sends the setting to the board and shows the outcome below the channels.
<b>OK</b> applies and closes the setting with all its windows, <b>Cancel</b> closes it without
sending anything. A cut-off beyond what its filter type allows is refused with "ERROR: Fc out of range on at least
one channel."</p>
<h3>Keys</h3>
<table cellspacing="6">
<tr><td>F3 .. F7</td><td>Set all gains, filter types, clock sources, couplings or bypass
switches the same as channel 0</td></tr>
<tr><td>Ctrl+Shift+D</td><td>Filter clock calibration (service)</td></tr>
</table>
<h3>Without a board</h3>
<p>With no Bellmor card in the computer, the program works on a simulated board; the
calibration dialog then shows what a meter at the test point would read.</p>)";

}  // namespace

// The icon at the left, the name and copyright beside it, OK at the right, with room around them
// and between the lines.
AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("100"));
  setWindowTitle(QStringLiteral("About Dunmore"));
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(kAboutMargin, kAboutMargin, kAboutMargin, kAboutMargin);
  layout->setHorizontalSpacing(2 * kAboutMargin);
  layout->setVerticalSpacing(kAboutMargin / 2);
  auto* icon = new QLabel(this);
  icon->setPixmap(ProgramIcon().pixmap(32, 32));
  layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  layout->addWidget(new QLabel(QStringLiteral("Dunmore Version 1.0"), this), 0, 1);
  layout->addWidget(new QLabel(QStringLiteral("Copyright (C) 2026 Hartwell"), this), 1, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Vertical, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons, 0, 2, 2, 1, Qt::AlignTop);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

HelpDialog::HelpDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Dunmore Help"));
  auto* layout = new QVBoxLayout(this);
  auto* page = new QTextBrowser(this);
  page->setHtml(QString::fromUtf8(kHelpPage));
  layout->addWidget(page);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // A Close button has the reject role, so it is rejected, not accepted, that fires.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(560, 480);
}

}  // namespace bellmor::dunmore
