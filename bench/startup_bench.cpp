// `bellmor --help` as a whole process, a new one each run, against a minimal program that only
// creates Qt's core application object and prints a line (startup_baseline): what the tool's own
// start costs beyond Qt's. Prints the medians and their ratio; exits 1 when a run failed.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/line_timing.h"
#include "support/quiet_run.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRuns = 41;

// The wall time of one run in milliseconds; negative when it did not exit with 0.
double timedRun(const std::vector<std::string>& command) {
  const auto begin = std::chrono::steady_clock::now();
  if (!bench::runQuietly(command)) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
      .count();
}

// Runs the two programs in turn, so that a busy spell of the machine stretches both alike.
bool measure(const std::vector<std::string>& a, const std::vector<std::string>& b,
             std::vector<double>& timesA, std::vector<double>& timesB) {
  for (int i = 0; i < kRuns; ++i) {
    timesA.push_back(timedRun(a));
    timesB.push_back(timedRun(b));
    if (timesA.back() < 0 || timesB.back() < 0) return false;
  }
  return true;
}

}  // namespace

int main() {
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  std::vector<double> tool, baseline;
  if (!measure({(bin / "bellmor").string(), "--help"}, {(bin / "startup_baseline").string()},
               tool, baseline)) {
    std::printf("bellmor --help or the baseline failed\n");
    return 1;
  }
  const bench::Spread t = bench::spreadOf(tool);
  const bench::Spread q = bench::spreadOf(baseline);
  std::printf("bellmor --help, the whole process, %d runs\n", kRuns);
  std::printf("  bellmor --help: median %.2f ms (%.2f to %.2f)\n", t.median, t.least, t.most);
  std::printf("  QCoreApplication and one line: median %.2f ms (%.2f to %.2f)\n", q.median, q.least,
              q.most);
  std::printf("  ratio %.2f (goal 1.3 or less)\n", t.median / q.median);
  return 0;
}
