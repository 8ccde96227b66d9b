// The card's interrupt: at each interrupt the driver runs two transfer commands in the kernel,
// reading bridge register 0xD4 and clearing register 0xC4.
//
// A wait and a disable may run at the same time on one session from two threads (lattix.h).
// Enable alone writes the session's interrupt record and command list; a wait and a disable only
// read them, and each hands the driver a copy of its own to report into, so the two threads never
// write the same memory and no lock is needed.
#include "driver_requests.h"
#include "lattix.h"
#include "session.h"

namespace lattix {
namespace {

constexpr uint32_t kInterruptStatusRegister = 0xD4;
constexpr uint32_t kInterruptControlRegister = 0xC4;
constexpr uint32_t kInterruptOptions = 3;

KpciTransfer registerCommand(const LATTIX_Window& registers, uint32_t offset, uint32_t memoryCode,
                             uint32_t portCode) {
  KpciTransfer command{};
  command.address = registers.accessAddress + offset;
  command.command = registers.memory ? memoryCode : portCode;
  command.bytes = 4;
  return command;
}

void prepareInterrupt(LATTIX_Session& session) {
  const LATTIX_Window& registers = session.windows[LATTIX_REGISTER_SPACE];
  session.interruptCommands[0] = registerCommand(registers, kInterruptStatusRegister,
                                                 KPCI_READ_MEM_DWORD, KPCI_READ_PORT_DWORD);
  session.interruptCommands[1] = registerCommand(registers, kInterruptControlRegister,
                                                 KPCI_WRITE_MEM_DWORD, KPCI_WRITE_PORT_DWORD);
  KpciInterrupt& interrupt = session.interrupt;
  const uint32_t handle = interrupt.handle;
  interrupt = KpciInterrupt{};
  interrupt.handle = handle;
  interrupt.options = kInterruptOptions;
  interrupt.commands = reinterpret_cast<uintptr_t>(session.interruptCommands);
  interrupt.command_count = 2;
}

// A request's own copy of the record that enable set up, pointing at `commands`, a copy of the
// session's command list.
KpciInterrupt recordForRequest(const LATTIX_Session& session, KpciTransfer (&commands)[2]) {
  commands[0] = session.interruptCommands[0];
  commands[1] = session.interruptCommands[1];
  KpciInterrupt record = session.interrupt;
  record.commands = reinterpret_cast<uintptr_t>(commands);
  return record;
}

}  // namespace
}  // namespace lattix

extern "C" {

int LATTIX_IntEnable(LATTIX_Session* session) {
  if (session == nullptr) return 1;
  lattix::prepareInterrupt(*session);
  lattix::kpciRequest(session->connection, KPCI_REQUEST_INT_ENABLE, session->interrupt);
  return 1;
}

// The wait blocks on a connection of its own so that the session's connection stays free for the
// disable that ends it.
uint32_t* LATTIX_IntWait(LATTIX_Session* session, uint32_t* words) {
  if (session == nullptr) return words;
  KpciTransfer commands[2];
  KpciInterrupt record = lattix::recordForRequest(*session, commands);
  PLATFORM_HANDLE connection = lattix::openKpciConnection();
  lattix::kpciRequest(connection, KPCI_REQUEST_INT_WAIT, record);
  lattix::closeDevice(connection);
  words[0] = record.interrupt_count;
  words[1] = record.lost_count;
  words[2] = record.stopped;
  words[3] = static_cast<uint32_t>(commands[0].data);
  return words;
}

int32_t LATTIX_IntDisable(LATTIX_Session* session) {
  if (session == nullptr) return static_cast<int32_t>(KPCI_STATUS_UNSET);
  LATTIX_WriteRegDWord(session, lattix::kInterruptControlRegister, 0);
  KpciTransfer commands[2];
  KpciInterrupt record = lattix::recordForRequest(*session, commands);
  return static_cast<int32_t>(
      lattix::kpciRequest(session->connection, KPCI_REQUEST_INT_DISABLE, record));
}

}  // extern "C"
