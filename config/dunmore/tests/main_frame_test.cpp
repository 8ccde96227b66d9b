/*
 * Drives the main window by command number and by real key, mouse and drop events, then checks its
 * windows, menus, titles and files. A test sets the answer or path in the fixture's prompts before
 * it triggers a command, and afterwards reads there which documents were asked about and which
 * errors were reported. Since both lists grow over a test, some checks clear them or look at the
 * last entry only. Closing a window is followed by Settle() before windows are counted. Tests that
 * talk to the running program over its socket must keep this thread's event loop turning, because
 * the answer comes from there.
 */
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <thread>

#include "about_dialog.h"
#include "app_fixture.h"
#include "clock_calibration_dlg.h"
#include "command_line.h"
#include "control_ids.h"
#include "setting_page.h"

namespace bellmor::dunmore::testing {
namespace {

using Answer = docview::UserPrompts::Answer;

// Keeps the ampersands and the order of the menu bar, so a comparison covers the shortcut letters
// and the order as well as the words.
QStringList MenuTitles(const QMainWindow& frame) {
  QStringList titles;
  for (QAction* menu : frame.menuBar()->actions()) titles << menu->text();
  return titles;
}

// The ASSERT leaves only this helper, not the test that called it. The file is closed when the
// function returns, so the bytes are on hand for the program to read.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// F6 belongs to the next-pane command while no board window is open and to Same Coupling while one
// is. Qt runs neither of two enabled actions that share a key in the same window, so the one not
// in use must have no shortcut at all.
TEST_F(AppTest, StartsEmptyAndSwitchesMenusAndKeysWithTheBoardWindow) {
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_EQ(Frame().windowTitle(), "Dunmore");
  EXPECT_EQ(Frame().ActiveMenu(), kMainResource);
  EXPECT_EQ(MenuTitles(Frame()), (QStringList{"&File", "&View", "&Help"}));
  EXPECT_EQ(Frame().Action(kNextPane)->shortcut(), QKeySequence(Qt::Key_F6));
  EXPECT_FALSE(Frame().Action(kFileSave)->isEnabled());

  Trigger(kFileNew);
  EXPECT_EQ(Frame().ActiveMenu(), kDocumentResource);
  EXPECT_EQ(MenuTitles(Frame()),
            (QStringList{"&File", "&Edit", "&View", "&Same", "&Window", "&Help"}));
  EXPECT_EQ(Frame().windowTitle(), "Dunmore - Bellmor1");
  EXPECT_EQ(Active()->windowTitle(), CBellmorView::kFrameTitle);
  // The first window shows the whole form.
  Settle();
  // With no scroll bar showing, the window is large enough for the form it holds.
  const auto* scroller = qobject_cast<QScrollArea*>(Active()->widget());
  ASSERT_NE(scroller, nullptr);
  EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
  EXPECT_GE(Active()->width(), 700);
  EXPECT_GE(Active()->height(), 415);
  EXPECT_EQ(Frame().Action(kSameCoupling)->shortcut(), QKeySequence(Qt::Key_F6));
  EXPECT_TRUE(Frame().Action(kNextPane)->shortcut().isEmpty());
  EXPECT_EQ(Frame().Action(kClockCalibration)->shortcut(),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
  for (int command : {kEditUndo, kEditCut, kEditCopy, kEditPaste})
    EXPECT_FALSE(Frame().Action(command)->isEnabled()) << command;

  Trigger(kFileNew);
  EXPECT_EQ(Frame().windowTitle(), "Dunmore - Bellmor2");
  EXPECT_EQ(Frame().Action(kSameGain)->statusTip(), "Set all gains the same as channel 0");
  EXPECT_EQ(Frame().Action(kFileNew)->statusTip(), "Create a new document");
  EXPECT_EQ(Frame().Action(kFileNew)->toolTip(), "New");
  // Separators become "|" and buttons their object names, which are command numbers, so one string
  // checks the order and the grouping together.
  QStringList buttons;
  for (QAction* a : Frame().findChild<QToolBar*>(QString::number(kViewToolbar))->actions())
    buttons << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
  EXPECT_EQ(buttons.join(' '), "57600 57601 57603 | 57635 57634 57637 | 57607 | 57664 57669");
  // Two windows are open, and the main menu and its F6 come back when the last one has gone.
  Trigger(kFileClose);
  Trigger(kFileClose);
  Settle();
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_EQ(Frame().ActiveMenu(), kMainResource);
  EXPECT_EQ(Frame().Action(kNextPane)->shortcut(), QKeySequence(Qt::Key_F6));
}

// The keys go to an edit box that has the focus, which also shows that the box does not swallow
// them. Qt matches shortcuts only in the active window, hence the wait before the first key.
TEST_F(AppTest, FunctionKeysRunTheSameCommandsInABoardWindow) {
  Trigger(kFileNew);
  Frame().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
  const CBellmorView& form = Active()->View();
  Box(form, kAcCoupleBox0)->setChecked(true);
  List(form, kGainList0)->setCurrentIndex(5);
  QWidget* focus = Edit(form, kFcEdit0);
  focus->setFocus();
  QTest::keyClick(focus, Qt::Key_F6);
  QTest::keyClick(focus, Qt::Key_F3);
  // Starts at 1 because channel 0 is the source whose coupling and gain the two commands copy.
  for (int ch = 1; ch < 8; ++ch) {
    EXPECT_TRUE(Box(form, kAcCoupleBox0 + ch)->isChecked()) << ch;
    EXPECT_EQ(List(form, kGainList0 + ch)->currentIndex(), 5) << ch;
  }
  // Ctrl+Shift+D opens the calibration dialog, modal.
  QString caption;
  // The timer is set before the key is sent, because the key press does not return while the modal
  // dialog runs its own event loop. It fires inside that loop, notes the title and closes the
  // dialog; if no dialog opens, the caption stays empty and the check below fails.
  QTimer::singleShot(0, [&] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      caption = dialog->windowTitle();
      dialog->close();
    }
  });
  QTest::keyClick(focus, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(caption, "Filter Clock Calibration");
}

TEST_F(AppTest, NewWindowShowsTheSameDocumentAndOnlyTheLastWindowAsksToSave) {
  Trigger(kFileNew);
  CBellmorDoc& doc = Active()->Document();
  // Written into the document directly, so the second window can show 7 only by reading the
  // document it shares with the first.
  doc.m_gain[2] = 7;
  Trigger(kWindowNew);
  ASSERT_EQ(WindowCount(), 2);
  EXPECT_EQ(&Active()->Document(), &doc);
  EXPECT_EQ(List(Active()->View(), kGainList0 + 2)->currentIndex(), 7);
  for (QMdiSubWindow* w : Frame().MdiArea()->subWindowList())
    EXPECT_EQ(w->windowTitle(), CBellmorView::kFrameTitle);
  // The Window menu lists both; choosing the first brings it to the front.
  QMenu* windowMenu = Frame().menuBar()->actions()[4]->menu();
  emit windowMenu->aboutToShow();
  QStringList listed;
  for (QAction* a : windowMenu->actions())
    if (a->text().startsWith('&') && a->text()[1].isDigit()) listed << a->text();
  EXPECT_EQ(listed, (QStringList{"&1 Bellmor Multi-channel Low-pass Filter",
                                 "&2 Bellmor Multi-channel Low-pass Filter"}));
  // The two windows are the last two entries, so the one before the last is the first window.
  windowMenu->actions()[windowMenu->actions().size() - 2]->trigger();
  EXPECT_EQ(Active(), Frame().MdiArea()->subWindowList().first());

  doc.SetModifiedFlag();
  // Cancel is set before the first close to show that it plays no part there: another window still
  // shows the document, so nothing is asked and the window goes. The next close is of the last
  // window, which asks once and stays open, until the answer No lets it go unsaved.
  prompts.answer = Answer::Cancel;
  Active()->close();
  Settle();
  EXPECT_EQ(WindowCount(), 1);
  EXPECT_TRUE(prompts.asked.isEmpty());
  Active()->close();
  Settle();
  EXPECT_EQ(prompts.asked, QStringList{"Bellmor1"});
  EXPECT_EQ(WindowCount(), 1);  // cancelled
  prompts.answer = Answer::No;
  Active()->close();
  Settle();
  EXPECT_EQ(WindowCount(), 0);
}

TEST_F(AppTest, CascadeGivesTheWindowsBackTheWholeForm) {
  Trigger(kFileNew);
  // Taken while the window still has its first size, since tiling resizes the windows and
  // cascading has to bring them back to at least this.
  const QSize whole = Active()->size();
  Trigger(kFileNew);
  Trigger(kWindowTile);
  Trigger(kWindowCascade);
  for (QMdiSubWindow* w : Frame().MdiArea()->subWindowList()) {
    EXPECT_GE(w->width(), whole.width());
    EXPECT_GE(w->height(), whole.height());
  }
}

// Of three documents the first and third are modified. Cancel has to stop the exit with all three
// windows open, the unmodified one included.
TEST_F(AppTest, ExitAsksAboutEveryModifiedDocumentAndCancelKeepsThemOpen) {
  Trigger(kFileNew);
  Active()->Document().SetModifiedFlag();
  Trigger(kFileNew);
  Trigger(kFileNew);
  Active()->Document().SetModifiedFlag();
  prompts.answer = Answer::Cancel;
  Trigger(kAppExit);
  Settle();
  EXPECT_EQ(WindowCount(), 3);
  EXPECT_TRUE(Frame().isVisible());
  // The cancelled exit has already asked, so the list is emptied; the second exit must then name
  // Bellmor1 and Bellmor3 and pass over the unmodified Bellmor2.
  prompts.asked.clear();
  prompts.answer = Answer::No;
  Trigger(kAppExit);
  Settle();
  EXPECT_EQ(prompts.asked, (QStringList{"Bellmor1", "Bellmor3"}));
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_FALSE(Frame().isVisible());
}

// The event loop may end from outside the program (a desktop log-out, an exit request) while
// board settings windows are open, unasked and unclosed: the program then goes down with them.
TEST_F(AppTest, AnEventLoopEndedFromOutsideTakesTheOpenWindowsDown) {
  Trigger(kFileNew);
  Trigger(kFileNew);
  Active()->Document().SetModifiedFlag();
  // A timer of zero waits for the event loop, so the exit request arrives once exec() is running;
  // called before that, it would have no loop to end.
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  EXPECT_EQ(QApplication::exec(), 0);
  app.reset();
  // Objects given to deleteLater are not deleted by ordinary event processing outside a loop.
  // Sending these events now makes the deletions happen within this test, where a fault in them
  // would be noticed.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Settle();
}

TEST_F(AppTest, SaveAsWritesTheFileAndTheRecentListReopensIt) {
  Trigger(kFileNew);
  Type(Active()->View(), kBoardNumberEdit, QStringLiteral("2"));
  Click(Active()->View(), kApplyButton);  // copies the form into the document
  // Given without an extension, so the saved name shows that .BMR is added; the ampersand is there
  // for the check of the recent list.
  prompts.savePath = FilePath("R&D");
  Trigger(kFileSaveAs);
  const QString saved = FilePath("R&D.BMR");
  EXPECT_EQ(QFileInfo(saved).size(), 224);
  EXPECT_EQ(Frame().windowTitle(), "Dunmore - R&D.BMR");
  EXPECT_FALSE(Active()->Document().IsModified());
  QAction* recent = Frame().findChild<QAction*>(QString::number(kFileMruFirst));
  ASSERT_NE(recent, nullptr);
  // An ampersand in the path is shown, not taken as the entry's shortcut letter.
  EXPECT_EQ(recent->text(), "&1 " + QString(saved).replace('&', "&&"));

  Trigger(kFileClose);
  Settle();
  ASSERT_EQ(WindowCount(), 0);
  // The action is looked up again instead of using the earlier pointer, so the test does not
  // depend on that action having outlived a change of menus.
  Frame().findChild<QAction*>(QString::number(kFileMruFirst))->trigger();
  ASSERT_EQ(WindowCount(), 1);
  EXPECT_EQ(Active()->Document().m_boardNumber, 2);
  EXPECT_EQ(Edit(Active()->View(), kBoardNumberEdit)->text(), "2");
  // Opening it again shows the open window instead of a second copy.
  app->Documents().OpenDocument(saved);
  EXPECT_EQ(WindowCount(), 1);
}

TEST_F(AppTest, FilesThatCannotBeLoadedAreReportedAndLeaveNoWindow) {
  // One byte short of the 224 that a saved setting takes, the longest file that must still be
  // refused for its length.
  WriteFile(FilePath("short.BMR"), QByteArray(223, '\0'));
  prompts.openPath = FilePath("short.BMR");
  Trigger(kFileOpen);
  app->Documents().OpenDocument(FilePath("missing.BMR"));
  EXPECT_EQ(prompts.errors, (QStringList{"Unexpected file format.", "Failed to open document."}));
  EXPECT_EQ(WindowCount(), 0);
  Trigger(kFileNew);
  // The folder does not exist, so the file cannot be created. The two earlier errors are still in
  // the list, which is why only the last is checked.
  prompts.savePath = FilePath("missing/setting.BMR");
  Trigger(kFileSaveAs);
  EXPECT_EQ(prompts.errors.last(), "Failed to save document.");
}

TEST_F(AppTest, FilesDroppedOnTheFrameOpen) {
  WriteFile(FilePath("a.BMR"), QByteArray(224, '\0'));
  // Six bytes longer than a setting: extra bytes at the end are accepted, where a missing one is
  // an error.
  WriteFile(FilePath("b.BMR"), QByteArray(230, '\0'));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(FilePath("a.BMR")), QUrl::fromLocalFile(FilePath("b.BMR"))});
  // Sent as a real drag would be, enter first and then drop. Both events only point to the data,
  // which must therefore outlive them.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Frame(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Frame(), &drop);
  EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(",").toStdString();
  EXPECT_EQ(WindowCount(), 2);
  EXPECT_EQ(Frame().windowTitle(), "Dunmore - b.BMR");
}

