// The simulated machine: its cards, faults and trace, and which machine the drivers serve.
#include "sim/machine.h"

#include <algorithm>
#include <cstdio>

#include "card_lock.h"
#include "kpci_kernel.h"
#include "sim/card_kinds.h"
#include "sim/state_folder.h"

namespace sim {

Machine::Machine() : kernel_(std::make_unique<KpciKernel>(*this)) {}

Machine::~Machine() {
  kernel_.reset();  // unregisters what is still registered while the cards exist
}

std::shared_ptr<Machine> Machine::openStateFolder(const std::filesystem::path& folder) {
  auto machine = std::make_shared<Machine>();
  machine->stateFolder_ = folder;
  std::string error;
  if (!machine->loadStateFolder(&error)) {
    // Drops cards loaded before the failure. With usable_ false, addCard refuses new ones, so the
    // folder's files stay as they are.
    machine->cards_.clear();
    machine->usable_ = false;
    std::fprintf(stderr,
                 "bellmor-sim: state folder %s is unusable (%s); the simulated machine has no "
                 "cards until the folder is reset\n",
                 folder.c_str(), error.c_str());
  }
  return machine;
}

// Connects a card to this machine: it shares the machine's mutex, its interrupts reach the kernel,
// and with a state folder its changes are saved. The callbacks hold the machine's and the card's
// addresses, so neither may move while they can still be called.
void Machine::attach(Card& card) {
  card.setAccessLock(&mutex_);
  card.setInterruptSink([this, &card] { kernel_->interruptRaised(card); });
  if (stateFolder_) card.setPersistSink([this, &card] { saveCardState(card); });
}

// Takes ownership and returns the added card, or null when it is refused; a refused card is
// destroyed.
Card* Machine::addCard(std::unique_ptr<Card> card) {
  if (!card) return nullptr;
  // findCard locks this mutex again on the same thread, so the mutex has to be a recursive one.
  std::lock_guard lock(mutex_);
  if (findCard(card->location()) != nullptr) return nullptr;
  // A corrupt folder is never written, and a folder keeps only cards it can create again.
  if (stateFolder_ && (!usable_ || !isCardKind(card->kind()))) return nullptr;
  std::unique_ptr<CardLock> folderLock;
  // Held until the function returns, so the lock spans both file writes and any undoing of them.
  if (stateFolder_) {
    folderLock = lockFolderForChange();
    if (!folderLock) return nullptr;
  }
  Card* added = card.get();
  cards_.push_back(std::move(card));
  attach(*added);
  if (!stateFolder_) return added;
  // The card's state first, then the machine file that lists it: a card the folder cannot keep
  // is not added, and the folder stays as it was.
  if (!saveCardState(*added)) {
    // The mutex has been held since the push, so the last card is still the one just added.
    cards_.pop_back();
    return nullptr;
  }
  if (!saveMachineFile()) {
    std::error_code ec;
    // Takes back the state file written just above. The error code overload reports a failure
    // without throwing, and the caller gets null in either case.
    std::filesystem::remove(cardStatePath(added->location()), ec);
    cards_.pop_back();
    return nullptr;
  }
  return added;
}

// The list is a copy, but its pointers refer to cards the machine owns, so they last only as long
// as those cards.
std::vector<Card*> Machine::cards() const {
  std::lock_guard lock(mutex_);
  std::vector<Card*> result;
  for (const auto& card : cards_) result.push_back(card.get());
  return result;
}

Card* Machine::findCard(const PciLocation& location) const {
  std::lock_guard lock(mutex_);
  for (const auto& card : cards_) {
    if (card->location() == location) return card.get();
  }
  return nullptr;
}

// Returns a copy, so a later setFaults does not change what the caller holds.
Faults Machine::faults() const {
  std::lock_guard lock(mutex_);
  return faults_;
}

void Machine::setFaults(const Faults& faults) {
  std::lock_guard lock(mutex_);
  faults_ = faults;
}

void Machine::record(TraceEvent event) {
  std::lock_guard lock(mutex_);
  // A full trace drops its oldest event. The counts below are taken from the trace, so they cover
  // what it still holds since the last clearTrace, not necessarily the machine's whole life.
  if (trace_.size() == kTraceCapacity) trace_.pop_front();
  trace_.push_back(std::move(event));
}

std::vector<TraceEvent> Machine::trace() const {
  std::lock_guard lock(mutex_);
  return {trace_.begin(), trace_.end()};
}

void Machine::clearTrace() {
  std::lock_guard lock(mutex_);
  trace_.clear();
}

size_t Machine::requestCount(uint32_t code) const {
  std::lock_guard lock(mutex_);
  return std::count_if(trace_.begin(), trace_.end(), [code](const TraceEvent& e) {
    return e.kind == TraceEvent::Kind::Request && e.code == code;
  });
}

size_t Machine::requestCount() const {
  std::lock_guard lock(mutex_);
  return std::count_if(trace_.begin(), trace_.end(),
                       [](const TraceEvent& e) { return e.kind == TraceEvent::Kind::Request; });
}

// Refused opens are in the trace too, but only accepted ones count here.
size_t Machine::openCount(const std::string& device) const {
  std::lock_guard lock(mutex_);
  return std::count_if(trace_.begin(), trace_.end(), [&device](const TraceEvent& e) {
    return e.kind == TraceEvent::Kind::Open && e.accepted && e.device == device;
  });
}

size_t Machine::openCount() const {
  std::lock_guard lock(mutex_);
  return std::count_if(trace_.begin(), trace_.end(), [](const TraceEvent& e) {
    return e.kind == TraceEvent::Kind::Open && e.accepted;
  });
}

size_t Machine::closeCount() const {
  std::lock_guard lock(mutex_);
  return std::count_if(trace_.begin(), trace_.end(),
                       [](const TraceEvent& e) { return e.kind == TraceEvent::Kind::Close; });
}

namespace {

// Guards just the pointer below; a machine's own state has its own mutex.
std::mutex installedMutex;
std::shared_ptr<Machine> installed;

}  // namespace

// Null brings back the default machine. Whoever already got the earlier machine from
// currentMachine keeps it alive through their own shared pointer.
void installMachine(std::shared_ptr<Machine> machine) {
  std::lock_guard lock(installedMutex);
  installed = std::move(machine);
}

void installDefaultMachine() {
  installMachine(nullptr);
}

std::shared_ptr<Machine> currentMachine() {
  {
    std::lock_guard lock(installedMutex);
    if (installed) return installed;
  }
  // Reached after the inner block has released installedMutex, so that lock is not held while the
  // default machine is fetched.
  return defaultMachine();
}

}  // namespace sim
