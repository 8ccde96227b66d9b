// The bridge library's C interface over the VFIO back end on a real kernel: run in the test
// virtual machine (vm/README.md) with an IOMMU, against QEMU's "edu" PCI device. As root it binds
// the card to vfio-pci and gives the card's IOMMU group node to an account without rights, as the
// udev rule does; as that account it checks the automatic choice of the VFIO back end, opening
// the card, Bus Master set, configuration space beyond its first 64 bytes, the memory window, the
// card busy across processes, a user without the group told what is missing, several INTx and
// MSI interrupts in a row with disables that end waits, a DMA round trip of a known pattern
// through edu's DMA engine, and a refusal at the locked-memory limit.
//
// The summary line is "vfio-vm: N passed, M failed" (checks.h). With the argument "open" the
// program only opens the card once and prints the outcome (the second process of the busy and
// permission checks); with "user" it runs the checks of the account without rights.
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "checks.h"
#include "lattix.h"
#include "platform/backends.h"

namespace {

namespace fs = std::filesystem;
using namespace vm_checks;

constexpr uid_t kOwner = 1000;     // owns the group's node, as the udev rule's group would
constexpr uid_t kStranger = 1001;  // has no right to it
constexpr uint32_t kCommandRegister = 0x04;
constexpr uint16_t kBusMaster = 0x0004;
// edu's DMA engine: source, destination, byte count and command (bit 0 start, bit 1 from the
// card to memory); its own buffer lies at 0x40000 in its DMA address space.
constexpr uint32_t kDmaSource = 0x80;
constexpr uint32_t kDmaDestination = 0x88;
constexpr uint32_t kDmaCount = 0x90;
constexpr uint32_t kDmaCommand = 0x98;
constexpr uint32_t kDmaStart = 0x1;
constexpr uint32_t kDmaToMemory = 0x2;
constexpr uint32_t kEduBuffer = 0x40000;
// Within edu's 4096-byte buffer, ending short of its last byte: QEMU 7.2's edu takes a transfer
// ending exactly there as out of range and stops the machine.
constexpr uint32_t kTransfer = 2048;

std::string groupNode(const fs::path& card) {
  return "/dev/vfio/" + fs::read_symlink(card / "iommu_group").filename().string();
}

// As root: binds the card to vfio-pci and gives its group's node to the owner account.
bool prepare(const fs::path& card) {
  const bool bound = writeText(card / "driver_override", "vfio-pci") &&
                     writeText("/sys/bus/pci/drivers_probe", card.filename().string()) &&
                     fs::exists(card / "iommu_group") &&
                     fs::read_symlink(card / "driver").filename() == "vfio-pci";
  if (!check("binding to vfio-pci in an IOMMU group", bound)) return false;
  const std::string node = groupNode(card);
  return check("the group's node " + node + " is given to the owner",
               chown(node.c_str(), kOwner, kOwner) == 0 && chmod(node.c_str(), 0660) == 0);
}

void checkOpenAndConfiguration(LATTIX_Session* session) {
  const uint16_t command = static_cast<uint16_t>(LATTIX_ReadConfigWord(session, kCommandRegister));
  check("open: Bus Master is set in the command register", (command & kBusMaster) != 0,
        hex(command));
  checkConfiguration(session, ", as a user without rights");
  checkWindow(session);
}

// Five interrupts of the kind the environment chooses, each waking a blocked wait, then a
// disable that ends a blocked wait. edu keeps its line (INTx) raised until the program
// acknowledges it, which the bridge's interrupt commands cannot do: the kernel signals it once
// more when the back end unmasks it after a wait, and the program takes that repeat with a wait
// that returns at once. A message interrupt (MSI) has no such repeat.
void checkInterrupts(LATTIX_Session* session, const char* kind, bool repeats) {
  if (kind != nullptr) {
    setenv("BELLMOR_PCI_INTERRUPT", kind, 1);
  } else {
    unsetenv("BELLMOR_PCI_INTERRUPT");
  }
  const std::string name = kind != nullptr ? kind : "the card's own choice (MSI)";
  const Output said = captured([&] {
    LATTIX_IntEnable(session);
    uint32_t last = 0;
    bool everyWoke = true;
    std::string seen;
    for (int round = 1; round <= 5 && everyWoke; ++round) {
      const auto words = raiseDuringWait(session);
      everyWoke = words && (*words)[0] == last + 1 && (*words)[2] == 0;
      seen = "round " + std::to_string(round) + ": " + (words ? wordsText(*words) : "no wake");
      if (!words) break;
      last = (*words)[0];
      LATTIX_WriteSpaceDWord(session, 0, kAcknowledgeInterrupt, 1);
      if (repeats) {
        const auto repeat = Wait(session).result();
        everyWoke = everyWoke && repeat && (*repeat)[0] == last + 1;
        if (!repeat) seen += "; no repeat of the raised line";
        if (repeat) last = (*repeat)[0];
      }
    }
    check("interrupts (" + name + "): five in a row each wake a blocked wait", everyWoke, seen);
    Wait stopped(session);
    stopped.untilBlocked();
    const int32_t status = LATTIX_IntDisable(session);
    const auto words = stopped.result();
    check("interrupts (" + name + "): disable ends a blocked wait with the stopped flag",
          status == 0 && words && (*words)[2] != 0,
          "status " + std::to_string(status) + ", " + (words ? wordsText(*words) : "no end"));
  });
  check("interrupts (" + name + "): the back end reported no problem", said.said.empty(),
        said.said);
}

// Runs one transfer of edu's DMA engine and waits for it to end; false when it did not.
bool eduDma(LATTIX_Session* session, uint64_t source, uint64_t destination, uint32_t command) {
  LATTIX_WriteSpaceDWord(session, 0, kDmaSource, static_cast<int>(source));
  LATTIX_WriteSpaceDWord(session, 0, kDmaDestination, static_cast<int>(destination));
  LATTIX_WriteSpaceDWord(session, 0, kDmaCount, kTransfer);
  LATTIX_WriteSpaceDWord(session, 0, kDmaCommand, static_cast<int>(command | kDmaStart));
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while ((LATTIX_ReadSpaceDWord(session, 0, kDmaCommand) & kDmaStart) != 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void checkDma(LATTIX_Session* session) {
  KpciDma dma{};
  int opened = 0;
  const Output said = captured([&] { opened = LATTIX_DMAOpen(session, &dma, 2 * kTransfer); });
  const uint64_t bus = dma.pages[0].physical;
  if (!check("DMA: a buffer is locked", opened == 1 && dma.handle != 0 && dma.user_address != 0,
             said.said)) {
    return;
  }
  check("DMA: its bus address lies below 4 GiB, outside the interrupt window",
        bus != 0 && bus + 2 * kTransfer <= 0x100000000ull &&
            (bus + 2 * kTransfer <= 0xFEE00000ull || bus > 0xFEEFFFFFull),
        hex(bus));
  auto* buffer = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(dma.user_address));
  for (uint32_t i = 0; i < kTransfer; ++i) buffer[i] = static_cast<uint8_t>(i * 7 + 3);
  const bool moved = eduDma(session, bus, kEduBuffer, 0) &&
                     eduDma(session, kEduBuffer, bus + kTransfer, kDmaToMemory);
  check("DMA: a pattern goes to the card and comes back through its DMA engine",
        moved && std::memcmp(buffer, buffer + kTransfer, kTransfer) == 0,
        moved ? "the pattern came back changed" : "a transfer did not end");
  check("DMA: the buffer is unlocked", LATTIX_DMAClose(session, &dma) == 0);

  // The locked-memory limit of an account without rights caps what it can map.
  rlimit limit{};
  getrlimit(RLIMIT_MEMLOCK, &limit);
  const rlimit none{0, limit.rlim_max};
  setrlimit(RLIMIT_MEMLOCK, &none);
  KpciDma refused{};
  const Output told = captured([&] { opened = LATTIX_DMAOpen(session, &refused, 4096); });
  setrlimit(RLIMIT_MEMLOCK, &limit);
  check("DMA: at the locked-memory limit a refusal names RLIMIT_MEMLOCK",
        opened == 0 && refused.handle == 0 && contains(told.said, "RLIMIT_MEMLOCK"), told.said);
}

// The checks of the account that owns the group's node.
int checkAsOwner() {
  startReport("vfio-vm");
  const fs::path card = findEdu();
  const uint32_t count = LATTIX_CountCards(kEduVendor, kEduDevice);
  check("count: the card", count == 1, std::to_string(count) + " cards");
  const std::string backEnd = platform_pci_backend();
  check("the automatic choice takes the VFIO back end for a card bound to vfio-pci",
        backEnd == "vfio", backEnd);
  const Opened opened = openCard(kEduDevice, 0, kOptions);
  check("open: as a user without rights, owner of the group's node",
        opened.ok == 1 && opened.output.said.empty(),
        std::to_string(opened.code) + " " + opened.output.printed + opened.output.said);
  if (opened.ok != 1) finish();
  checkOpenAndConfiguration(opened.session);

  const std::string busy = openInSecondProcess(0);
  check("busy: a second process is refused -27 while the card is open",
        contains(busy, "refused -27") &&
            contains(busy, "error - could not lock device, already in use"),
        busy);
  checkInterrupts(opened.session, "intx", true);
  checkInterrupts(opened.session, "msi", false);
  checkInterrupts(opened.session, nullptr, false);
  checkDma(opened.session);
  LATTIX_Close(opened.session);
  const std::string free = openInSecondProcess(0);
  check("busy: after the close the second process opens it", contains(free, "opened"), free);
  finish();
}

// As root: the stranger's refusal, then the owner's checks in a process of its own.
int run(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "open") == 0) return openOnce();
  if (argc > 1 && std::strcmp(argv[1], "user") == 0) return checkAsOwner();
  startReport("vfio-vm-root");
  const fs::path card = findEdu();
  if (!check("the edu device is on the PCI bus", !card.empty())) finish();
  if (!prepare(card)) finish();
  const std::string refused = openInSecondProcess(kStranger);
  check("permissions: a user without access to the group's node is told which file",
        contains(refused, "refused -27") &&
            contains(refused,
                     "no permission to open " + groupNode(card) + " for reading and writing"),
        refused);
  std::fflush(stdout);
  const pid_t owner = fork();
  if (owner == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kOwner) != 0 || setuid(kOwner) != 0) _exit(3);
    execl("/proc/self/exe", "vfio_checks", "user", static_cast<char*>(nullptr));
    _exit(4);
  }
  int status = 0;
  waitpid(owner, &status, 0);
  check("the owner's checks passed", WIFEXITED(status) && WEXITSTATUS(status) == 0,
        "status " + std::to_string(status));
  finish();
}

}  // namespace

int main(int argc, char** argv) {
  return run(argc, argv);
}
