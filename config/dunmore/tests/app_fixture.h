// A running program for the tests: the real main frame on the recording board, with the save
// question and file dialogs answered by a script.
#pragma once

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QTemporaryDir>
#include <memory>

#include "bellmor_child_frame.h"
#include "command_ids.h"
#include "dunmore_app.h"
#include "form_fixture.h"
#include "main_frame.h"
#include "scripted_prompts.h"

namespace bellmor::dunmore::testing {

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clearProfile();
    Recorder().reset();
    Start(RecordingAccess());
  }

  void Start(const BoardAccess& access) {
    app = std::make_unique<CDunmoreApp>(access);
    ASSERT_TRUE(app->InitInstance());
    app->SetPrompts(prompts);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
  }

  void TearDown() override {
    prompts.answer = docview::UserPrompts::Answer::No;
    if (app) Frame().close();  // a test may have ended the program itself
    app.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  CMainFrame& Frame() const { return app->MainFrame(); }
  void Trigger(int command) const { Frame().Action(command)->trigger(); }
  CBellmorChildFrame* Active() const { return Frame().ActiveChild(); }
  int WindowCount() const { return Frame().MdiArea()->subWindowList().size(); }
  // Lets closed windows go and queued commands run.
  static void Settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  QString FilePath(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

  QTemporaryDir folder;
  docview::testing::ScriptedPrompts prompts;
  std::unique_ptr<CDunmoreApp> app;
};

}  // namespace bellmor::dunmore::testing
