/*
 * Answers the driver's requests by filling the caller's record in place and returning a status
 * word. Registering a card checks the record against the card's real resources, takes the hold,
 * opens the windows and hands out handles; transfers, DMA locks and interrupt requests then work
 * on what was registered. One mutex guards the registrations, interrupts, DMA buffers and the
 * handle counter they share. An interrupt wait gives that mutex up while it polls, so other
 * requests, a disable among them, can go on meanwhile.
 */
#include "kernel.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "config_file.h"
#include "messages.h"
#include "platform/kpci_commands.h"
#include "platform/mmio.h"

namespace platform::linux_pci {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kVersion = 1010;
constexpr uint32_t kConfigSpaceEnd = 0x1000;
constexpr uint32_t kMaxInterruptCommands = 64;
constexpr uint32_t kDmaPageBytes = 4096;
constexpr uint32_t kDriverAllocates = 1;

bool locationsEqual(const KpciLocation& a, const KpciLocation& b) {
  return a.bus == b.bus && a.slot == b.slot && a.function == b.function;
}

// The base must match exactly, but an item may ask for less than the whole register. The result
// points into `bars` and is good only as long as that vector; null means the card has no such
// register.
const BaseRegister* registerFor(const KpciItem& item, const std::vector<BaseRegister>& bars) {
  for (const BaseRegister& bar : bars) {
    if (bar.kind == item.kind && bar.base == item.base && item.length <= bar.length) return &bar;
  }
  return nullptr;
}

// A registration names only the card's own resources.
bool itemBelongsToCard(const KpciItem& item, const std::vector<BaseRegister>& bars,
                       uint32_t interruptLine) {
  switch (item.kind) {
    case KPCI_ITEM_NONE:
      return true;
    case KPCI_ITEM_INTERRUPT:
      return interruptLine != 0 && item.base == interruptLine;
    default:
      return registerFor(item, bars) != nullptr;
  }
}

KpciTransfer* commandsOf(const KpciInterrupt& record) {
  return reinterpret_cast<KpciTransfer*>(static_cast<uintptr_t>(record.commands));
}

}  // namespace

uint32_t Kernel::version(KpciVersion& record) {
  std::memset(&record, 0, sizeof record);
  record.version = kVersion;
  // Copying one byte less than the field holds leaves the last zero from the memset in place, so a
  // long description is cut but still terminated.
  std::strncpy(record.description, backEnd_.description, sizeof record.description - 1);
  return KPCI_STATUS_SUCCESS;
}

uint32_t Kernel::scan(const Sysfs& sysfs, KpciScan& record) {
  // Cleared before the search, so a failed scan leaves an empty list in the record and not what
  // the caller had there.
  record.count = 0;
  std::memset(record.cards, 0, sizeof record.cards);
  std::string problem;
  const auto devices = sysfs.scan(record.vendor_id, record.device_id, &problem);
  if (!devices) {
    reportOnce(problem);
    return KPCI_STATUS_FAILED;
  }
  // Cards beyond the record's room are left out without an error; the count tells how many were
  // filled in.
  const size_t count = std::min<size_t>(devices->size(), KPCI_MAX_CARDS);
  for (size_t i = 0; i < count; ++i) {
    const PciDevice& device = (*devices)[i];
    record.cards[i] = {device.vendorId, device.deviceId, device.location};
  }
  record.count = static_cast<uint32_t>(count);
  return KPCI_STATUS_SUCCESS;
}

uint32_t Kernel::cardInfo(const Sysfs& sysfs, KpciCardInfo& record) {
  std::memset(&record.resources, 0, sizeof record.resources);
  if (!sysfs.exists(record.location)) return KPCI_STATUS_NOT_FOUND;
  std::string problem;
  const auto bars = sysfs.baseRegisters(record.location, &problem);
  if (!bars) {
    reportOnce(problem);
    return KPCI_STATUS_FAILED;
  }
  KpciResources& resources = record.resources;
  // The interrupt, when there is one, takes the first item, and the base registers follow in the
  // order sysfs gave them.
  if (const uint32_t line = sysfs.interruptLine(record.location); line != 0) {
    resources.items[resources.count++] = KpciItem{KPCI_ITEM_INTERRUPT, 0, line, 0, 0, 0, 0};
  }
  for (const BaseRegister& bar : *bars) {
    // A window beyond 4 GiB does not fit the record's length field.
    if (bar.length > UINT32_MAX || resources.count == KPCI_MAX_ITEMS) continue;
    resources.items[resources.count++] =
        KpciItem{bar.kind, 1, bar.base, static_cast<uint32_t>(bar.length), 0, 0, 0};
  }
  return KPCI_STATUS_SUCCESS;
}

