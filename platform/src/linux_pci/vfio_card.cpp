/*
 * Takes hold of a PCI card through VFIO and serves its windows, ports, configuration space,
 * interrupt and DMA buffers from one device descriptor. hold works through the steps in order:
 * driver, IOMMU group, claim on the name, group, device, configuration region, Bus Master; each
 * needs the ones before it. Regions are looked up by index, and their offsets in the device file
 * drive the later reads, writes and mappings. The group and the descriptor are shared, so DMA
 * buffers keep the group alive and interrupts keep the device open after the card object is gone.
 */
#include "vfio_card.h"

#include <linux/vfio.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "messages.h"
#include "platform/kpci.h"
#include "vfio_interrupt.h"
#include "vfio_messages.h"

namespace platform::linux_pci {

namespace {

constexpr uint32_t kCommandOffset = 0x04;
constexpr uint16_t kBusMaster = 0x0004;

// Rounds up to a multiple of the page size: with 4096-byte pages, 1 gives 4096, 4096 stays 4096
// and 4097 gives 8192. Zero stays zero.
size_t wholePages(uint64_t bytes) {
  const auto page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  return static_cast<size_t>((bytes + page - 1) / page * page);
}

// A DMA buffer: zeroed anonymous pages of this process, mapped for the card's group.
class VfioDmaBuffer final : public DmaBuffer {
 public:
  VfioDmaBuffer(std::shared_ptr<VfioGroup> group, void* memory, size_t size, uint64_t busAddress)
      : group_(std::move(group)), memory_(memory), size_(size), busAddress_(busAddress) {}
  ~VfioDmaBuffer() override {
    // The card loses its way to the pages before the process gives them up. The size must be the
    // rounded one that was mapped, which is why size_ holds that and not the bytes asked for.
    group_->unmapDma(busAddress_, size_);
    munmap(memory_, size_);
  }
  VfioDmaBuffer(const VfioDmaBuffer&) = delete;
  VfioDmaBuffer& operator=(const VfioDmaBuffer&) = delete;

  uintptr_t address() const override { return reinterpret_cast<uintptr_t>(memory_); }
  uint64_t busAddress() const override { return busAddress_; }

 private:
  // Keeps the container open for as long as the buffer lives, so the mapping outlasts the card
  // object if need be.
  std::shared_ptr<VfioGroup> group_;
  void* memory_;
  size_t size_;
  uint64_t busAddress_;
};

}  // namespace

// A card of this process held through VFIO: one registration holds a card at a time (the
// group's device node, open once per process, cannot tell two registrations apart).
class VfioCard::Claim {
 public:
  // The set of names is the record of who holds what: inserting a name already there fails and
  // gives null. The returned object owns the entry, and its destructor removes it, so an early
  // return in hold frees the name without further work.
  static std::shared_ptr<Claim> take(const std::string& name) {
    // The constructor and destructor of claims may run on different threads, so both go through
    // this lock.
    std::lock_guard lock(mutex());
    if (!claimed().insert(name).second) return nullptr;
    return std::shared_ptr<Claim>(new Claim(name));
  }
  ~Claim() {
    std::lock_guard lock(mutex());
    claimed().erase(name_);
  }
  Claim(const Claim&) = delete;
  Claim& operator=(const Claim&) = delete;

 private:
  explicit Claim(std::string name) : name_(std::move(name)) {}
  // Never destroyed: registrations may be closed from static destructors.
  static std::mutex& mutex() {
    static auto* instance = new std::mutex;
    return *instance;
  }
  static std::set<std::string>& claimed() {
    static auto* names = new std::set<std::string>;
    return *names;
  }

