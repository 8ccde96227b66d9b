// Fernhook.so in daq-host on the simulated board: a person inserts a "BELLMOR" module, edits it
// in its set-up dialog and presses Ok; the board then shows that setting.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <string>

#include "apply_record.h"
#include "bellmor.h"
#include "board_setup_record.h"
#include "dialog_driver.h"
#include "host.h"
#include "machine_places.h"
#include "main_window.h"
#include "result_names.h"
#include "sim/frontend_view.h"
#include "winui/qt.h"

namespace bellmor::plugin::testing {
namespace {

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A simulated machine of its own: the default machine, one Bellmor board, in a new folder.
    ASSERT_TRUE(m_state.isValid());
    ::setenv("BELLMOR_SIM_STATE_DIR", m_state.path().toLocal8Bit().constData(), 1);
    m_window.show();
    ASSERT_EQ(m_host.loadPlugin(FERNHOOK_PLUGIN).toStdString(), "");
    m_class = m_host.classByName("BELLMOR");
    ASSERT_NE(m_class, nullptr);
  }

  static sim::frontend::BoardView Board() {
    const sim::frontend::MachineView machine = sim::frontend::readMachine();
    EXPECT_TRUE(machine.usable) << machine.problem;
    EXPECT_EQ(machine.boards.size(), 1u);
    return machine.boards.empty() ? sim::frontend::BoardView{} : machine.boards[0];
  }

  static BoardSetupRecord& RecordOf(daqhost::Module* module) {
    return *reinterpret_cast<BoardSetupRecord*>(module->data.data());
  }

  QTemporaryDir m_state;
  daqhost::Host m_host;
  daqhost::MainWindow m_window{m_host};
  daqhost::ModuleClass* m_class = nullptr;
};

TEST_F(EndToEndTest, InsertingAModuleProgramsTheBoardWithItsDefaults) {
  DialogScript script;
  daqhost::Module* module = m_window.insertModule(m_class);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(script.UnexpectedDialogs(), 0);
  EXPECT_EQ(RecordOf(module).m_lastResult, SUCCESSFUL);
  const sim::frontend::BoardView board = Board();
  EXPECT_TRUE(board.programmed);
  EXPECT_FALSE(board.analog.channels[0].filtered);
  EXPECT_TRUE(board.analog.channels[1].filtered);
  for (unsigned k = 0; k < 4; ++k) EXPECT_EQ(board.analog.pairs[k].clockSource, k);
  EXPECT_NEAR(board.clocks[2].hertz, 1000000.0, 20000.0);
  m_window.insertModule(m_class);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();  // the tool bar shows its buttons
  const std::string path = std::string(FERNHOOK_TEST_OUTPUT_DIR) + "/host_with_modules.png";
  EXPECT_TRUE(m_window.grab().save(QString::fromStdString(path)));
}

TEST_F(EndToEndTest, ASettingEditedInTheDialogReachesTheBoardOnOk) {
  daqhost::Module* module = m_window.insertModule(m_class);
  DialogScript script;
  script.Then([&](HWND dialog) {
    Type(dialog, 23018, "Front amp");
    Click(dialog, 23002 + 1);  // channel 1
    Click(dialog, 1103);       // gain "100"
    Click(dialog, 1108);       // AC coupling on
    Click(dialog, 1067);       // pair 0 on "External Clock 2"
    Click(dialog, 23002 + 2);  // channel 2: pair 1
    Click(dialog, 1075);       // filter type 1, clock ratio 100
    Type(dialog, 1091, "5000");
    Click(dialog, 1088);  // band-pass mode
    Type(dialog, 23021, "Right");
    // The host's F7 sends 1031: the name just typed goes to every other active channel.
    QTest::keyClick(winui::qt::frameWidget(dialog), Qt::Key_F7);
    SavePng(dialog, "setup_dialog_edited");
    Click(dialog, IDOK);
  });
  EXPECT_TRUE(m_window.command(daqhost::kModuleSetup));
  EXPECT_EQ(script.StepsRun(), 1);
  EXPECT_STREQ(module->record.name, "Front amp");
  ASSERT_EQ(int32_t{module->record.channelCount},
            4);  // the host starts a module with its class's outputs
  EXPECT_STREQ(RecordOf(module).m_channelNames[0], "Right");
  EXPECT_STREQ(RecordOf(module).m_channelNames[3], "Right");
  EXPECT_STREQ(RecordOf(module).m_channelNames[4], "BELLMOR 4");
  EXPECT_EQ(RecordOf(module).m_lastResult, SUCCESSFUL);

  const sim::frontend::BoardView board = Board();
  EXPECT_EQ(board.analog.channels[1].gainCode, 7u);
  EXPECT_TRUE(board.analog.channels[1].acCoupled);
  EXPECT_FALSE(board.analog.channels[0].acCoupled);
  EXPECT_EQ(board.analog.pairs[0].clockSource, 5u);
  EXPECT_TRUE(board.analog.pairs[1].filterTypeBit);
  EXPECT_TRUE(board.analog.bandPass);
  EXPECT_NEAR(board.clocks[1].hertz, 500000.0, 10000.0);  // 5000 Hz x 100 on internal clock 2

  // The apply left its record: other programs know pair 1's full filter type while the board
  // holds what the plug-in sent.
  machine::installMachinePlaces();
  const config::RecordCheck record = config::checkApplyRecord(1, machine::boardState(board));
  ASSERT_EQ(record.standing, config::RecordStanding::Matches);
  EXPECT_EQ(record.record->program, "Fernhook");
  EXPECT_EQ(config::knownFilterType(record, 2).filterType, 1);
  EXPECT_EQ(config::knownFilterType(record, 3).filterType, 1);
  EXPECT_EQ(record.record->setting.m_bypass[0], 1);  // the default module bypasses channel 0
  config::installBoardPlaces(config::nowhere());
}

TEST_F(EndToEndTest, ABoardRefusalReopensTheDialogWithTheBoardLibrarysCode) {
  daqhost::Module* module = m_window.insertModule(m_class);
  std::string resultLine;
  DialogScript script;
  script
      .Then([&](HWND dialog) {
        Type(dialog, 1092, "2");  // the board library refuses divider 2
        Click(dialog, IDOK);
      })
      .Then([&](HWND dialog) {
        resultLine = Text(dialog, 1018);
        Type(dialog, 1090, "5");  // no such board
        Type(dialog, 1092, "3");
        Click(dialog, IDOK);
      })
      .Then([&](HWND dialog) {
        resultLine += "|" + Text(dialog, 1018);
        Click(dialog, IDCANCEL);
      });
  m_window.command(daqhost::kModuleSetup);
  EXPECT_EQ(script.StepsRun(), 3);
  EXPECT_EQ(resultLine, std::string(ResultNameEntry(3)) + "|" + ResultNameEntry(8));
  EXPECT_EQ(RecordOf(module).m_lastResult, ERROR_BOARD_NUMBER_OUT_OF_RANGE);
}

}  // namespace
}  // namespace bellmor::plugin::testing
