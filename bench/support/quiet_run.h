// Running a program of the project as a new process, as a user runs it, for the benchmarks that
// time whole processes.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Runs the program with its arguments and `preload` preloaded, its standard output discarded;
// true when it exited with 0.
bool runQuietly(const std::vector<std::string>& command, const std::string& preload = "");

}  // namespace bench
