// The bridge library's C interface over the Linux PCI back end on a real kernel: run as root in
// the test virtual machine (vm/README.md) against QEMU's "edu" PCI device. It counts and opens the
// card, reaches its configuration space and memory window, finds it busy from a second process,
// sees DMA refused, hears what an unbound card and a user without permission are told, binds the
// card to uio_pci_generic and takes several interrupts in a row and a disable that ends a wait.
//
// The summary line is "lattix-vm: N passed, M failed" (checks.h).
// With the argument "open" the program only opens the card once and prints the outcome: the
// second process of the busy and permission checks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "checks.h"
#include "lattix.h"

namespace {

namespace fs = std::filesystem;
using namespace vm_checks;

constexpr uint32_t kCommandRegister = 0x04;
constexpr uint16_t kInterruptDisable = 0x0400;
constexpr uid_t kUser = 1000;  // an account without rights to the card

uint16_t commandRegister(const fs::path& card) {
  const int config = open((card / "config").c_str(), O_RDONLY);
  uint16_t command = 0xFFFF;
  if (pread(config, &command, sizeof command, kCommandRegister) != sizeof command) command = 0xFFFF;
  close(config);
  return command;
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
  checkWindow(session);

  const uint32_t ids = LATTIX_ReadConfigDWord(session, 0x00);
  check("configuration: the ids", ids == (kEduDevice << 16 | kEduVendor), hex(ids));
  checkConfiguration(session, "");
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
  startReport("lattix-vm");
  if (!check("the program's set-up", prepareParking(), std::strerror(errno))) finish();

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
