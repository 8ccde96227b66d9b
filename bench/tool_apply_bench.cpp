// `bellmor apply` end to end, as a user runs it, on the default simulated machine of a state
// folder (a new one of its own, as is the profile, so the user's are left alone): each run is a new
// process of the tool, with a probe preloaded in front of the board library's open and close
// (probe/apply_probe.cpp) that reports the apply's figures: the ratio of open-to-close time to the
// prescribed waits, the smallest margin between line changes, and the delays seen against those
// prescribed. The process's own run time is printed beside them. Prints figures only; exits 1 when
// a run failed or broke the spacing or the sequence.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/line_timing.h"
#include "support/quiet_run.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRuns = 21;

std::vector<bench::RunFigures> readProbeFile(const fs::path& path) {
  std::vector<bench::RunFigures> runs;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    bench::RunFigures f;
    fields >> f.seconds >> f.prescribedSeconds >> f.smallestMarginSeconds >>
        f.medianMarginSeconds >> f.pairs >> f.delaysSeen >> f.delaysPrescribed;
    std::getline(fields >> std::ws, f.mismatch);
    runs.push_back(f);
  }
  return runs;
}

}  // namespace

int main(int, char** argv) {
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const std::string tool = (bin / "bellmor").string();
  const std::string probe = (bin / "libbench_apply_probe.so").string();
  char scratch[] = "/tmp/tool-apply-bench-XXXXXX";
  if (mkdtemp(scratch) == nullptr) return 1;
  const fs::path settings = fs::path(scratch) / "bench.BMR";
  const fs::path probeFile = fs::path(scratch) / "figures.txt";
  setenv("BELLMOR_BENCH_PROBE_FILE", probeFile.c_str(), 1);
  setenv("BELLMOR_SIM_STATE_DIR", (fs::path(scratch) / "state").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (fs::path(scratch) / "config").c_str(), 1);
  if (!bench::runQuietly({tool, "new", settings.string()})) {
    std::printf("%s: cannot create a settings file with %s\n", argv[0], tool.c_str());
    return 1;
  }

  std::vector<double> processMilliseconds;
  std::vector<bench::RunFigures> runs;
  bool allApplied = true;
  for (int i = 0; i < kRuns; ++i) {
    const size_t sessionsBefore = readProbeFile(probeFile).size();
    const auto begin = std::chrono::steady_clock::now();
    allApplied &= bench::runQuietly({tool, "apply", settings.string()}, probe);
    processMilliseconds.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
            .count());
    // The apply is the process's first board session; a later one reads the board back for the
    // record of the apply.
    const std::vector<bench::RunFigures> sessions = readProbeFile(probeFile);
    if (sessions.size() > sessionsBefore) runs.push_back(sessions[sessionsBefore]);
  }
  fs::remove_all(scratch);
  if (!allApplied || runs.size() != static_cast<size_t>(kRuns)) {
    std::printf("bellmor apply failed or reported no figures (%zu of %d runs)\n", runs.size(),
                kRuns);
    return 1;
  }
  const bool sound = bench::report("bellmor apply, end to end, open to close", runs);
  const bench::Spread process = bench::spreadOf(processMilliseconds);
  std::printf("  the whole process: median %.1f ms (%.1f to %.1f)\n", process.median, process.least,
              process.most);
  // The whole process against what the apply must wait: start-up, loading and exit included.
  std::vector<double> prescribedMilliseconds;
  for (const bench::RunFigures& figures : runs)
    prescribedMilliseconds.push_back(figures.prescribedSeconds * 1000.0);
  const double prescribed = bench::spreadOf(prescribedMilliseconds).median;
  std::printf("  the whole process against the prescribed waits (%.2f ms): ratio %.2f (goal 1.15 "
              "or less)\n",
              prescribed, process.median / prescribed);
  return sound ? 0 : 1;
}
