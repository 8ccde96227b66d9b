// A card held by another process cannot be opened until that process closes it.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "sim/machine.h"
#include "sim_fixture.h"

extern char** environ;

namespace lattix_test {
namespace {

// The holder process with its standard input and output on pipes.
class Holder {
 public:
  Holder() {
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
  ~Holder() {
    release();
    if (output_ != nullptr) fclose(output_);
  }

  std::string first_line() {
    char line[64] = {};
    if (!spawned_ || output_ == nullptr || fgets(line, sizeof line, output_) == nullptr) return {};
    return line;
  }
  // Closes the holder's input and waits for it to end; its exit status.
  int release() {
    if (input_ >= 0) close(input_);
    input_ = -1;
    if (!spawned_) return -1;
    spawned_ = false;
    int status = 0;
    waitpid(pid_, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  bool spawned_ = false;
  pid_t pid_ = 0;
  int input_ = -1;
  FILE* output_ = nullptr;
};

TEST(TwoProcesses, SecondOpenIsRefusedWhileTheFirstHoldsTheCard) {
  sim::installDefaultMachine();
  ASSERT_EQ(LATTIX_CountCards(kVendor, kDevice), 1u);  // creates the state folder's machine

  Holder holder;
  ASSERT_EQ(holder.first_line(), "held\n");
  const OpenResult refused = open_card(0, 0);
  EXPECT_EQ(refused.ok, 0);
  EXPECT_EQ(refused.code, -27);
  EXPECT_EQ(refused.printed, "error - could not lock device, already in use\n");

  ASSERT_EQ(holder.release(), 0);
  const OpenResult opened = open_card(0, 0);
  ASSERT_EQ(opened.ok, 1) << opened.printed;
  LATTIX_Close(opened.session);
}

}  // namespace
}  // namespace lattix_test
