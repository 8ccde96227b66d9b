// The simulated kernel PCI driver: discovery, card info, registration and configuration access.
#include "kpci_kernel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sim/machine.h"
#include "state_files.h"

namespace sim {

namespace {

constexpr char kDescription[] = "Bellmor simulated kernel PCI driver";

bool locationMatches(const KpciLocation& record, const PciLocation& location) {
  return record.bus == location.bus && record.slot == location.slot &&
         record.function == location.function;
}

// Null when no card sits at the location. The machine keeps ownership of the card.
Card* cardAt(const Machine& machine, const KpciLocation& location) {
  return machine.findCard({location.bus, location.slot, location.function});
}

// Bus outranks slot, and slot outranks function: 0/5/0 comes before 1/2/0.
bool locationBefore(const Card* a, const Card* b) {
  const auto& l = a->location();
  const auto& r = b->location();
  return std::tie(l.bus, l.slot, l.function) < std::tie(r.bus, r.slot, r.function);
}

// A registration's item must be one of the card's own resources.
bool itemBelongsToCard(const KpciItem& item, const Card& card) {
  // An empty item claims nothing, so it passes for any card.
  if (item.kind == KPCI_ITEM_NONE) return true;
  for (const Resource& resource : card.resources()) {
    if (static_cast<uint32_t>(resource.kind) == item.kind && resource.base == item.base)
      return true;
  }
  return false;
}

}  // namespace

// The memory comes from std::aligned_alloc in lockDma, so it must go back through std::free and
// not delete.
KpciKernel::DmaBuffer::~DmaBuffer() {
  std::free(memory);
}

KpciKernel::KpciKernel(Machine& machine) : machine_(machine) {}

// Going through unregister, rather than letting the map clear itself, tells each card that its
// session ended and saves its state. The cards must therefore still exist at this point.
KpciKernel::~KpciKernel() {
  while (!registrations_.empty()) unregister(registrations_.begin());
}

uint32_t KpciKernel::version(KpciVersion& record) {
  std::memset(&record, 0, sizeof record);
  record.version = machine_.faults().driverVersion;
  // sizeof counts the terminating zero, so the text arrives terminated.
  std::memcpy(record.description, kDescription, sizeof kDescription);
  return KPCI_STATUS_SUCCESS;
}

uint32_t KpciKernel::scan(KpciScan& record) {
  std::vector<Card*> found;
  for (Card* card : machine_.cards()) {
    if (card->vendorId() == record.vendor_id && card->deviceId() == record.device_id) {
      found.push_back(card);
    }
  }
  std::stable_sort(found.begin(), found.end(), locationBefore);
  // Cutting after the sort keeps the cards with the lowest locations, and the count reports what
  // is left after the cut.
  if (found.size() > KPCI_MAX_CARDS) found.resize(KPCI_MAX_CARDS);
  record.count = static_cast<uint32_t>(found.size());
  std::memset(record.cards, 0, sizeof record.cards);
  for (size_t i = 0; i < found.size(); ++i) {
    const PciLocation& l = found[i]->location();
    record.cards[i] = {found[i]->vendorId(), found[i]->deviceId(), {l.bus, l.slot, l.function}};
  }
  return KPCI_STATUS_SUCCESS;
}

uint32_t KpciKernel::cardInfo(KpciCardInfo& record) {
  // Cleared before the lookup, so a request for a missing card returns no stale resources.
  std::memset(&record.resources, 0, sizeof record.resources);
  Card* card = cardAt(machine_, record.location);
  if (card == nullptr) return KPCI_STATUS_NOT_FOUND;
  const auto& resources = card->resources();
  const size_t count = std::min<size_t>(resources.size(), KPCI_MAX_ITEMS);
  record.resources.count = static_cast<uint32_t>(count);
  for (size_t i = 0; i < count; ++i) {
    KpciItem& item = record.resources.items[i];
    item.kind = static_cast<uint32_t>(resources[i].kind);
    item.not_sharable = resources[i].notSharable ? 1 : 0;
    item.base = resources[i].base;
    item.length = resources[i].length;
    if (resources[i].kind == ResourceKind::Memory) {
      // This call creates the window on first use. A memory transfer finds its card only through
      // such a window, so card info has to come before memory transfers.
      item.kernel_address = kernelAddress(*card, i);
      item.user_address = reinterpret_cast<uintptr_t>(card->memory(i));
    }
  }
  return KPCI_STATUS_SUCCESS;
}

// Returns the card's lock, or null when it cannot be had. Without a state folder the lock is kept
// inside this process; with one it is a file lock in that folder, because other processes may use
// the same cards.
std::unique_ptr<CardLock> KpciKernel::lockCard(const Card& card) {
  if (!machine_.stateFolder()) return inProcessLocks_.acquire(card.location());
  std::string error;
  auto lock = acquireFileLock(cardLockPath(*machine_.stateFolder(), card.location()), &error);
  // The registration is refused either way; say why when it is not another holder.
  if (!error.empty()) std::fprintf(stderr, "bellmor-sim: %s\n", error.c_str());
  return lock;
}

uint32_t KpciKernel::registerCard(uint64_t connection, KpciRegistration& record) {
  // Handles start at 1, so 0 tells the caller that nothing was registered, on failure as well as
  // after a mere lock check.
  record.handle = 0;
  Card* card = cardAt(machine_, record.location);
  if (card == nullptr) return KPCI_STATUS_NOT_FOUND;
  if (record.resources.count > KPCI_MAX_ITEMS) return KPCI_STATUS_INVALID_RECORD;
  // All items are checked before anything changes, so a bad record leaves no half-made
  // registration behind.
  for (uint32_t i = 0; i < record.resources.count; ++i) {
    if (!itemBelongsToCard(record.resources.items[i], *card)) return KPCI_STATUS_INVALID_RECORD;
  }
  // Tested after the record checks: a malformed record still gets its own status while this fault
  // is set.
  if (machine_.faults().refuseRegistration) return KPCI_STATUS_REFUSED;
  auto lock = lockCard(*card);
  if (!lock) return KPCI_STATUS_REFUSED;
  if (record.lock_check_only != 0) return KPCI_STATUS_SUCCESS;  // the lock is released again

  auto registration = std::make_unique<Registration>();
  registration->connection = connection;
  registration->card = card;
  registration->lock = std::move(lock);
  for (uint32_t i = 0; i < record.resources.count; ++i) {
    KpciItem& item = record.resources.items[i];
    if (item.kind != KPCI_ITEM_INTERRUPT) continue;
    // Interrupts, registrations and DMA buffers draw from one counter. On a fresh kernel, a
    // registration with two interrupt items gives them handles 1 and 2 and takes 3 itself.
    const uint32_t handle = nextHandle_++;
    auto interrupt = std::make_shared<Interrupt>();
    interrupt->card = card;
    interrupts_[handle] = interrupt;
    registration->interruptHandles.push_back(handle);
    item.interrupt_handle = handle;
  }
  record.handle = nextHandle_++;
  registrations_[record.handle] = std::move(registration);
  // Another process may have changed the card's state since this one last held it.
  machine_.reloadCardState(*card);
  // Called after the reload, so the card starts its session from the current state.
  card->onRegistered();
  return KPCI_STATUS_SUCCESS;
}

// Ends one registration, for an explicit request, a closed connection or the kernel's destruction.
// The order matters: waits are ended first, then the card is told, its state is saved, and the
// lock goes last, so that the next holder of the lock cannot load the state before it is saved.
// The iterator is invalid afterwards.
void KpciKernel::unregister(std::map<uint32_t, std::unique_ptr<Registration>>::iterator it) {
  Registration& registration = *it->second;
  for (uint32_t handle : registration.interruptHandles) {
    auto interrupt = interrupts_.find(handle);
    if (interrupt != interrupts_.end()) {
      // A blocked wait holds its own shared pointer to the interrupt, so it can still read this
      // flag after the map entry is gone.
      interrupt->second->enabled = false;  // ends a pending wait
      interrupts_.erase(interrupt);
    }
  }
  // Waits are for the registration's own interrupts: one without any has no wait to end.
  if (!registration.interruptHandles.empty()) interruptEvent_.notify_all();
  registration.card->onUnregistered();
  // What a session leaves beyond the EEPROM (written durably when each write committed) is what
  // a real board loses with its power: not worth a flush at every close.
  machine_.saveCardState(*registration.card, platform::Durability::Volatile);
  registrations_.erase(it);  // releases the card's lock
}

uint32_t KpciKernel::unregisterCard(KpciRegistration& record) {
  auto it = registrations_.find(record.handle);
  // The location must match as well: a valid handle sent with another card's location is not
  // found.
  if (it == registrations_.end() ||
      !locationMatches(record.location, it->second->card->location())) {
    return KPCI_STATUS_NOT_FOUND;
  }
  unregister(it);
  return KPCI_STATUS_SUCCESS;
}

void KpciKernel::connectionClosed(uint64_t connection) {
  for (auto it = registrations_.begin(); it != registrations_.end();) {
    // unregister erases the current entry, so its successor is taken first; erasing from a map
    // leaves other iterators valid.
    auto next = std::next(it);
    if (it->second->connection == connection) unregister(it);
    it = next;
  }
  // Erasing an entry frees its memory, so the addresses lockDma gave this connection are no longer
  // valid.
  std::erase_if(dmaBuffers_,
                [connection](const auto& entry) { return entry.second->connection == connection; });
}

bool KpciKernel::isRegistered(const Card& card) const {
  return std::any_of(registrations_.begin(), registrations_.end(),
                     [&card](const auto& entry) { return entry.second->card == &card; });
}

uint32_t KpciKernel::configAccess(KpciConfigAccess& record) {
  Card* card = cardAt(machine_, record.location);
  if (card == nullptr) return KPCI_STATUS_NOT_FOUND;
  // Accepts single aligned dwords within 256 bytes of configuration space: 0xFC is the last
  // offset, and 0x3E fails because 0x3E % 4 is 2.
  if (record.bytes != 4 || record.offset % 4 != 0 || record.offset > 0xFC || record.buffer == 0) {
    return KPCI_STATUS_INVALID_RECORD;
  }
  if (machine_.faults().failConfigAccess) return KPCI_STATUS_FAILED;
  // The buffer is an address in the caller's memory. memcpy moves the value, so the address need
  // not be aligned.
  void* buffer = reinterpret_cast<void*>(static_cast<uintptr_t>(record.buffer));
  if (record.read != 0) {
    const uint32_t value = card->readConfig32(record.offset);
    std::memcpy(buffer, &value, 4);
  } else {
    uint32_t value = 0;
    std::memcpy(&value, buffer, 4);
    card->writeConfig32(record.offset, value);
  }
  return KPCI_STATUS_SUCCESS;
}

}  // namespace sim
