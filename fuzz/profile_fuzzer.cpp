// Reading the configuration program's profile from any file in its place.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "fuzz_support.h"
#include "profile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("XDG_CONFIG_HOME", fuzz::scratchFolder().c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string profile = bellmor::config::profileLocation();
  fuzz::writeFile(profile, fuzz::bytesOf(data, size));
  // A time of modification of its own for each input, so that the profile is read again, never
  // taken from the cache of an earlier input of the same size.
  static time_t stamp = 0;
  const timespec times[2] = {{++stamp, 0}, {stamp, 0}};
  utimensat(AT_FDCWD, profile.c_str(), times, 0);
  bool readable = false;
  bellmor::config::readProfile(&readable);
  return 0;
}
