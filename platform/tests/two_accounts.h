// Tests that need two users: runs a shell command as another account through setpriv (real and
// effective user and group ids, no supplementary groups). Only root can do this; such tests skip
// otherwise. The accounts need no entry in the user database.
#pragma once

#include <stdio.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace two_accounts {

inline constexpr uid_t kAttacker = 61001;
inline constexpr uid_t kVictim = 61002;

struct Output {
  int status = -1;   // the command's exit status, -1 when it did not exit normally
  std::string text;  // its standard output and standard error
};

inline std::string quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline Output runCapturing(uid_t account, const std::string& command) {
  const std::string id = std::to_string(account);
  const std::string line = "setpriv --reuid=" + id + " --regid=" + id +
                           " --clear-groups /bin/sh -c " + quoted(command) + " 2>&1";
  Output output;
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[512];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.text.append(buffer, n);
  const int status = pclose(pipe);
  output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

// A copy of a test program that any account can run: the build folder may lie below a home folder
// that only root can enter (/root). The program and the shared libraries beside it (found there
// through its $ORIGIN run path), with the folder of driver back-end modules, are copied into a
// folder of their own below the temporary folder, made once per test process and removed when it
// ends.
inline std::string reachableCopy(const std::string& program) {
  namespace fs = std::filesystem;
  struct Folder {
    fs::path path;
    Folder() {
      char name[] = "/tmp/two-accounts-XXXXXX";
      if (mkdtemp(name) == nullptr) return;
      path = name;
      fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    }
    ~Folder() {
      std::error_code ignored;
      if (!path.empty()) fs::remove_all(path, ignored);
    }
  };
  static Folder folder;
  const fs::path source(program);
  const fs::path copy = folder.path / source.filename();
  std::error_code error;
  if (folder.path.empty() || fs::exists(copy, error)) return copy.string();
  for (const fs::directory_entry& entry : fs::directory_iterator(source.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".so") != std::string::npos || name == "bellmor-backends")
      fs::copy(entry.path(), folder.path / name,
               fs::copy_options::overwrite_existing | fs::copy_options::recursive, error);
  }
  fs::copy_file(source, copy, fs::copy_options::overwrite_existing, error);
  return copy.string();
}

inline int run(uid_t account, const std::string& command) {
  return runCapturing(account, command).status;
}

}  // namespace two_accounts
