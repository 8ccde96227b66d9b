#include "clock_sweep.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> sweepLines() {
  std::FILE* file = std::tmpfile();
  bellmor::writeClockSweep(file);
  std::rewind(file);
  std::vector<std::string> lines;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, file)) lines.emplace_back(buffer);
  std::fclose(file);
  return lines;
}

TEST(ClockSweep, FirstLineLineCountAndLastCutOff) {
  const std::vector<std::string> lines = sweepLines();
  ASSERT_EQ(lines.size(), 479u);
  EXPECT_EQ(lines.front(),
            "tFc:       0.100 tFclk:    1000.000 tR: 2000000.0 tR1: 200000000.0 tR2: 20000000.0 "
            "tR3: 2000000.0 aR1:  996093.8 aR2:  996093.8 aR3:    7803.9 err:  8.6 sR1:  255 "
            "sR2:  255 sR3:  199 200: 16  div: 8\n");
  double lastCutOff = 0;
  ASSERT_EQ(std::sscanf(lines.back().c_str(), "tFc: %lf", &lastCutOff), 1);
  EXPECT_NEAR(lastCutOff, 136832.0, 1.0);
}

// The table is fixed by the nominal calibration: a change of the synthesis that moves any code,
// range or printed resistance of it changes this FNV-1a digest of its 95178 bytes.
TEST(ClockSweep, WholeTableIsUnchanged) {
  uint64_t digest = 0xcbf29ce484222325u;
  size_t bytes = 0;
  for (const std::string& line : sweepLines()) {
    for (const char c : line) {
      digest = (digest ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
      ++bytes;
    }
  }
  EXPECT_EQ(bytes, 95178u);
  EXPECT_EQ(digest, 0xd732a84558a079d1u);
}

}  // namespace
