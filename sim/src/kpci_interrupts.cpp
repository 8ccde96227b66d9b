// Interrupts: enable stores the command list that runs at each interrupt of the card; a wait
// blocks until an interrupt that no earlier wait reported, or until the interrupt is disabled.
// An interrupt that arrives while no wait is blocked counts as lost; the next wait still returns
// at once with it.
#include <cstring>
#include <mutex>

#include "kpci_kernel.h"
#include "sim/machine.h"

namespace sim {

namespace {

KpciTransfer* commandsOf(const KpciInterrupt& record) {
  return reinterpret_cast<KpciTransfer*>(static_cast<uintptr_t>(record.commands));
}

}  // namespace

uint32_t KpciKernel::enableInterrupt(KpciInterrupt& record) {
  auto it = interrupts_.find(record.handle);
  if (it == interrupts_.end()) return KPCI_STATUS_NOT_FOUND;
  if (record.command_count != 0 && record.commands == 0) return KPCI_STATUS_INVALID_RECORD;
  Interrupt& interrupt = *it->second;
  const KpciTransfer* commands = commandsOf(record);
  interrupt.commands.assign(commands, commands + record.command_count);
  interrupt.enabled = true;
  interrupt.count = interrupt.lost = interrupt.reported = 0;
  record.interrupt_count = record.lost_count = record.stopped = 0;
  record.enabled = 1;
  return KPCI_STATUS_SUCCESS;
}

uint32_t KpciKernel::disableInterrupt(KpciInterrupt& record) {
  auto it = interrupts_.find(record.handle);
  if (it == interrupts_.end()) return KPCI_STATUS_NOT_FOUND;
  it->second->enabled = false;
  record.enabled = 0;
  record.stopped = 1;
  interruptEvent_.notify_all();
  return KPCI_STATUS_SUCCESS;
}

uint32_t KpciKernel::waitInterrupt(KpciInterrupt& record) {
  std::unique_lock lock(machine_.mutex());
  auto it = interrupts_.find(record.handle);
  if (it == interrupts_.end()) return KPCI_STATUS_NOT_FOUND;
  std::shared_ptr<Interrupt> interrupt = it->second;  // outlives an unregister during the wait
  ++interrupt->waiters;
  interruptEvent_.wait(
      lock, [&] { return !interrupt->enabled || interrupt->count != interrupt->reported; });
  --interrupt->waiters;
  interrupt->reported = interrupt->count;
  record.interrupt_count = interrupt->count;
  record.lost_count = interrupt->lost;
  record.stopped = interrupt->enabled ? 0 : 1;
  record.enabled = interrupt->enabled ? 1 : 0;
  // The commands' data as the last interrupt left it, into the caller's command list.
  if (record.commands != 0) {
    KpciTransfer* commands = commandsOf(record);
    const size_t count = std::min<size_t>(record.command_count, interrupt->commands.size());
    for (size_t i = 0; i < count; ++i) commands[i].data = interrupt->commands[i].data;
  }
  return KPCI_STATUS_SUCCESS;
}

void KpciKernel::interruptRaised(Card& card) {
  std::lock_guard lock(machine_.mutex());
  if (inInterrupt_) return;  // a command that raises the interrupt again does not recurse
  inInterrupt_ = true;
  bool woke = false;
  for (auto& [handle, interrupt] : interrupts_) {
    if (interrupt->card != &card || !interrupt->enabled) continue;
    for (KpciTransfer& command : interrupt->commands) runTransfer(command);
    ++interrupt->count;
    if (interrupt->waiters == 0) ++interrupt->lost;
    woke = true;
  }
  inInterrupt_ = false;
  if (woke) interruptEvent_.notify_all();
}

}  // namespace sim