uint32_t Kernel::registerCard(const Sysfs& sysfs, uint64_t connection, KpciRegistration& record) {
  // A caller sees handle 0 after any failure, and also after a successful check-only request.
  record.handle = 0;
  if (!sysfs.exists(record.location)) return KPCI_STATUS_NOT_FOUND;
  // Must come before the loops below, which index the record's fixed item array up to this count.
  if (record.resources.count > KPCI_MAX_ITEMS) return KPCI_STATUS_INVALID_RECORD;
  std::string problem;
  const auto bars = sysfs.baseRegisters(record.location, &problem);
  if (!bars) {
    reportOnce(problem);
    return KPCI_STATUS_FAILED;
  }
  const uint32_t line = sysfs.interruptLine(record.location);
  for (uint32_t i = 0; i < record.resources.count; ++i) {
    if (!itemBelongsToCard(record.resources.items[i], *bars, line)) {
      return KPCI_STATUS_INVALID_RECORD;
    }
  }

  std::lock_guard lock(mutex_);
  HeldCard::Outcome outcome;
  // The card belongs to this local pointer until the registration takes it over, so an early
  // return below destroys it, which undoes the windows opened so far and releases the hold.
  std::unique_ptr<HeldCard> card = backEnd_.hold(sysfs, record.location, &outcome);
  if (!card) return KPCI_STATUS_REFUSED;
  if (record.lock_check_only != 0) return KPCI_STATUS_SUCCESS;  // the hold is released again
  for (uint32_t i = 0; i < record.resources.count; ++i) {
    KpciItem& item = record.resources.items[i];
    if (item.kind == KPCI_ITEM_MEMORY) {
      const auto address = card->mapMemory(*registerFor(item, *bars));
      if (!address) return KPCI_STATUS_REFUSED;
      // Both fields get the address in this process, which is also the address that runTransfer
      // later expects in a memory command.
      item.user_address = item.kernel_address = *address;
    } else if (item.kind == KPCI_ITEM_IO && !card->openPorts(*registerFor(item, *bars))) {
      return KPCI_STATUS_REFUSED;
    }
  }
  Registration registration;
  registration.connection = connection;
  registration.location = record.location;
  registration.card = std::move(card);
  // Runs only after every window has opened, so a refused registration leaves no entry behind in
  // interrupts_.
  for (uint32_t i = 0; i < record.resources.count; ++i) {
    KpciItem& item = record.resources.items[i];
    if (item.kind != KPCI_ITEM_INTERRUPT) continue;
    const uint32_t handle = nextHandle_++;
    interrupts_[handle] = registration.card->makeInterrupt();
    registration.interruptHandles.push_back(handle);
    item.interrupt_handle = handle;
  }
  record.handle = nextHandle_++;
  registrations_[record.handle] = std::move(registration);
  return KPCI_STATUS_SUCCESS;
}

// The caller holds mutex_. The iterator is invalid afterwards, so a loop over the registrations
// must step past it first.
void Kernel::unregister(Registrations::iterator it) {
  for (uint32_t handle : it->second.interruptHandles) {
    auto interrupt = interrupts_.find(handle);
    if (interrupt == interrupts_.end()) continue;
    interrupt->second->release();  // ends a pending wait, which keeps its own reference
    interrupts_.erase(interrupt);
  }
  registrations_.erase(it);  // unmaps the windows and releases the hold
}

uint32_t Kernel::unregisterCard(KpciRegistration& record) {
  std::lock_guard lock(mutex_);
  auto it = registrations_.find(record.handle);
  // The location has to agree with the handle, so a stale or mistyped handle does not let go of a
  // different card.
  if (it == registrations_.end() || !locationsEqual(it->second.location, record.location)) {
    return KPCI_STATUS_NOT_FOUND;
  }
  unregister(it);
  return KPCI_STATUS_SUCCESS;
}

void Kernel::connectionClosed(uint64_t connection) {
  std::lock_guard lock(mutex_);
  for (auto it = registrations_.begin(); it != registrations_.end();) {
    // Taken before unregister can erase the current entry.
    auto next = std::next(it);
    if (it->second.connection == connection) unregister(it);
    it = next;
  }
  // After the cards: a card let go of stops reaching its buffers before they go.
  std::erase_if(dmaBuffers_,
                [connection](const auto& entry) { return entry.second.connection == connection; });
}

// The caller holds mutex_ and keeps it while using the card, since an unregister on another thread
// would destroy it.
HeldCard* Kernel::heldAt(const KpciLocation& location) const {
  for (const auto& [handle, registration] : registrations_) {
    if (locationsEqual(registration.location, location)) return registration.card.get();
  }
  return nullptr;
}

