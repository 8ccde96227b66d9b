/*
 * Runs a command in a forked child with its standard output discarded, waits for it to end and
 * reduces the outcome to one bool.
 */
#include "support/quiet_run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

bool runQuietly(const std::vector<std::string>& command, const std::string& preload) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (!preload.empty()) {
      setenv("LD_PRELOAD", preload.c_str(), 1);
      // In a sanitizer build the probe is instrumented too and comes before the runtime.
      const char* asan = getenv("ASAN_OPTIONS");
      // Existing options stay in front: "a=1" becomes "a=1:verify_asan_link_order=0"; unset or
      // empty adds no colon.
      const std::string options = std::string(asan != nullptr ? asan : "") +
                                  (asan != nullptr && *asan != '\0' ? ":" : "") +
                                  "verify_asan_link_order=0";
      setenv("ASAN_OPTIONS", options.c_str(), 1);
    }
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // No PATH search happens here, so the first word must be a path.
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit avoids flushing stdio buffers copied from the parent.
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  // Death by a signal also gives false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bench
