#include "card_holder.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lattix_test {

Holder::Holder() {
  int to_child[2];
  int from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  posix_spawn_file_actions_addclose(&actions, to_child[1]);
  posix_spawn_file_actions_addclose(&actions, from_child[0]);
  char program[] = LATTIX_HOLD_CARD_PROGRAM;
  char* args[] = {program, nullptr};
  spawned_ = posix_spawn(&pid_, program, &actions, nullptr, args, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(to_child[0]);
  close(from_child[1]);
  input_ = to_child[1];
  output_ = fdopen(from_child[0], "r");
}

Holder::~Holder() {
  release();
  if (output_ != nullptr) fclose(output_);
}

std::string Holder::first_line() {
  char line[64] = {};
  if (!spawned_ || output_ == nullptr || fgets(line, sizeof line, output_) == nullptr) return {};
  return line;
}

int Holder::release() {
  if (input_ >= 0) close(input_);
  input_ = -1;
  if (!spawned_) return -1;
  spawned_ = false;
  int status = 0;
  waitpid(pid_, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace lattix_test