// With several cards on one connection, the first in the map's order is the one returned, and so
// the one a DMA buffer is locked for.
HeldCard* Kernel::heldBy(uint64_t connection) const {
  for (const auto& [handle, registration] : registrations_) {
    if (registration.connection == connection) return registration.card.get();
  }
  return nullptr;
}

uint32_t Kernel::configAccess(const Sysfs& sysfs, KpciConfigAccess& record) {
  if (!sysfs.exists(record.location)) return KPCI_STATUS_NOT_FOUND;
  // Only whole aligned words are served: 0xFFC is the last offset accepted, while 0xFFE and 0x1000
  // are refused.
  if (record.bytes != 4 || record.offset % 4 != 0 || record.offset >= kConfigSpaceEnd ||
      record.buffer == 0) {
    return KPCI_STATUS_INVALID_RECORD;
  }
  void* buffer = reinterpret_cast<void*>(static_cast<uintptr_t>(record.buffer));
  {
    // A card that this process holds is reached the way its back end holds it.
    std::lock_guard lock(mutex_);
    // The access happens under the lock, so the card cannot be unregistered halfway through it.
    // Only when no registration holds the card does control go on to the config file.
    if (HeldCard* card = heldAt(record.location); card != nullptr) {
      return record.read != 0 ? card->readConfig(record.offset, buffer)
                              : card->writeConfig(record.offset, buffer);
    }
  }
  const fs::path file = sysfs.deviceFolder(record.location) / "config";
  return record.read != 0 ? readConfigFile(file, record.offset, buffer)
                          : writeConfigFile(file, record.offset, buffer);
}

// The whole range has to lie in a single window of a single card; one that runs from one window
// into the next is not reached.
bool Kernel::reaches(bool memory, uint64_t address, uint64_t bytes) const {
  return std::any_of(registrations_.begin(), registrations_.end(), [&](const auto& entry) {
    const HeldCard& card = *entry.second.card;
    return memory ? card.mapsMemory(address, bytes) : card.hasPorts(address, bytes);
  });
}

bool Kernel::accessPorts(uint64_t port, unsigned width, bool write, uint32_t* value) {
  for (const auto& [handle, registration] : registrations_) {
    if (registration.card->hasPorts(port, width)) {
      return registration.card->accessPorts(port, width, write, value);
    }
  }
  return false;
}

// Runs one command, for a direct request or for an interrupt's list; the caller holds mutex_. The
// shape derived from the command code decides between memory and ports, read and write, single
// value and block. A single value travels in t.data itself, while for a block t.data is the
// address of the caller's buffer.
uint32_t Kernel::runTransfer(KpciTransfer& t) {
  KpciCommandShape shape{};
  if (!kpci_command_shape(t.command, &shape)) return KPCI_STATUS_FAILED;
  const uint32_t count = shape.block != 0 ? t.bytes / 4 : 1;
  if (shape.block != 0 && (t.bytes == 0 || t.bytes % 4 != 0 || t.data == 0)) {
    return KPCI_STATUS_INVALID_RECORD;
  }
  const bool step = shape.block != 0 && t.auto_increment != 0;
  // The range to check is what the loop will touch. A 16-byte block makes 4 accesses: with
  // auto-increment they go to offsets 0, 4, 8 and 12 and the span is 16; without it all four hit
  // the same address, as for a FIFO, and one width is enough.
  const uint64_t span = step ? t.bytes : shape.width;
  if (!reaches(shape.memory != 0, t.address, span)) return KPCI_STATUS_NOT_FOUND;
  auto* buffer = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(t.data));
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t at = t.address + (step ? 4ull * i : 0);
    uint32_t value = 0;
    if (shape.write != 0) {
      if (shape.block != 0) {
        // Copied bytewise because the caller's buffer need not be aligned to 4.
        std::memcpy(&value, buffer + 4 * i, 4);
      } else {
        value = static_cast<uint32_t>(t.data) & kpci_width_mask(shape.width);
      }
    }
    if (shape.memory != 0) {
      if (shape.write != 0) {
        platform_mmio_write32(static_cast<uintptr_t>(at), value);
      } else {
        value = platform_mmio_read32(static_cast<uintptr_t>(at));
      }
    } else if (!accessPorts(at, shape.width, shape.write != 0, &value)) {
      // Ends a block at the first failing port access; words moved before it stay moved.
      return KPCI_STATUS_FAILED;
    }
    if (shape.write == 0) {
      if (shape.block != 0) {
        std::memcpy(buffer + 4 * i, &value, 4);
      } else {
        // Replaces the command's data with the value read. For interrupt commands this is the
        // stored copy, from which finishWait passes it to the caller.
        t.data = value & kpci_width_mask(shape.width);
      }
    }
  }
  return KPCI_STATUS_SUCCESS;
}

