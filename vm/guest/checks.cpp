/*
 * Gives the guest programs a small test harness around the card library: counted check lines,
 * captured output, a second process that tries the card, and interrupt waits on detached threads.
 * Check lines go through a descriptor of their own, so they still reach the console while
 * descriptors 1 and 2 point into memory files. Pass and fail counts are process-wide and end up in
 * the exit status. A wait shares its state with its thread through a shared pointer; a caller lets
 * it block before parking it or raising an interrupt, then collects its words under a time limit.
 */
#include "checks.h"

#include <grp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

namespace vm_checks {

namespace fs = std::filesystem;

namespace {

int g_report = 1;
const char* g_prefix = "vm";
int g_passed = 0;
int g_failed = 0;

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  // The writers share this file offset, which stands at the end after their output; without the
  // rewind the first read would return nothing.
  lseek(fd, 0, SEEK_SET);
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  return text;
}

}  // namespace

void startReport(const char* prefix) {
  g_prefix = prefix;
  // The duplicate keeps pointing at the original output after capturedOutput redirects descriptor
  // 1.
  g_report = dup(1);
}

void say(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  vdprintf(g_report, format, arguments);
  va_end(arguments);
}

// Returns `ok` unchanged so that a caller can stop on a failed precondition, as in `if
// (!check(...)) finish();`.
bool check(const std::string& name, bool ok, const std::string& seen) {
  if (ok) {
    ++g_passed;
    say("ok - %s\n", name.c_str());
  } else {
    ++g_failed;
    say("FAILED - %s: %s\n", name.c_str(), seen.c_str());
  }
  return ok;
}

void finish() {
  say("%s: %d passed, %d failed\n", g_prefix, g_passed, g_failed);
  // Ends the process at once, without running static destructors while a detached wait thread may
  // still be using the library.
  _exit(g_failed == 0 ? 0 : 1);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string hex(uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

Output capturedOutput(void (*act)(void*), void* context) {
  // Text already buffered belongs to the old output; left unflushed, it would land in the capture.
  std::fflush(stdout);
  std::fflush(stderr);
  const int out = memfd_create("printed", 0);
  const int err = memfd_create("said", 0);
  const int savedOut = dup(1);
  const int savedErr = dup(2);
  dup2(out, 1);
  dup2(err, 2);
  act(context);
  // Must come before the descriptors are restored, or text still held by stdio would go to the
  // console instead of the capture.
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(savedOut, 1);
  dup2(savedErr, 2);
  close(savedOut);
  close(savedErr);
  Output output{readAll(out), readAll(err)};
  close(out);
  close(err);
  return output;
}

// The session is left open for the caller to close.
Opened openCard(uint32_t device, uint32_t index, int32_t options) {
  Opened opened;
  opened.output = captured([&] {
    opened.ok = LATTIX_Open(&opened.session, kEduVendor, device, index, options, &opened.code);
  });
  return opened;
}

int openOnce() {
  LATTIX_CountCards(kEduVendor, kEduDevice);
  LATTIX_Session* session = nullptr;
  int32_t code = 0;
  const int ok = LATTIX_Open(&session, kEduVendor, kEduDevice, 0, kOptions, &code);
  if (ok == 1) {
    std::printf("opened\n");
    LATTIX_Close(session);
  } else {
    std::printf("refused %d\n", code);
  }
  return 0;
}

// Only the text comes back, not the exit status: a child that cannot change account or start the
// program yields no "opened" or "refused", so the caller's check fails.
std::string openInSecondProcess(uid_t uid) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "cannot make a pipe";
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    // The user id goes last, because without root the process could no longer change its groups.
    if (uid != 0 && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)) {
      _exit(3);
    }
    execl("/proc/self/exe", "vm_checks", "open", static_cast<char*>(nullptr));
    _exit(4);
  }
  // While this copy of the write end stays open, the read loop below would never see end of file.
  close(pipeFds[1]);
  std::string output;
  char buffer[1024];
  for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, got);
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return output;
}

fs::path findEdu() {
  for (const auto& entry : fs::directory_iterator("/sys/bus/pci/devices")) {
    std::ifstream vendor(entry.path() / "vendor"), device(entry.path() / "device");
    std::string v, d;
    vendor >> v;
    device >> d;
    // Base 16 accepts the "0x" prefix, so "0x1234" gives 0x1234; an unreadable file leaves an
    // empty string, which parses as 0 and does not match.
    if (std::strtoul(v.c_str(), nullptr, 16) == kEduVendor &&
        std::strtoul(d.c_str(), nullptr, 16) == kEduDevice) {
      return entry.path();
    }
  }
  return {};
}

bool writeText(const fs::path& file, const std::string& text) {
  std::ofstream out(file);
  out << text;
  // Pushes the buffered text to the file now, so that a write the kernel rejects shows in the
  // returned stream state.
  out.flush();
  return static_cast<bool>(out);
}

// `mutex` guards `words` and `done`; `thread` is atomic because untilBlocked and park read it
// without the lock, and 0 means the thread has not started yet.
struct Wait::State {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  uint32_t words[4] = {};
  std::atomic<pid_t> thread{0};
};

Wait::Wait(LATTIX_Session* session) : state_(std::make_shared<State>()) {
  // The thread holds its own reference to the state, so it may outlive the Wait object when a
  // result times out.
  std::thread([state = state_, session] {
    state->thread = gettid();
    uint32_t words[4] = {};
    // Waits into a local array without the lock; holding it here would keep result() from ever
    // timing out.
    LATTIX_IntWait(session, words);
    std::lock_guard lock(state->mutex);
    std::memcpy(state->words, words, sizeof words);
    state->done = true;
    state->ended.notify_all();
  }).detach();
}

