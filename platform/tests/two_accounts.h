// Tests that need two users: runs a shell command as another account through setpriv (real and
// effective user and group ids, no supplementary groups). Only root can do this; such tests skip
// otherwise. The accounts need no entry in the user database.
#pragma once

#include <stdio.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <string>

namespace two_accounts {

inline constexpr uid_t kAttacker = 61001;
inline constexpr uid_t kVictim = 61002;

struct Output {
  int status = -1;   // the command's exit status, -1 when it did not exit normally
  std::string text;  // its standard output and standard error
};

inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline Output RunCapturing(uid_t account, const std::string& command) {
  const std::string id = std::to_string(account);
  const std::string line = "setpriv --reuid=" + id + " --regid=" + id +
                           " --clear-groups /bin/sh -c " + Quoted(command) + " 2>&1";
  Output output;
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[512];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.text.append(buffer, n);
  const int status = pclose(pipe);
  output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

inline int Run(uid_t account, const std::string& command) {
  return RunCapturing(account, command).status;
}

}  // namespace two_accounts
