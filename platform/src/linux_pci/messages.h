// What the Linux back end tells its user: one line on standard error per problem, prefixed
// "bellmor-pci: ". Problems that repeat with every request (a file without permission, a card
// without interrupt binding) are said once per process.
#pragma once

#include <filesystem>
#include <string>

namespace platform::linux_pci {

void report(const std::string& message);
void reportOnce(const std::string& message);

// Why a file of the card could not be opened for `use` ("reading", "writing", "reading and
// writing"): for a missing permission the message names the file and the access needed.
std::string openProblem(const std::filesystem::path& file, const char* use, int error);

}  // namespace platform::linux_pci