// File managers also offer a dragged file's name as text: dropped on a box of the form, the file
// still opens instead of its name landing in the box.
TEST_F(AppTest, AFileDroppedOnTheFormOpens) {
  WriteFile(FilePath("c.BMR"), QByteArray(224, '\0'));
  Trigger(kFileNew);
  Settle();
  QLineEdit* box = Edit(Active()->View(), kFcEdit0);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(FilePath("c.BMR"))});
  data.setText(FilePath("c.BMR"));
  const QPoint at = box->rect().center();
  // Enter, move and drop go to the edit box itself, which by default accepts dropped text. The box
  // keeping 1000.00 and a second window opening show that the file was taken before the box could
  // use its name.
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box, &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box, &drop);
  EXPECT_EQ(box->text(), "1000.00");
  EXPECT_EQ(WindowCount(), 2);
  EXPECT_EQ(Frame().windowTitle(), "Dunmore - c.BMR");
}

// Runs the real program as a second process, then checks the command line parser directly.
TEST_F(AppTest, TheProgramHandsAFileToTheRunningOneAndIgnoresABareFileName) {
  WriteFile(FilePath("shell.BMR"), QByteArray(224, '\0'));
  QProcess client;
  client.start(QStringLiteral(DUNMORE_PROGRAM), {QStringLiteral("--open"), FilePath("shell.BMR")});
  ASSERT_TRUE(client.waitForStarted());
  // The client waits for the answer, which comes from this program's event loop.
  const bool ended = QTest::qWaitFor([&] { return client.state() == QProcess::NotRunning; }, 10000);
  // Ends a client that hangs before the ASSERT leaves the test, so that it does not outlive it.
  if (!ended) client.kill();
  ASSERT_TRUE(ended);
  EXPECT_EQ(client.exitCode(), 0);
  // The client may end before the window is open, so the window gets a wait of its own.
  EXPECT_TRUE(QTest::qWaitFor([&] { return WindowCount() == 1; }, 2000));
  EXPECT_EQ(Frame().windowTitle(), "Dunmore - shell.BMR");

  QString error;
  EXPECT_FALSE(ParseCommandLine({"Dunmore", FilePath("shell.BMR")}, &error));
  EXPECT_FALSE(ParseCommandLine({"Dunmore", "--open"}, &error));
  // Neither a bare file name nor --open without one yields a request, and neither counts as an
  // error. This has to be checked before the calls below, which put their messages in the same
  // string.
  EXPECT_TRUE(error.isEmpty());
  EXPECT_FALSE(ParseCommandLine({"Dunmore", "--print"}, &error));
  EXPECT_EQ(error, "--print needs a file name");
  const auto printTo = ParseCommandLine({"Dunmore", "--print-to", "x.BMR", "desk"}, &error);
  ASSERT_TRUE(printTo);
  EXPECT_EQ(printTo->verb, OpenRequest::Verb::PrintTo);
  EXPECT_EQ(printTo->printer, "desk");
  // The request may be carried out by a program with another working folder, where a relative name
  // would mean a different file.
  EXPECT_TRUE(QDir::isAbsolutePath(printTo->path));
  const auto joined = ParseCommandLine({"Dunmore", "--print-to=x.BMR", "desk"}, &error);
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->path, printTo->path);
  EXPECT_FALSE(ParseCommandLine({"Dunmore", "--opne", "x.BMR"}, &error));
  EXPECT_EQ(error, "unknown option '--opne'");
  EXPECT_FALSE(ParseCommandLine({"Dunmore", "--print-to", "x.BMR"}, &error));
  EXPECT_EQ(error, "--print-to needs a file name and a printer");
}

