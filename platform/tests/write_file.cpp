// write_file PATH TEXT: writes TEXT to PATH through writeFileAtomically, for tests that run it as
// another account. Exit status 0 when written, 1 with the reason on standard error otherwise.
#include <cstdio>
#include <string>

#include "platform/files.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: write_file PATH TEXT\n");
    return 2;
  }
  std::string reason;
  if (platform::writeFileAtomically(argv[1], argv[2], {}, &reason)) return 0;
  std::fprintf(stderr, "cannot write %s: %s\n", argv[1], reason.c_str());
  return 1;
}