  std::string name_;
};

VfioCard::VfioCard(std::string name, std::shared_ptr<Claim> claim, std::shared_ptr<VfioGroup> group,
                   std::shared_ptr<const UniqueFd> device)
    : name_(std::move(name)),
      claim_(std::move(claim)),
      group_(std::move(group)),
      device_(std::move(device)) {}

std::unique_ptr<HeldCard> VfioCard::hold(const Sysfs& sysfs, const KpciLocation& location,
                                         Outcome* outcome) {
  *outcome = Outcome::Failed;
  const std::string name = deviceName(location);
  const std::string driver = sysfs.driver(location);
  // Checked first because a card bound to another driver has no use for the steps below, and the
  // message can tell how to bind it.
  if (driver != kVfioDriver) {
    reportOnce(bindToVfioProblem(name, driver, sysfs.deviceFolder(location)));
    return nullptr;
  }
  const std::optional<unsigned> number = sysfs.iommuGroup(location);
  if (!number) {
    reportOnce(noIommuProblem(name));
    return nullptr;
  }
  // Taken before the group is opened: the group is shared within the process, so opening it would
  // succeed for a second registration of the same card.
  std::shared_ptr<Claim> claim = Claim::take(name);
  if (!claim) {
    *outcome = Outcome::HeldElsewhere;
    return nullptr;
  }
  // Success is told by the pointer. The call may leave Held in *outcome although the card is not
  // held yet, so it is put back to Failed before the remaining steps.
  std::shared_ptr<VfioGroup> group = VfioGroup::open(sysfs, *number, outcome);
  if (!group) return nullptr;
  *outcome = Outcome::Failed;
  // The kernel finds the device in the group by its PCI name and returns a new descriptor, or -1,
  // which leaves the UniqueFd invalid.
  auto device =
      std::make_shared<UniqueFd>(ioctl(group->fd(), VFIO_GROUP_GET_DEVICE_FD, name.c_str()));
  if (!device->valid()) {
    report("cannot open the card " + name + " through VFIO: " + std::strerror(errno));
    return nullptr;
  }
  vfio_device_info info{};
  info.argsz = sizeof info;
  // The configuration region has index 7, after the six base registers and the ROM, so the device
  // must report at least 8 regions for the lookup below to be valid.
  if (ioctl(device->get(), VFIO_DEVICE_GET_INFO, &info) != 0 ||
      (info.flags & VFIO_DEVICE_FLAGS_PCI) == 0 ||
      info.num_regions <= VFIO_PCI_CONFIG_REGION_INDEX) {
    report("VFIO does not offer " + name + " as a PCI device");
    return nullptr;
  }
  std::unique_ptr<VfioCard> card(
      new VfioCard(name, std::move(claim), std::move(group), std::move(device)));
  // From here the card object owns the claim, the group and the device, so a failed step releases
  // them all through its destructor.
  const std::optional<Region> config = card->region(VFIO_PCI_CONFIG_REGION_INDEX);
  if (!config) return nullptr;
  card->config_ = *config;
  if (!card->setBusMaster()) return nullptr;
  *outcome = Outcome::Held;
  return card;
}

std::optional<VfioCard::Region> VfioCard::region(uint32_t index) const {
  vfio_region_info info{};
  // VFIO structures carry their own size, by which the kernel knows how much of them it may fill.
  info.argsz = sizeof info;
  info.index = index;
  if (ioctl(device_->get(), VFIO_DEVICE_GET_REGION_INFO, &info) != 0) {
    report("cannot ask VFIO about region " + std::to_string(index) + " of " + name_ + ": " +
           std::strerror(errno));
    return std::nullopt;
  }
  return Region{info.offset, info.size, info.flags};
}

bool VfioCard::setBusMaster() {
  uint16_t command = 0;
  const auto at = static_cast<off_t>(config_.offset + kCommandOffset);
  if (pread(device_->get(), &command, sizeof command, at) != static_cast<ssize_t>(sizeof command)) {
    report("cannot read the command register of " + name_ + ": " + std::strerror(errno));
    return false;
  }
  // Only the one bit is added, and the others are written back as read: 0x0002 becomes 0x0006. If
  // it is already set, nothing is written.
  if ((command & kBusMaster) != 0) return true;
  command |= kBusMaster;
  if (pwrite(device_->get(), &command, sizeof command, at) !=
      static_cast<ssize_t>(sizeof command)) {
    report("cannot set Bus Master in the command register of " + name_ + ": " +
           std::strerror(errno));
    return false;
  }
  return true;
}

// Base register n is VFIO region n, counted from VFIO_PCI_BAR0_REGION_INDEX. The region must be at
// least as long as the register says, or the caller would be given addresses past its end. Regions
// without the mmap flag go to trapWindow.
std::optional<uintptr_t> VfioCard::mapMemory(const BaseRegister& bar) {
  const std::optional<Region> window = region(VFIO_PCI_BAR0_REGION_INDEX + bar.index);
  if (!window) return std::nullopt;
  if (window->size < bar.length) {
    report("VFIO shows window " + std::to_string(bar.index) + " of " + name_ + " shorter than " +
           std::to_string(bar.length) + " bytes");
    return std::nullopt;
  }
  if ((window->flags & VFIO_REGION_INFO_FLAG_MMAP) == 0) return trapWindow(*window, bar);
  // VFIO maps a register from its first byte, which it requires to start a page.
  return mapWindow(device_->get(), static_cast<off_t>(window->offset), 0, bar,
                   "window " + std::to_string(bar.index) + " of " + name_);
}

// traps_ owns the trapped window for the rest of the card's life. It is declared after device_ and
// so destroyed before the card lets go of the descriptor, which the window uses as a bare number.
std::optional<uintptr_t> VfioCard::trapWindow(const Region& window, const BaseRegister& bar) {
  auto trap = TrappedWindow::open(device_->get(), window.offset, bar.length,
                                  "window " + std::to_string(bar.index) + " of " + name_);
  if (!trap) return std::nullopt;
  // The address is read before the move, but it stays valid afterwards: moving the unique_ptr does
  // not move the window.
  addWindow(trap->address(), bar.length);
  traps_.push_back(std::move(trap));
  return traps_.back()->address();
}

bool VfioCard::openPorts(const BaseRegister& bar) {
  const std::optional<Region> window = region(VFIO_PCI_BAR0_REGION_INDEX + bar.index);
  if (!window) return false;
  constexpr uint32_t kReadWrite = VFIO_REGION_INFO_FLAG_READ | VFIO_REGION_INFO_FLAG_WRITE;
  // Ports are reached by reads and writes of the device file, so the region must allow both
  // directions and cover the whole register.
  if ((window->flags & kReadWrite) != kReadWrite || window->size < bar.length) {
    report("VFIO does not offer the ports of window " + std::to_string(bar.index) + " of " + name_);
    return false;
  }
  addPorts(device_->get(), static_cast<off_t>(window->offset), bar);
  return true;
}

uint32_t VfioCard::readConfig(uint32_t offset, void* buffer) {
  // All four bytes must lie inside the region: with 256 bytes of configuration, offset 252 is
  // accepted and 253 is refused.
  if (offset + 4u > config_.size) {
    reportOnce("VFIO shows " + std::to_string(config_.size) + " bytes of the configuration of " +
               name_);
    return KPCI_STATUS_FAILED;
  }
  uint32_t value = 0;
  if (pread(device_->get(), &value, sizeof value, static_cast<off_t>(config_.offset + offset)) !=
      static_cast<ssize_t>(sizeof value)) {
    reportOnce("cannot read the configuration of " + name_ +
               " through VFIO: " + std::strerror(errno));
    return KPCI_STATUS_FAILED;
  }
  // Copied bytewise, so the caller's buffer needs no alignment. On failure it is left untouched.
  std::memcpy(buffer, &value, sizeof value);
  return KPCI_STATUS_SUCCESS;
}

uint32_t VfioCard::writeConfig(uint32_t offset, const void* buffer) {
  if (offset + 4u > config_.size) {
    reportOnce("VFIO shows " + std::to_string(config_.size) + " bytes of the configuration of " +
               name_);
    return KPCI_STATUS_FAILED;
  }
  uint32_t value = 0;
  std::memcpy(&value, buffer, sizeof value);
  if (pwrite(device_->get(), &value, sizeof value, static_cast<off_t>(config_.offset + offset)) !=
      static_cast<ssize_t>(sizeof value)) {
    reportOnce("cannot write the configuration of " + name_ +
               " through VFIO: " + std::strerror(errno));
    return KPCI_STATUS_FAILED;
  }
  return KPCI_STATUS_SUCCESS;
}

std::shared_ptr<Interrupt> VfioCard::makeInterrupt() {
  // Shares the descriptor with the interrupt, which can therefore outlive this card.
  return std::make_shared<VfioInterrupt>(device_, name_);
}

std::unique_ptr<DmaBuffer> VfioCard::lockDma(uint32_t bytes) {
  const size_t size = wholePages(bytes);
  // An anonymous mapping starts on a page boundary and reads as zeros, which gives the aligned
  // start that mapDma requires.
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    report("cannot allocate a DMA buffer of " + std::to_string(bytes) +
           " bytes: " + std::strerror(errno));
    return nullptr;
  }
  const std::optional<uint64_t> busAddress = group_->mapDma(memory, size);
  if (!busAddress) {
    // No buffer object exists yet to own the pages, so they are freed here.
    munmap(memory, size);
    return nullptr;
  }
  return std::make_unique<VfioDmaBuffer>(group_, memory, size, *busAddress);
}

}  // namespace platform::linux_pci
