#include "held_card.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "config_file.h"
#include "messages.h"

namespace platform::linux_pci {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kConfigBytes = 256;  // the header and device-specific registers a session uses

bool within(uint64_t start, uint64_t bytes, uint64_t base, uint64_t length) {
  return start >= base && start - base <= length && bytes <= length - (start - base);
}

}  // namespace

HeldCard::HeldCard(fs::path folder, UniqueFd config)
    : folder_(std::move(folder)), config_(std::move(config)) {}

HeldCard::~HeldCard() {
  for (const Mapping& mapping : mappings_) munmap(mapping.start, mapping.size);
}

std::unique_ptr<HeldCard> HeldCard::hold(const fs::path& deviceFolder, Outcome* outcome) {
  *outcome = Outcome::Failed;
  const fs::path config = deviceFolder / "config";
  UniqueFd file = openConfig(config, O_RDWR);
  if (!file.valid()) return nullptr;
  if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      *outcome = Outcome::HeldElsewhere;
    } else {
      report("cannot lock " + config.string() + ": " + std::strerror(errno));
    }
    return nullptr;
  }
  // A session reads and later writes back words beyond the first 64 bytes, which the kernel
  // hides from a program without CAP_SYS_ADMIN; holding the card without them would write back
  // zeros on close.
  if (const auto shortfall = configShortfall(file.get(), config, kConfigBytes)) {
    reportOnce(*shortfall);
    return nullptr;
  }
  *outcome = Outcome::Held;
  return std::unique_ptr<HeldCard>(new HeldCard(deviceFolder, std::move(file)));
}

UniqueFd HeldCard::openResource(const BaseRegister& bar) const {
  const fs::path path = folder_ / ("resource" + std::to_string(bar.index));
  std::string problem;
  UniqueFd file = openKernelFile(path, O_RDWR, &problem);
  if (!file.valid()) {
    reportOnce(problem.empty() ? openProblem(path, "reading and writing", errno) : problem);
    return file;
  }
  // The kernel sizes a resource file to its register; a shorter file would fault on access.
  struct stat status {};
  if (fstat(file.get(), &status) != 0 || static_cast<uint64_t>(status.st_size) < bar.length) {
    report(path.string() + " is shorter than the card's window of " + std::to_string(bar.length) +
           " bytes");
    file.reset();
  }
  return file;
}

std::optional<uintptr_t> HeldCard::mapMemory(const BaseRegister& bar) {
  UniqueFd file = openResource(bar);
  if (!file.valid()) return std::nullopt;
  // The kernel maps a register from the start of the page that holds its base; a file in a test
  // tree starts at the base itself, which tests keep page-aligned.
  const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  const uint64_t inPage = bar.base % page;
  const uint64_t size = (inPage + bar.length + page - 1) / page * page;
  void* start = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file.get(), 0);
  if (start == MAP_FAILED) {
    report("cannot map " + (folder_ / ("resource" + std::to_string(bar.index))).string() + ": " +
           std::strerror(errno));
    return std::nullopt;
  }
  const uintptr_t address = reinterpret_cast<uintptr_t>(start) + inPage;
  mappings_.push_back({start, size, address, bar.length});
  return address;  // the mapping outlives the descriptor
}

bool HeldCard::openPorts(const BaseRegister& bar) {
  UniqueFd file = openResource(bar);
  if (!file.valid()) return false;
  ports_.push_back({std::move(file), bar.base, bar.length});
  return true;
}

bool HeldCard::mapsMemory(uint64_t address, uint64_t bytes) const {
  for (const Mapping& mapping : mappings_) {
    if (within(address, bytes, mapping.address, mapping.length)) return true;
  }
  return false;
}

bool HeldCard::findPorts(uint64_t port, uint64_t bytes, int* fd, uint64_t* offset) const {
  for (const Ports& ports : ports_) {
    if (!within(port, bytes, ports.base, ports.length)) continue;
    *fd = ports.file.get();
    *offset = port - ports.base;
    return true;
  }
  return false;
}

}  // namespace platform::linux_pci