TEST_F(AppTest, PicturesOfTheMainFrameTheFormAndTheCalibrationDialog) {
  Frame().resize(1200, 760);
  Trigger(kFileNew);
  Trigger(kFileNew);
  Choose(Active()->View(), kClockSourceList0 + 4, 5);
  Trigger(kWindowTile);
  Settle();
  EXPECT_TRUE(Frame().grab().save(PicturePath("dunmore-main-frame.png")));
  // A separate form on the recording board access, so Apply has its calls recorded and the picture
  // shows the form after an Apply.
  CBellmorView form(Active()->Document(), RecordingAccess());
  form.OnInitialUpdate();
  Click(form, kApplyButton);
  EXPECT_TRUE(form.grab().save(PicturePath("dunmore-form.png")));
  // 255 is what an erased byte reads, so all addresses but the four set below look erased.
  Recorder().eeprom.fill(255);
  for (const auto& [address, value] : {std::pair{8, 7}, {9, 42}, {12, 200}, {13, 3}})
    Recorder().eeprom[address] = value;  // readouts of unlike widths
  // The meter gives the same reading whatever it is asked for: 401234.5 Hz, which the dialog shows
  // in kHz with three decimals as 401.235.
  CClockCalibrationDlg dialog(*RecordingAccess().calls,
                              [](int) { return std::optional<double>(401234.5); });
  Click(dialog, 1130);
  EXPECT_EQ(dialog.findChild<QLabel*>("meter")->text(), "Simulated meter at TP12: 401.235 kHz");
  EXPECT_TRUE(dialog.grab().save(PicturePath("dunmore-calibration.png")));
  AboutDialog about;
  EXPECT_TRUE(about.grab().save(PicturePath("dunmore-about.png")));
  HelpDialog help;
  EXPECT_TRUE(help.grab().save(PicturePath("dunmore-help.png")));
}

