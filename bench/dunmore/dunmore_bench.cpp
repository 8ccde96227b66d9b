// The configuration program's responsiveness on a simulated board: how long the program takes
// from its start to a shown, empty main frame (in this process, and as a program of its own), and
// how long an Apply click takes until the form's
// status line shows the result, as a ratio to the waits that the apply must make anyway (the
// 30 ms local-bus reset of the board's open and every 2.5 us I2C bus delay). Prints figures only.
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "bellmor_child_frame.h"
#include "board_access.h"
#include "command_ids.h"
#include "control_ids.h"
#include "dunmore_app.h"
#include "main_frame.h"
#include "sim/bellmor/bellmor_card.h"
#include "sim/machine.h"
#include "sim/state_folder.h"
#include "support/bench_board.h"
#include "support/line_timing.h"

namespace {

namespace sb = sim::bellmor;
using Clock = std::chrono::steady_clock;
using bellmor::dunmore::CDunmoreApp;

constexpr int kApplies = 9;

double secondsOf(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// One Apply click, timed until the status line shows the result, against the waits that the
// apply's open, bus transfers and reset prescribe.
bench::RunFigures oneApply(QPushButton& apply, QLabel& status, sb::BellmorCard& card,
                           bool firstI2cUse) {
  status.clear();
  card.i2c().bus().clearTrace();
  card.i2c().control().clearWrites();
  const Clock::time_point clicked = Clock::now();
  QTest::mouseClick(&apply, Qt::LeftButton);
  const bool shown = QTest::qWaitFor([&] { return !status.text().isEmpty(); }, 5000);
  const double seconds = secondsOf(Clock::now() - clicked);
  if (!shown) std::printf("no status text after %.1f s\n", seconds);
  bench::LineSchedule schedule(card.i2c().bus().trace());
  if (firstI2cUse) schedule.init();
  schedule.openBoard();
  for (int clock = 0; clock < 4; ++clock) schedule.clockPots();
  return bench::compareWithSchedule(card.i2c().control().writes(), schedule, seconds);
}

// Starts the program itself and waits until it takes open requests, which it does as its main
// frame is created, just before showing it; none when it does not within five seconds.
std::optional<double> programStartup(const std::string& folder) {
  const QString runtime = QString::fromStdString(folder) + QStringLiteral("/program");
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  QProcess program;
  program.setProcessEnvironment(environment);
  const Clock::time_point started = Clock::now();
  program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/Dunmore"), {});
  std::optional<double> seconds;
  while (!seconds && secondsOf(Clock::now() - started) < 5.0) {
    QLocalSocket socket;
    socket.connectToServer(runtime + QStringLiteral("/dunmore-open.socket"));
    if (socket.waitForConnected(1)) seconds = secondsOf(Clock::now() - started);
  }
  program.kill();
  program.waitForFinished();
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  // Profile, runtime folder and simulated machine of the benchmark's own.
  char pattern[] = "/tmp/dunmore-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string folder(pattern);
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  setenv("BELLMOR_SIM_STATE_DIR", folder.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);

  const bench::BenchBoard board = bench::installBenchBoard();
  sb::BellmorCard* card = board.card;

  QApplication application(argc, argv);
  CDunmoreApp app(bellmor::dunmore::BellmorBoardAccess());
  if (!app.InitInstance() || !QTest::qWaitForWindowExposed(&app.MainFrame())) return 1;
  const double startup = secondsOf(Clock::now() - start);
  std::printf("start-up to a shown main frame, in this process: %.1f ms\n", startup * 1e3);
  if (const std::optional<double> program = programStartup(folder))
    std::printf("start-up of the program to its main frame taking requests: %.1f ms\n",
                *program * 1e3);

  app.MainFrame().Action(bellmor::dunmore::kFileNew)->trigger();
  const QWidget& form = app.MainFrame().ActiveChild()->View();
  auto* apply = form.findChild<QPushButton*>(QString::number(bellmor::dunmore::kApplyButton));
  auto* status = form.findChild<QLabel*>(QString::number(bellmor::dunmore::kStatusLine));

  const bench::RunFigures first = oneApply(*apply, *status, *card, true);
  std::printf("first Apply of the process: ratio %.3f, \"%s\"\n",
              first.seconds / first.prescribedSeconds, qPrintable(status->text()));
  std::vector<bench::RunFigures> runs;
  for (int i = 0; i < kApplies; ++i) runs.push_back(oneApply(*apply, *status, *card, false));
  const bool sound = bench::report("Apply click to status text", runs);
  std::printf("  prescribed: %.3f ms\n", runs.back().prescribedSeconds * 1e3);

  // The applied document counts as modified: it is dropped without the save question.
  for (bellmor::docview::Document* document : app.Documents().Documents())
    document->SetModifiedFlag(false);
  app.MainFrame().close();
  std::filesystem::remove_all(folder);
  return sound ? 0 : 1;
}