uint32_t Kernel::transfer(KpciTransfer& record) {
  std::lock_guard lock(mutex_);
  return runTransfer(record);
}

uint32_t Kernel::lockDma(uint64_t connection, KpciDma& record) {
  record.handle = 0;
  // Rounds up in 64 bits, so a size near 4 GiB cannot wrap to a small page count. 10000 bytes make
  // 3 pages.
  const uint64_t pages = (uint64_t{record.bytes} + kDmaPageBytes - 1) / kDmaPageBytes;
  if (record.options != kDriverAllocates || record.user_address != 0 || record.bytes == 0) {
    return KPCI_STATUS_INVALID_RECORD;  // only buffers that the driver allocates
  }
  if (pages > KPCI_MAX_DMA_PAGES) {
    reportOnce("a DMA buffer holds at most " + std::to_string(KPCI_MAX_DMA_PAGES) + " pages (" +
               std::to_string(KPCI_MAX_DMA_PAGES * kDmaPageBytes) + " bytes), the record's page list");
    return KPCI_STATUS_FAILED;
  }
  std::lock_guard lock(mutex_);
  HeldCard* card = heldBy(connection);
  // The buffer has to be made reachable for a particular card, so a connection without a
  // registration has nothing to lock it for.
  if (card == nullptr) {
    reportOnce("a DMA buffer is locked for the card registered on the same connection: register "
               "the card first");
    return KPCI_STATUS_FAILED;
  }
  std::unique_ptr<DmaBuffer> buffer = card->lockDma(record.bytes);
  if (!buffer) return KPCI_STATUS_FAILED;
  // One buffer is contiguous on the card's side too: its pages follow one another there.
  record.user_address = buffer->address();
  record.page_count = static_cast<uint32_t>(pages);
  std::memset(record.pages, 0, sizeof record.pages);
  // For 10000 bytes the entries start at bus offsets 0, 4096 and 8192 with lengths 4096, 4096 and
  // 1808; only the last can be short.
  for (uint32_t i = 0; i < pages; ++i) {
    record.pages[i].physical = buffer->busAddress() + uint64_t{kDmaPageBytes} * i;
    record.pages[i].length = std::min(kDmaPageBytes, record.bytes - i * kDmaPageBytes);
  }
  record.handle = nextHandle_++;
  // The map now owns the buffer. It lives until it is unlocked or the connection closes, for which
  // the connection's id is kept beside it.
  dmaBuffers_[record.handle] = LockedBuffer{connection, std::move(buffer)};
  return KPCI_STATUS_SUCCESS;
}

uint32_t Kernel::unlockDma(KpciDma& record) {
  std::lock_guard lock(mutex_);
  auto it = dmaBuffers_.find(record.handle);
  // The address must agree with the handle before the buffer is freed.
  if (it == dmaBuffers_.end() || it->second.buffer->address() != record.user_address) {
    return KPCI_STATUS_NOT_FOUND;
  }
  dmaBuffers_.erase(it);
  return KPCI_STATUS_SUCCESS;
}

uint32_t Kernel::enableInterrupt(KpciInterrupt& record) {
  std::lock_guard lock(mutex_);
  auto it = interrupts_.find(record.handle);
  if (it == interrupts_.end()) return KPCI_STATUS_NOT_FOUND;
  // An empty command list may have a null pointer; a list with entries may not.
  if ((record.command_count != 0 && record.commands == 0) ||
      record.command_count > kMaxInterruptCommands) {
    return KPCI_STATUS_INVALID_RECORD;
  }
  record.interrupt_count = record.lost_count = 0;
  // The commands are copied, so the caller's list need not stay alive while the interrupt is
  // enabled.
  if (!it->second->enable(commandsOf(record), record.command_count)) {
    record.enabled = 0;
    return KPCI_STATUS_FAILED;
  }
  record.stopped = 0;
  record.enabled = 1;
  return KPCI_STATUS_SUCCESS;
}

uint32_t Kernel::disableInterrupt(KpciInterrupt& record) {
  std::lock_guard lock(mutex_);
  auto it = interrupts_.find(record.handle);
  if (it == interrupts_.end()) return KPCI_STATUS_NOT_FOUND;
  // Read first, because disable clears it.
  const bool wasEnabled = it->second->enabled();
  it->second->disable();
  record.enabled = 0;
  record.stopped = 1;
  // Disabling again still succeeds once the interrupt has been armed; it fails only for one that
  // was never armed, whose signal is -1.
  return wasEnabled || it->second->signal() >= 0 ? KPCI_STATUS_SUCCESS : KPCI_STATUS_FAILED;
}

