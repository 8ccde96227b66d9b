// `bellmor apply` end to end, as a user runs it, on the default simulated machine of a state
// folder (a new one of its own, as is the profile, so the user's are left alone): each run is a new
// process of the tool, with a probe preloaded in front of the board library's open and close
// (probe/apply_probe.cpp) that reports the apply's figures: the ratio of open-to-close time to the
// prescribed waits, the smallest margin between line changes, and the delays seen against those
// prescribed. The process's own run time is printed beside them, twice: re-applying the setting
// that the profile holds (which leaves the profile alone), and applying two settings in turn, so
// that each apply rewrites the profile; and the least such a process takes (apply_floor: Qt Core
// loaded, the file read, the board calls made, no profile and no record), which shows how much
// of the goal any process that applies has left. Prints figures only; exits 1 when a run failed
// or broke the spacing or the sequence.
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

struct Series {
  std::vector<double> processMilliseconds;
  std::vector<bench::RunFigures> runs;  // the probe's figures of each run's board session
  bool allApplied = true;
};

// kRuns applies, of `files` in turn.
Series applyInTurn(const std::string& tool, const std::string& probe, const fs::path& probeFile,
                   const std::vector<fs::path>& files) {
  Series series;
  for (int i = 0; i < kRuns; ++i) {
    const size_t sessionsBefore = readProbeFile(probeFile).size();
    const auto begin = std::chrono::steady_clock::now();
    const fs::path& file = files[i % files.size()];
    series.allApplied &= bench::runQuietly({tool, "apply", file.string()}, probe);
    series.processMilliseconds.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
            .count());
    // The apply is the process's one board session.
    const std::vector<bench::RunFigures> sessions = readProbeFile(probeFile);
    if (sessions.size() == sessionsBefore + 1) series.runs.push_back(sessions.back());
  }
  return series;
}

double medianPrescribedMilliseconds(const std::vector<bench::RunFigures>& runs) {
  std::vector<double> prescribed;
  for (const bench::RunFigures& figures : runs)
    prescribed.push_back(figures.prescribedSeconds * 1000.0);
  return bench::spreadOf(prescribed).median;
}

// The whole process against what the apply must wait: start-up, loading and exit included.
void reportProcess(const char* what, const Series& series, double prescribed) {
  const bench::Spread process = bench::spreadOf(series.processMilliseconds);
  std::printf("  the whole process, %s: median %.1f ms (%.1f to %.1f)\n", what, process.median,
              process.least, process.most);
  std::printf("    against the prescribed waits (%.2f ms): ratio %.2f (goal 1.15 or less)\n",
              prescribed, process.median / prescribed);
}

}  // namespace

int main(int, char** argv) {
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const std::string tool = (bin / "bellmor").string();
  const std::string probe = (bin / "libbench_apply_probe.so").string();
  char scratch[] = "/tmp/tool-apply-bench-XXXXXX";
  if (mkdtemp(scratch) == nullptr) return 1;
  const fs::path settings = fs::path(scratch) / "bench.BMR";
  // The same setting with channel 0 AC coupled: one bit of a control word, the same waits.
  const fs::path other = fs::path(scratch) / "other.BMR";
  const fs::path probeFile = fs::path(scratch) / "figures.txt";
  setenv("BELLMOR_BENCH_PROBE_FILE", probeFile.c_str(), 1);
  setenv("BELLMOR_SIM_STATE_DIR", (fs::path(scratch) / "state").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (fs::path(scratch) / "config").c_str(), 1);
  if (!bench::runQuietly({tool, "new", settings.string()}) ||
      !bench::runQuietly({tool, "new", other.string()}) ||
      !bench::runQuietly({tool, "set", other.string(), "channels.0.acCouple=AC"})) {
    std::printf("%s: cannot create the settings files with %s\n", argv[0], tool.c_str());
    return 1;
  }

  const Series same = applyInTurn(tool, probe, probeFile, {settings});
  const Series changing = applyInTurn(tool, probe, probeFile, {other, settings});
  std::vector<double> floorMilliseconds;
  bool floorApplied = true;
  for (int i = 0; i < kRuns; ++i) {
    const auto begin = std::chrono::steady_clock::now();
    floorApplied &= bench::runQuietly({(bin / "apply_floor").string(), settings.string()});
    floorMilliseconds.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
            .count());
  }
  fs::remove_all(scratch);
  if (!floorApplied) {
    std::printf("apply_floor failed\n");
    return 1;
  }
  for (const Series* series : {&same, &changing}) {
    if (!series->allApplied || series->runs.size() != static_cast<size_t>(kRuns)) {
      std::printf("bellmor apply failed or reported no figures (%zu of %d runs)\n",
                  series->runs.size(), kRuns);
      return 1;
    }
  }
  const bool sound = bench::report("bellmor apply, end to end, open to close", same.runs);
  const double prescribed = medianPrescribedMilliseconds(same.runs);
  reportProcess("re-applying the setting the profile holds", same, prescribed);
  reportProcess("each apply changing the profile", changing, prescribed);
  const bench::Spread floor = bench::spreadOf(floorMilliseconds);
  std::printf("  the least process that applies (apply_floor): median %.1f ms (%.1f to %.1f)\n",
              floor.median, floor.least, floor.most);
  std::printf("    against the prescribed waits: ratio %.2f\n", floor.median / prescribed);
  return sound ? 0 : 1;
}
