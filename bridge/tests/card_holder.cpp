/*
 * Runs a helper program as a child process with pipes on its standard input and output, so that a
 * test can read what it prints, end it by closing its input and collect its exit status.
 */
#include "card_holder.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lattix_test {

Holder::Holder() {
  int toChild[2];
  int fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  // A write end left open in the child would keep its own input from ever reaching end of file,
  // and release would wait forever.
  posix_spawn_file_actions_addclose(&actions, toChild[1]);
  posix_spawn_file_actions_addclose(&actions, fromChild[0]);
  char program[] = LATTIX_HOLD_CARD_PROGRAM;
  char* args[] = {program, nullptr};
  spawned_ = posix_spawn(&pid_, program, &actions, nullptr, args, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(toChild[0]);
  close(fromChild[1]);
  input_ = toChild[1];
  output_ = fdopen(fromChild[0], "r");
}

Holder::~Holder() {
  release();
  if (output_ != nullptr) fclose(output_);
}

std::string Holder::firstLine() {
  char line[64] = {};
  if (!spawned_ || output_ == nullptr || fgets(line, sizeof line, output_) == nullptr) return {};
  return line;
}

int Holder::release() {
  if (input_ >= 0) close(input_);
  input_ = -1;
  if (!spawned_) return -1;
  // Cleared first, so the destructor's call after an explicit release returns -1 and does not wait
  // again for a reaped pid.
  spawned_ = false;
  int status = 0;
  waitpid(pid_, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace lattix_test