// The About box has room: its texts and button keep clear of its edges and of each other.
TEST(AboutBoxTest, TextsAndButtonKeepClearOfTheEdgesAndOfEachOther) {
  AboutDialog about;
  about.show();
  QApplication::processEvents();
  QList<QRect> places;  // in the dialog's coordinates
  // The search also finds nested widgets, whose own positions count from their parent. mapTo
  // brings them all into the dialog's coordinates so that they can be compared.
  for (QWidget* part : about.findChildren<QWidget*>())
    if (part->isVisible() && (qobject_cast<QLabel*>(part) || qobject_cast<QPushButton*>(part)))
      places << QRect(part->mapTo(&about, QPoint(0, 0)), part->size());
  ASSERT_EQ(places.size(), 4);  // icon, two lines, OK
  const QRect inside = about.rect().adjusted(12, 12, -12, -12);
  for (int i = 0; i < places.size(); ++i) {
    EXPECT_TRUE(inside.contains(places[i])) << i;
    // Each pair is tested once, with one of the two grown by 3 pixels on each side. A text whose
    // last column is 100 then reaches 103, so a neighbour starting at 103 fails and one at 104
    // passes.
    for (int j = i + 1; j < places.size(); ++j)
      EXPECT_FALSE(places[i].adjusted(-3, -3, 3, 3).intersects(places[j])) << i << " " << j;
  }
}

