// The board library's clock test sweep and the file it writes ("c:\test\fclocktest.txt" under
// the drive root), for clocktest and the synthesis plot.
#pragma once

#include <string>

namespace bellmor::tool {

// Runs the sweep; returns its result index (0 on success) and sets `file` to the native path of
// the test file.
int runClockTestSweep(std::string& file);

// Makes the test file's folder (and those above it, private to the user) and checks that the
// file can be written, so that a sweep fails only for a reason already told. Sets `file` to its
// native path; false after reporting.
bool prepareClockTestFile(std::string& file);

// The message for a sweep whose file could not be created.
std::string clockTestFailure(int index, const std::string& file);

}  // namespace bellmor::tool