// Looks every 5 ms at the kernel function the thread sleeps in. Running out of time is not
// reported; the caller notices it through a later check.
void Wait::untilBlocked() const {
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t thread = state_->thread;
    if (thread != 0) {
      std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/wchan");
      std::string where;
      if (in >> where && contains(where, "poll")) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

namespace {

// The parked thread's signal handler reads one byte from this pipe.
int g_park[2] = {-1, -1};
std::atomic<bool> g_parked{false};

void parkHere(int) {
  const int saved = errno;
  // Set before the blocking read, so park() can return while the thread is still held here.
  g_parked = true;
  char byte = 0;
  while (read(g_park[0], &byte, 1) < 0 && errno == EINTR) {
  }
  // The interrupted code must find the errno it had, not one left by the read.
  errno = saved;
}

}  // namespace

bool prepareParking() {
  struct sigaction parking {};
  parking.sa_handler = parkHere;  // no SA_RESTART: the wait's poll ends
  return pipe(g_park) == 0 && sigaction(SIGUSR1, &parking, nullptr) == 0;
}

void Wait::park() const {
  // Cleared before the signal is sent; clearing it afterwards could erase the handler's answer.
  g_parked = false;
  // Addresses this one thread, since a process-wide signal could be taken by another. The id must
  // already be set, so call untilBlocked() first.
  syscall(SYS_tgkill, getpid(), state_->thread.load(), SIGUSR1);
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (!g_parked && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Writes one byte for one park; a surplus byte would stay in the pipe and let the next parked
// thread go at once.
void Wait::release() const {
  const char byte = 1;
  if (write(g_park[1], &byte, 1) != 1) say("cannot release the parked wait\n");
}

std::optional<std::array<uint32_t, 4>> Wait::result() const {
  std::unique_lock lock(state_->mutex);
  // The predicate covers a wait that ended before this call as well as spurious wake-ups.
  if (!state_->ended.wait_for(lock, kWaitLimit, [&] { return state_->done; })) {
    return std::nullopt;
  }
  return std::array<uint32_t, 4>{state_->words[0], state_->words[1], state_->words[2],
                                 state_->words[3]};
}

std::string wordsText(const std::array<uint32_t, 4>& words) {
  return "count " + std::to_string(words[0]) + ", lost " + std::to_string(words[1]) + ", stopped " +
         std::to_string(words[2]);
}

std::optional<std::array<uint32_t, 4>> raiseDuringWait(LATTIX_Session* session) {
  Wait wait(session);
  // Makes the interrupt meet a sleeping wait, so the wake-up itself is tested. Acknowledging the
  // card is left to the caller.
  wait.untilBlocked();
  LATTIX_WriteSpaceDWord(session, 0, kRaiseInterrupt, 1);
  return wait.result();
}

void checkWindow(LATTIX_Session* session) {
  const uint32_t id = LATTIX_ReadSpaceDWord(session, 0, kIdentification);
  check("window: the identification register", id == kEduIdentification, hex(id));
  LATTIX_WriteSpaceDWord(session, 0, kLiveness, 0x12345678);
  const uint32_t inverted = LATTIX_ReadSpaceDWord(session, 0, kLiveness);
  check("window: a write reaches the card (liveness reads back inverted)", inverted == 0xEDCBA987u,
        hex(inverted));
  void* pointer = nullptr;
  const bool mapped = LATTIX_GetPointerToSpace(session, 0, 0, &pointer) == 1;
  check("window: the mapped pointer reads the card",
        mapped && *static_cast<volatile uint32_t*>(pointer) == kEduIdentification);
  uint32_t block[2] = {};
  // Covers offsets 0 and 4, so the second word relies on the liveness write above: 0x12345678
  // inverted is 0xEDCBA987.
  const int32_t blockStatus = LATTIX_ReadSpaceBlock(session, 0, block, sizeof block, 0);
  check("window: a block through the driver",
        blockStatus == 0 && block[0] == kEduIdentification && block[1] == 0xEDCBA987u,
        std::to_string(blockStatus) + " " + hex(block[0]) + " " + hex(block[1]));
}

void checkConfiguration(LATTIX_Session* session, const std::string& who) {
  // Offset 0x34 is the standard capabilities pointer, and id 0x05 is MSI. A pointer of 0x40 is the
  // lowest that passes.
  const uint8_t capability = LATTIX_ReadConfigByte(session, 0x34);
  const uint8_t capabilityId = LATTIX_ReadConfigByte(session, capability);
  check("configuration: a capability beyond 64 bytes" + who,
        capability >= 0x40 && capabilityId == 0x05,
        "at " + hex(capability) + " id " + hex(capabilityId));
  const uint8_t cacheLine = LATTIX_ReadConfigByte(session, 0x0C);
  LATTIX_WriteConfigByte(session, 0x0C, 0x10);
  const uint8_t written = LATTIX_ReadConfigByte(session, 0x0C);
  // Puts the old value back before the result is reported, so the card keeps its setting whether
  // or not the check passes.
  LATTIX_WriteConfigByte(session, 0x0C, cacheLine);
  check("configuration: a byte written reads back", written == 0x10, hex(written));
}

}  // namespace vm_checks
