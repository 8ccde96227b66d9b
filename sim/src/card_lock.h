// The exclusive lock that registering a card takes. In a state folder it is an flock on the
// card's lock file, so another process (or another registration in this one) cannot take it and
// the kernel releases it when the process ends, also after a crash. Without a state folder it is
// a set of held locations within the process.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

#include "sim/card.h"

namespace sim {

class CardLock {
 public:
  virtual ~CardLock() = default;
};

// Locations held by registrations on a machine without a state folder.
class InProcessLocks {
 public:
  std::unique_ptr<CardLock> acquire(const PciLocation& location);

 private:
  class Held;
  using Key = std::tuple<uint32_t, uint32_t, uint32_t>;
  std::mutex mutex_;
  std::set<Key> held_;
};

// Null when another holder has the lock file, or when it cannot be used: then *error says why
// (and is left alone when the lock is merely held elsewhere). The lock file is created 0600 and
// must be the user's own regular file.
std::unique_ptr<CardLock> acquireFileLock(const std::filesystem::path& lockFile,
                                          std::string* error);
// The same lock, waiting at most `longest` while another holder has it (for holds that last one
// short change); after that null with a message in *error.
std::unique_ptr<CardLock> waitForFileLock(const std::filesystem::path& lockFile,
                                          std::chrono::milliseconds longest, std::string* error);

}  // namespace sim
