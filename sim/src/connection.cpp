/*
 * Creates and frees driver connections and records opens, requests and closes in the machine's
 * trace. The pointer from openConnection is owned by the caller until it is passed to
 * closeConnection.
 */
#include "connection.h"

#include <atomic>

namespace sim {

namespace {
// Starts at 1, so no open connection has the default id 0 until the counter wraps.
std::atomic<uint64_t> nextConnectionId{1};
}  // namespace

Connection* openConnection(std::shared_ptr<Machine> machine, const char* device, bool accepted) {
  TraceEvent event;
  event.kind = TraceEvent::Kind::Open;
  event.device = device;
  event.accepted = accepted;
  // Recorded before the acceptance check, so refused opens are traced too.
  machine->record(event);
  if (!accepted) return nullptr;
  return new Connection{std::move(machine), device, nextConnectionId++};
}

void closeConnection(Connection* connection) {
  const std::unique_ptr<Connection> closing(connection);  // freed also when the trace throws
  TraceEvent event;
  event.kind = TraceEvent::Kind::Close;
  event.device = connection->device;
  connection->machine->record(event);
}

void recordRequest(const Connection& connection, uint32_t code, uint32_t recordSize) {
  TraceEvent event;
  event.kind = TraceEvent::Kind::Request;
  event.device = connection.device;
  event.code = code;
  event.recordSize = recordSize;
  connection.machine->record(event);
}

}  // namespace sim
