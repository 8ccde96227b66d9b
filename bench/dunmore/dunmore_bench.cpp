// The configuration program's responsiveness on a simulated board: how long the program takes
// from its start to a shown, empty main frame, and how long an Apply click takes until the form's
// status line shows the result, as a ratio to the waits that the apply must make anyway (the
// 30 ms local-bus reset of the board's open and every 2.5 us I2C bus delay). Prints figures only.
#include <stdlib.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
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

namespace {

namespace sb = sim::bellmor;
using Clock = std::chrono::steady_clock;
using bellmor::dunmore::CDunmoreApp;

constexpr double kResetSeconds = 0.030;
constexpr double kBusDelaySeconds = 2.5e-6;
constexpr int kApplies = 7;
// Pot writes add ten explicit bus delays per clock between their transfers.
constexpr unsigned kPotWriteDelays = 10 * 4;

// Bus delays of one traced I2C event, from the bit-level sequences the bridge library drives.
unsigned BusDelays(const sb::I2cEvent& event) {
  using Kind = sb::I2cEvent::Kind;
  if (event.kind == Kind::Start || event.kind == Kind::RepeatedStart)
    return (event.byte & 1) ? 61 : 62;
  return event.kind == Kind::Stop ? 5 : 55;
}

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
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

  auto machine = std::make_shared<sim::Machine>();
  sb::BoardOptions options;
  options.seed = 7;
  auto* card = static_cast<sb::BellmorCard*>(
      machine->addCard(std::make_unique<sb::BellmorCard>(sim::kDefaultCardLocation, options)));
  sim::installMachine(machine);

  QApplication application(argc, argv);
  CDunmoreApp app(bellmor::dunmore::BellmorBoardAccess());
  if (!app.InitInstance() || !QTest::qWaitForWindowExposed(&app.MainFrame())) return 1;
  const double startup = Seconds(Clock::now() - start);

  app.MainFrame().Action(bellmor::dunmore::kFileNew)->trigger();
  const QWidget& form = app.MainFrame().ActiveChild()->View();
  auto* apply = form.findChild<QPushButton*>(QString::number(bellmor::dunmore::kApplyButton));
  auto* status = form.findChild<QLabel*>(QString::number(bellmor::dunmore::kStatusLine));

  std::vector<double> ratios, clicks;
  double prescribed = 0;
  for (int i = 0; i < kApplies; ++i) {
    status->clear();
    card->i2c().bus().clearTrace();
    const Clock::time_point clicked = Clock::now();
    QTest::mouseClick(apply, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return !status->text().isEmpty(); }, 5000)) return 1;
    const double seconds = Seconds(Clock::now() - clicked);
    unsigned delays = kPotWriteDelays;
    for (const sb::I2cEvent& event : card->i2c().bus().trace()) delays += BusDelays(event);
    prescribed = kResetSeconds + delays * kBusDelaySeconds;
    clicks.push_back(seconds);
    ratios.push_back(seconds / prescribed);
  }

  std::printf("start-up to a shown main frame: %.1f ms\n", startup * 1e3);
  std::printf("apply result: %s\n", qPrintable(status->text()));
  std::printf("apply prescribed waits: %.3f ms\n", prescribed * 1e3);
  std::printf("Apply click to status text, median of %d: %.3f ms\n", kApplies,
              Median(clicks) * 1e3);
  std::printf("ratio click-to-status / prescribed: %.3f (best %.3f)\n", Median(ratios),
              *std::min_element(ratios.begin(), ratios.end()));

  // The applied document counts as modified: it is dropped without the save question.
  for (bellmor::docview::Document* document : app.Documents().Documents())
    document->SetModifiedFlag(false);
  app.MainFrame().close();
  std::filesystem::remove_all(folder);
  return 0;
}