// Completes a wait's record; the caller holds mutex_. A null `arrived` means that the wait ended
// without an interrupt, so no command runs and only the current counts and state are reported.
uint32_t Kernel::finishWait(Interrupt& interrupt, KpciInterrupt& record, const uint32_t* arrived,
                            bool blocked) {
  if (arrived != nullptr && interrupt.enabled()) {
    interrupt.counted(*arrived, blocked);
    // Must come before the re-arm, since these commands are what quiets the card. Their statuses
    // are not looked at, so one that fails does not keep the rest or the re-arm from happening.
    for (KpciTransfer& command : interrupt.commands()) runTransfer(command);
    interrupt.rearm();
  }
  record.interrupt_count = interrupt.count();
  record.lost_count = interrupt.lost();
  record.stopped = interrupt.enabled() ? 0 : 1;
  record.enabled = interrupt.enabled() ? 1 : 0;
  // The commands' data as the interrupt left it, into the caller's command list.
  if (record.commands != 0) {
    KpciTransfer* commands = commandsOf(record);
    // The caller's list may differ in length from the one given at enable, so only entries present
    // in both are written.
    const size_t count = std::min<size_t>(record.command_count, interrupt.commands().size());
    for (size_t i = 0; i < count; ++i) commands[i].data = interrupt.commands()[i].data;
  }
  return KPCI_STATUS_SUCCESS;
}

// Takes what it needs under the lock, polls without it, and locks again to take the interrupt. The
// shared pointers keep the interrupt and its stop descriptor alive even if the card is
// unregistered meanwhile. There is no time limit: once blocked, it ends by an interrupt, a disable
// or a failure.
uint32_t Kernel::waitInterrupt(KpciInterrupt& record) {
  std::shared_ptr<Interrupt> interrupt;
  std::shared_ptr<UniqueFd> stop;
  int node = -1;
  {
    std::lock_guard lock(mutex_);
    auto it = interrupts_.find(record.handle);
    if (it == interrupts_.end()) return KPCI_STATUS_NOT_FOUND;
    interrupt = it->second;
    if (!interrupt->enabled()) {
      // Waiting on a disabled interrupt returns at once with its last counts, and succeeds only if
      // it was ever armed.
      finishWait(*interrupt, record, nullptr, false);
      return interrupt->signal() >= 0 ? KPCI_STATUS_SUCCESS : KPCI_STATUS_FAILED;
    }
    stop = interrupt->stopSignal();
    node = interrupt->signal();
  }
  // A first look without blocking: what is already counted came while no wait was blocked.
  bool blocked = false;
  for (;;) {
    pollfd fds[2] = {{node, POLLIN, 0}, {stop->get(), POLLIN, 0}};
    // The first pass has timeout 0. If nothing is ready, `blocked` becomes true and the next poll
    // sleeps until a descriptor wakes it.
    const int ready = poll(fds, 2, blocked ? -1 : 0);
    // A signal handler that interrupts the poll does not end the wait.
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      report(std::string("the interrupt wait failed: ") + std::strerror(errno));
      return KPCI_STATUS_FAILED;
    }
    if (ready == 0) {
      blocked = true;
      continue;
    }
    std::lock_guard lock(mutex_);
    // Looked at before the interrupt itself, so when both are ready the disable wins and the
    // commands do not run. The enabled flag is checked as well because it may have changed between
    // the poll and the lock.
    if ((fds[1].revents & POLLIN) != 0 || !interrupt->enabled()) {
      return finishWait(*interrupt, record, nullptr, blocked);
    }
    if ((fds[0].revents & POLLIN) == 0) {  // the device failed or went away
      report("the card's interrupt cannot be waited on any more");
      return KPCI_STATUS_FAILED;
    }
    uint32_t arrived = 0;
    // Several waits can wake for the same signal; the lock lets them take in turn, and one that
    // finds nothing left goes back to sleep.
    switch (interrupt->take(&arrived)) {
      case Interrupt::Taken::Arrived:
        return finishWait(*interrupt, record, &arrived, blocked);
      case Interrupt::Taken::None:
        blocked = true;  // another wait took these interrupts
        continue;
      case Interrupt::Taken::Failed:
        return KPCI_STATUS_FAILED;
    }
  }
}

}  // namespace platform::linux_pci