TEST_F(AppTest, ASecondProgramLeavesTheRunningOnesSocketAlone) {
  OpenRequestServer second;
  // The fixture's program already listens under this name, so the second must be refused without
  // taking the socket over. The request sent below has to reach the first.
  EXPECT_FALSE(second.Listen(DefaultServerName()));
  WriteFile(FilePath("kept.BMR"), QByteArray(224, '\0'));
  bool sent = false;
  // Sending waits for an answer that this thread's event loop gives, so it runs on a thread of its
  // own while the test waits in the loop. The result is read only after join(), which makes the
  // access free of a race.
  std::thread client([&] {
    sent =
        SendOpenRequest(DefaultServerName(), {OpenRequest::Verb::Open, FilePath("kept.BMR"), {}});
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return WindowCount() == 1; }, 5000));
  client.join();
  EXPECT_TRUE(sent);
}

// A request is one line of tab-separated fields: a path holding a line break or a tab still names
// its own file, not the part of it before the break.
TEST_F(AppTest, AnOpenRequestCarriesAnyFileName) {
  // A file that exists under the part before the line break: a path cut there would still open one
  // window, so only the check of the full path at the end tells the two apart.
  WriteFile(FilePath("two"), QByteArray(224, '\0'));
  WriteFile(FilePath("two\nlines\t.BMR"), QByteArray(224, '\0'));
  bool sent = false;
  std::thread client([&] {
    sent = SendOpenRequest(DefaultServerName(),
                           {OpenRequest::Verb::Open, FilePath("two\nlines\t.BMR"), {}});
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return WindowCount() == 1; }, 5000));
  client.join();
  EXPECT_TRUE(sent);
  // An ASSERT because the next line needs an active window.
  ASSERT_EQ(WindowCount(), 1);
  EXPECT_EQ(Active()->Document().PathName(), FilePath("two\nlines\t.BMR"));
}

