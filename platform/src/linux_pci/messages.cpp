/*
 * Writes problems to standard error as prefixed lines, drops a text that was already said, and
 * words a failed open from its errno value, with advice when permission is missing.
 */
#include "messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace platform::linux_pci {

void report(const std::string& message) {
  std::fprintf(stderr, "bellmor-pci: %s\n", message.c_str());
}

void reportOnce(const std::string& message) {
  static std::mutex mutex;
  static std::set<std::string>* said = new std::set<std::string>;  // outlives static destructors
  {
    // The whole text is the key, so the same problem on two files is said twice. The lock is
    // released before printing.
    std::lock_guard lock(mutex);
    if (!said->insert(message).second) return;
  }
  report(message);
}

std::string openProblem(const std::filesystem::path& file, const char* use, int error) {
  if (error == EACCES || error == EPERM) {
    return "no permission to open " + file.string() + " for " + use + ": this user needs " + use +
           " access to it (a udev rule can give a group read and write access to the " +
           "card's config and resource files; see the platform README)";
  }
  return "cannot open " + file.string() + " for " + use + ": " + std::strerror(error);
}

}  // namespace platform::linux_pci
