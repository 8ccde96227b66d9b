// What the guest programs of the test virtual machine share (vm/README.md): QEMU's "edu" device
// as the card under test, the check lines they print, the library's output captured around a
// call, opens of the card in this process and in a second one, and interrupt waits on threads of
// their own that a check can time out.
//
// Each check prints "ok - NAME" or "FAILED - NAME: what was seen"; the last line is
// "PREFIX: N passed, M failed", and the exit status is 0 only when every check passed.
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "lattix.h"

namespace vm_checks {

// The card under test: QEMU's edu device. Its ids are named here only.
inline constexpr uint32_t kEduVendor = 0x1234;
inline constexpr uint32_t kEduDevice = 0x11E8;
// Registers of edu's memory window (window 0 once matched).
inline constexpr uint32_t kIdentification = 0x00;  // 0x010000ED: version 1.0
inline constexpr uint32_t kLiveness = 0x04;        // reads back inverted
inline constexpr uint32_t kRaiseInterrupt = 0x60;
inline constexpr uint32_t kAcknowledgeInterrupt = 0x64;
inline constexpr uint32_t kEduIdentification = 0x010000ED;
// edu has no bridge register window, so the card matches only with No Checks.
inline constexpr int32_t kOptions = LATTIX_OPTION_NO_CHECKS | LATTIX_OPTION_INTERRUPT;
inline constexpr auto kWaitLimit = std::chrono::seconds(5);

// Where check lines go: the console, also while the library's output is captured. `prefix`
// starts the summary line.
void startReport(const char* prefix);
void say(const char* format, ...);
bool check(const std::string& name, bool ok, const std::string& seen = "");
[[noreturn]] void finish();

bool contains(const std::string& text, const std::string& part);
std::string hex(uint64_t value);

// What the library prints (standard output) and the back end says (standard error) while `act`
// runs.
struct Output {
  std::string printed;
  std::string said;
};
Output capturedOutput(void (*act)(void*), void* context);
template <typename Act>
Output captured(Act act) {
  return capturedOutput([](void* context) { (*static_cast<Act*>(context))(); }, &act);
}

struct Opened {
  int ok = 0;
  int32_t code = 0;
  LATTIX_Session* session = nullptr;
  Output output;
};
Opened openCard(uint32_t device, uint32_t index, int32_t options);

// The second process: opens the card once and prints "opened" or "refused CODE".
int openOnce();
// Runs the program's "open" (openOnce) in a second process, as the account `uid` (0: as this
// one), and returns everything it wrote.
std::string openInSecondProcess(uid_t uid);

// The edu device's folder in sysfs; empty when there is none.
std::filesystem::path findEdu();
bool writeText(const std::filesystem::path& file, const std::string& text);

// An interrupt wait on a thread of its own, which a test can time out without hanging.
class Wait {
 public:
  explicit Wait(LATTIX_Session* session);
  // Returns once the wait blocks in the kernel (its thread sleeps in poll), at most kWaitLimit.
  void untilBlocked() const;
  // Holds the wait's thread in a signal handler until release(): the back end's blocked poll
  // ends (interrupted), and takes up the wait again after the handler returns. Needs
  // prepareParking() first.
  void park() const;
  void release() const;
  // The four words once the wait returned, nothing when it did not within kWaitLimit.
  std::optional<std::array<uint32_t, 4>> result() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// Installs the signal handler that Wait::park uses; false (errno set) when it cannot.
bool prepareParking();

std::string wordsText(const std::array<uint32_t, 4>& words);
// Raises edu's interrupt while a wait is blocked: the wait's four words, nothing when it did not
// return within kWaitLimit.
std::optional<std::array<uint32_t, 4>> raiseDuringWait(LATTIX_Session* session);

// edu's memory window (window 0 of the session): the identification register, a write (liveness
// reads back inverted), the mapped pointer and a block through the driver.
void checkWindow(LATTIX_Session* session);
// Configuration space: the capability that the list's pointer names, beyond the first 64 bytes
// (edu's MSI), and a byte written and read back. `who` qualifies the first check's name.
void checkConfiguration(LATTIX_Session* session, const std::string& who);

}  // namespace vm_checks