TEST_F(AppTest, PrintingDrawsTheSettingOnThePage) {
  Trigger(kFileNew);
  const config::BoardSetting setting = Active()->View().FormSetting();
  const QStringList lines = SettingPageLines(QStringLiteral("Bellmor1"), setting);
  EXPECT_EQ(lines.first(), "Bellmor Multi-channel Low-pass Filter: Bellmor1");
  EXPECT_TRUE(lines.contains("3\tno\tno\t1\t3F Elliptic 100kHz\tInternal Clock 1\t1000.00"));
  // The new document's cut-off of 1000.00 Hz times the ratio of 50 for 3F Elliptic.
  EXPECT_TRUE(lines.contains("Internal Clock 1 (Hz)\t50000.0"));
  QPrinter printer;
  // Output to a PDF file needs no printer on the machine that runs the tests.
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(FilePath("page.pdf"));
  EXPECT_TRUE(PrintSetting(printer, QStringLiteral("Bellmor1"), setting));
  EXPECT_GT(QFileInfo(FilePath("page.pdf")).size(), 1000);
}

TEST_F(AppTest, APrintJobThePrinterRefusesIsReported) {
  Trigger(kFileNew);
  // The frame's own printer is set up here, so the direct print command writes to the test's file.
  QPrinter& printer = Frame().Printer();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(FilePath("direct.pdf"));
  Trigger(kFilePrintDirect);
  EXPECT_TRUE(prompts.errors.isEmpty());
  EXPECT_TRUE(QFileInfo::exists(FilePath("direct.pdf")));

  // The folder is not there, so the job can't start. The first print left the error list empty, so
  // exactly one message is expected.
  printer.setOutputFileName(FilePath("no such folder/direct.pdf"));
  Trigger(kFilePrintDirect);
  EXPECT_EQ(prompts.errors, QStringList{"Failed to start print job."});
}

}  // namespace
}  // namespace bellmor::dunmore::testing
