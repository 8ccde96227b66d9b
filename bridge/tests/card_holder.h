// The holder process (lattix_hold_card) with its standard input and output on pipes: it opens
// card 0 of its driver back end, says "held" and keeps the card until its input closes.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace lattix_test {

class Holder {
 public:
  Holder();
  ~Holder();
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  std::string firstLine();
  // Closes the holder's input and waits for it to end; its exit status.
  int release();

 private:
  bool spawned_ = false;
  pid_t pid_ = 0;
  int input_ = -1;
  FILE* output_ = nullptr;
};

}  // namespace lattix_test
