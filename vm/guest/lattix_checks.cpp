// The bridge library's C interface over the Linux PCI back end on a real kernel: run as root in
// the test virtual machine (vm/README.md) against QEMU's "edu" PCI device. It counts and opens the
// card, reaches its configuration space and memory window, finds it busy from a second process,
// sees DMA refused, hears what an unbound card and a user without permission are told, binds the
// card to uio_pci_generic and takes several interrupts in a row and a disable that ends a wait.
//
// Each check prints "ok - NAME" or "FAILED - NAME: what was seen"; the last line is
// "lattix-vm: N passed, M failed", and the exit status is 0 only when every check passed.
// With the argument "open" the program only opens the card once and prints the outcome: the
// second process of the busy and permission checks.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "lattix.h"

namespace {

namespace fs = std::filesystem;

// The card under test: QEMU's edu device. Its ids are named here only.
constexpr uint32_t kEduVendor = 0x1234;
constexpr uint32_t kEduDevice = 0x11E8;
// Registers of edu's memory window (window 0 once matched).
constexpr uint32_t kIdentification = 0x00;  // 0x010000ED: version 1.0
constexpr uint32_t kLiveness = 0x04;        // reads back inverted
constexpr uint32_t kRaiseInterrupt = 0x60;
constexpr uint32_t kAcknowledgeInterrupt = 0x64;
constexpr uint32_t kEduIdentification = 0x010000ED;
// edu has no bridge register window, so the card matches only with No Checks.
constexpr int32_t kOptions = LATTIX_OPTION_NO_CHECKS | LATTIX_OPTION_INTERRUPT;
constexpr uint32_t kCommandRegister = 0x04;
constexpr uint16_t kInterruptDisable = 0x0400;
constexpr uid_t kUser = 1000;  // an account without rights to the card
constexpr auto kWaitLimit = std::chrono::seconds(5);

int g_report = 1;  // the console, also while the library's output is captured
int g_passed = 0;
int g_failed = 0;

void say(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  vdprintf(g_report, format, arguments);
  va_end(arguments);
}

bool check(const std::string& name, bool ok, const std::string& seen = "") {
  if (ok) {
    ++g_passed;
    say("ok - %s\n", name.c_str());
  } else {
    ++g_failed;
    say("FAILED - %s: %s\n", name.c_str(), seen.c_str());
  }
  return ok;
}

[[noreturn]] void finish() {
  say("lattix-vm: %d passed, %d failed\n", g_passed, g_failed);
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

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  return text;
}

// What the library prints (standard output) and the back end says (standard error) while `act`
// runs.
struct Output {
  std::string printed;
  std::string said;
};

template <typename Act>
Output captured(Act act) {
  std::fflush(stdout);
  std::fflush(stderr);
  const int out = memfd_create("printed", 0);
  const int err = memfd_create("said", 0);
  const int savedOut = dup(1);
  const int savedErr = dup(2);
  dup2(out, 1);
  dup2(err, 2);
  act();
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

struct Opened {
  int ok = 0;
  int32_t code = 0;
  LATTIX_Session* session = nullptr;
  Output output;
};

Opened openCard(uint32_t device, uint32_t index, int32_t options) {
  Opened opened;
  opened.output = captured([&] {
    opened.ok = LATTIX_Open(&opened.session, kEduVendor, device, index, options, &opened.code);
  });
  return opened;
}

// The second process: opens the card once and prints "opened" or "refused CODE".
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

// Runs this program's "open" in a second process, as the account `uid` (0: as this one), and
// returns everything it wrote.
std::string openInSecondProcess(uid_t uid) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "cannot make a pipe";
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    if (uid != 0 && (setgid(uid) != 0 || setuid(uid) != 0)) _exit(3);
    execl("/proc/self/exe", "lattix_checks", "open", static_cast<char*>(nullptr));
    _exit(4);
  }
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

// The edu device's folder in sysfs; empty when there is none.
fs::path findEdu() {
  for (const auto& entry : fs::directory_iterator("/sys/bus/pci/devices")) {
    std::ifstream vendor(entry.path() / "vendor"), device(entry.path() / "device");
    std::string v, d;
    vendor >> v;
    device >> d;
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
  out.flush();
  return static_cast<bool>(out);
}

uint16_t commandRegister(const fs::path& card) {
  const int config = open((card / "config").c_str(), O_RDONLY);
  uint16_t command = 0xFFFF;
  if (pread(config, &command, sizeof command, kCommandRegister) != sizeof command) command = 0xFFFF;
  close(config);
  return command;
}

// An interrupt wait on a thread of its own, which a test can time out without hanging.
class Wait {
 public:
  explicit Wait(LATTIX_Session* session) : state_(std::make_shared<State>()) {
    std::thread([state = state_, session] {
      state->thread = gettid();
      uint32_t words[4] = {};
      LATTIX_IntWait(session, words);
      std::lock_guard lock(state->mutex);
      std::memcpy(state->words, words, sizeof words);
      state->done = true;
      state->ended.notify_all();
    }).detach();
  }

  // Returns once the wait blocks in the kernel (its thread sleeps in poll), at most kWaitLimit.
  void untilBlocked() const {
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

  // Holds the wait's thread in a signal handler until release(): the back end's blocked poll
  // ends (interrupted), and takes up the wait again after the handler returns.
  void park() const;
  void release() const;

  // The four words once the wait returned, nothing when it did not within kWaitLimit.
  std::optional<std::array<uint32_t, 4>> result() const {
    std::unique_lock lock(state_->mutex);
    if (!state_->ended.wait_for(lock, kWaitLimit, [&] { return state_->done; })) {
      return std::nullopt;
    }
    return std::array<uint32_t, 4>{state_->words[0], state_->words[1], state_->words[2],
                                   state_->words[3]};
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    uint32_t words[4] = {};
    std::atomic<pid_t> thread{0};
  };
  std::shared_ptr<State> state_;
};

// The parked thread's signal handler reads one byte from this pipe.
int g_park[2] = {-1, -1};
std::atomic<bool> g_parked{false};

void parkHere(int) {
  const int saved = errno;
  g_parked = true;
  char byte = 0;
  while (read(g_park[0], &byte, 1) < 0 && errno == EINTR) {
  }
  errno = saved;
}

void Wait::park() const {
  g_parked = false;
  syscall(SYS_tgkill, getpid(), state_->thread.load(), SIGUSR1);
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (!g_parked && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void Wait::release() const {
  const char byte = 1;
  if (write(g_park[1], &byte, 1) != 1) say("cannot release the parked wait\n");
}

std::string wordsText(const std::array<uint32_t, 4>& words) {
  return "count " + std::to_string(words[0]) + ", lost " + std::to_string(words[1]) + ", stopped " +
         std::to_string(words[2]);
}

void checkCountAndOpenCodes() {
  check("count: no card with other ids", LATTIX_CountCards(kEduVendor, 0xFFFF) == 0);
  const uint32_t count = LATTIX_CountCards(kEduVendor, kEduDevice);
  check("count: the card", count == 1, std::to_string(count) + " cards");

  const Opened missing = openCard(0xFFFF, 0, kOptions);
  check("open: no card with the ids is -25",
        missing.ok == 0 && missing.code == -25 &&
            missing.output.printed == "error - Cannot find PCI card\n",
        std::to_string(missing.code) + " " + missing.output.printed);
  const Opened outOfRange = openCard(kEduDevice, 1, kOptions);
  check("open: index 1 of 1 card is -26",
        outOfRange.ok == 0 && outOfRange.code == -26 &&
            outOfRange.output.printed == "Card out of range of available cards\n",
        std::to_string(outOfRange.code) + " " + outOfRange.output.printed);
  const Opened unmatched = openCard(kEduDevice, 0, LATTIX_OPTION_INTERRUPT);
  check("open: a card without the bridge's register window is -28",
        unmatched.ok == 0 && unmatched.code == -28 &&
            unmatched.output.printed ==
                "error - card does not have all items expected for LATTIX\n"
                "Going to try No Checks option\n",
        std::to_string(unmatched.code) + " " + unmatched.output.printed);
}

void checkWindowAndConfiguration(LATTIX_Session* session) {
  check("window: edu's memory window is window 0, no register window",
        LATTIX_IsAddrSpaceActive(session, 0) == 1 && LATTIX_IsAddrSpaceActive(session, 2) == 0);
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
  const int32_t blockStatus = LATTIX_ReadSpaceBlock(session, 0, block, sizeof block, 0);
  check("window: a block through the driver",
        blockStatus == 0 && block[0] == kEduIdentification && block[1] == 0xEDCBA987u,
        std::to_string(blockStatus) + " " + hex(block[0]) + " " + hex(block[1]));

  const uint32_t ids = LATTIX_ReadConfigDWord(session, 0x00);
  check("configuration: the ids", ids == (kEduDevice << 16 | kEduVendor), hex(ids));
  // Beyond the first 64 bytes: the capability that the list's pointer names (edu's MSI, id 5).
  const uint8_t capability = LATTIX_ReadConfigByte(session, 0x34);
  const uint8_t capabilityId = LATTIX_ReadConfigByte(session, capability);
  check("configuration: a capability beyond 64 bytes", capability >= 0x40 && capabilityId == 0x05,
        "at " + hex(capability) + " id " + hex(capabilityId));
  const uint8_t cacheLine = LATTIX_ReadConfigByte(session, 0x0C);
  LATTIX_WriteConfigByte(session, 0x0C, 0x10);
  const uint8_t written = LATTIX_ReadConfigByte(session, 0x0C);
  LATTIX_WriteConfigByte(session, 0x0C, cacheLine);
  check("configuration: a byte written reads back", written == 0x10, hex(written));
}

void checkUnboundAndDma(LATTIX_Session* session) {
  const Output enable = captured([&] { LATTIX_IntEnable(session); });
  check("unbound: enabling the interrupt says how to bind the card",
        contains(enable.said, "need it bound to the kernel's uio_pci_generic driver"), enable.said);
  Wait wait(session);
  const auto words = wait.result();
  check("unbound: a wait returns at once, stopped", words && (*words)[2] != 0,
        words ? wordsText(*words) : "it blocked");
  if (!words) finish();
  KpciDma dma{};
  int opened = -1;
  const Output said = captured([&] { opened = LATTIX_DMAOpen(session, &dma, 4096); });
  check("DMA: refused with a message",
        opened == 0 && dma.handle == 0 && contains(said.said, "DMA buffers are not available"),
        std::to_string(opened) + " " + said.said);
}

void checkBusy(LATTIX_Session* session) {
  const std::string refused = openInSecondProcess(0);
  check("busy: a second process is refused -27 while the card is open",
        contains(refused, "refused -27") &&
            contains(refused, "error - could not lock device, already in use"),
        refused);
  LATTIX_Close(session);
  const std::string opened = openInSecondProcess(0);
  check("busy: after the close the second process opens it", contains(opened, "opened"), opened);
}

void checkPermissions(const fs::path& card) {
  const std::string config =
      (fs::path("/sys/bus/pci/devices") / card.filename() / "config").string();
  const std::string refused = openInSecondProcess(kUser);
  check("permissions: a user without access is told which file and access",
        contains(refused, "refused -27") &&
            contains(refused, "no permission to open " + config + " for reading and writing"),
        refused);
  // With the files given to the user, the kernel still hides all but 64 bytes of configuration.
  struct stat configMode {
  }, windowMode{};
  stat((card / "config").c_str(), &configMode);
  stat((card / "resource0").c_str(), &windowMode);
  chmod((card / "config").c_str(), 0666);
  chmod((card / "resource0").c_str(), 0666);
  const std::string hidden = openInSecondProcess(kUser);
  chmod((card / "config").c_str(), configMode.st_mode & 07777);
  chmod((card / "resource0").c_str(), windowMode.st_mode & 07777);
  check("permissions: with access, the missing capability is named",
        contains(hidden, "refused -27") && contains(hidden, "CAP_SYS_ADMIN"), hidden);
}

bool bindToUio(const fs::path& card) {
  const bool bound = writeText(card / "driver_override", "uio_pci_generic") &&
                     writeText("/sys/bus/pci/drivers_probe", card.filename().string()) &&
                     fs::exists(card / "uio");
  return check("binding to uio_pci_generic", bound);
}

// edu keeps its interrupt line raised until the program acknowledges it, which the bridge's
// interrupt commands (bridge registers 0xD4 and 0xC4) cannot do, and the back end unmasks the
// line when a wait wakes. Unmasking a line that is still raised makes QEMU's emulated interrupt
// routing misbehave (no new interrupt, then a storm once the device lowers it), so the program
// acknowledges each interrupt before the wait goes on: it parks the blocked wait's thread,
// raises the interrupt, sees the kernel mask the line (it counted the interrupt), acknowledges it
// and releases the wait, which finds the count moved and unmasks a quiet line.
std::optional<std::array<uint32_t, 4>> interruptOnce(LATTIX_Session* session, const fs::path& card,
                                                     std::string* seen) {
  Wait wait(session);
  wait.untilBlocked();
  wait.park();
  LATTIX_WriteSpaceDWord(session, 0, kRaiseInterrupt, 1);
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while ((commandRegister(card) & kInterruptDisable) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      *seen = "the kernel never masked the line: the interrupt did not come";
      break;
    }
  }
  LATTIX_WriteSpaceDWord(session, 0, kAcknowledgeInterrupt, 1);
  wait.release();
  const auto words = wait.result();
  if (!words) *seen = "the wait did not return";
  return words;
}

void checkInterrupts(LATTIX_Session* session, const fs::path& card) {
  const Output said = captured([&] {
    LATTIX_IntEnable(session);
    check("interrupts: enable unmasks the line", (commandRegister(card) & kInterruptDisable) == 0,
          hex(commandRegister(card)));
    bool everyWoke = true;
    std::string seen;
    for (uint32_t round = 1; round <= 5 && everyWoke; ++round) {
      std::string problem;
      const auto words = interruptOnce(session, card, &problem);
      everyWoke = words && problem.empty() && (*words)[0] == round && (*words)[1] == 0 &&
                  (*words)[2] == 0 && (commandRegister(card) & kInterruptDisable) == 0;
      seen = "round " + std::to_string(round) + ": " + problem +
             (words ? " " + wordsText(*words) : "") + ", command register " +
             hex(commandRegister(card));
    }
    check("interrupts: five in a row, each counted, none lost, the line unmasked again", everyWoke,
          seen);
    if (!everyWoke) return;

    Wait stopped(session);
    stopped.untilBlocked();
    const int32_t status = LATTIX_IntDisable(session);
    const auto words = stopped.result();
    check("interrupts: disable ends a blocked wait with the stopped flag",
          status == 0 && words && (*words)[2] != 0 && (*words)[0] == 5,
          "status " + std::to_string(status) + ", " + (words ? wordsText(*words) : "no end"));
    LATTIX_Close(session);
    check("interrupts: close leaves the line unmasked",
          (commandRegister(card) & kInterruptDisable) == 0, hex(commandRegister(card)));
  });
  check("interrupts: the back end reported no problem", said.said.empty(), said.said);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("BELLMOR_PCI_BACKEND", "linux", 1);
  if (argc > 1 && std::strcmp(argv[1], "open") == 0) return openOnce();
  g_report = dup(1);
  struct sigaction parking {};
  parking.sa_handler = parkHere;  // no SA_RESTART: the wait's poll ends
  if (pipe(g_park) != 0 || sigaction(SIGUSR1, &parking, nullptr) != 0) {
    check("the program's set-up", false, std::strerror(errno));
    finish();
  }

  const fs::path card = findEdu();
  if (!check("the edu device is on the PCI bus", !card.empty())) finish();
  checkCountAndOpenCodes();

  Opened opened = openCard(kEduDevice, 0, kOptions);
  check("open: with No Checks",
        opened.ok == 1 && contains(opened.output.printed,
                                   "   No Checks options - did not find "
                                   "Configuration Register Space\n"),
        std::to_string(opened.code) + " " + opened.output.printed + opened.output.said);
  if (opened.ok != 1) finish();
  checkWindowAndConfiguration(opened.session);
  checkUnboundAndDma(opened.session);
  checkBusy(opened.session);
  checkPermissions(card);

  if (!bindToUio(card)) finish();
  opened = openCard(kEduDevice, 0, kOptions);
  if (!check("open: once bound", opened.ok == 1, std::to_string(opened.code))) finish();
  checkInterrupts(opened.session, card);
  finish();
}
