// A driver connection: the machine it was opened on (kept for its life) and its device name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sim/machine.h"

namespace sim {

// How the drivers name themselves in messages on standard error.
inline constexpr char kDriverLibrary[] = "bellmor-sim";

struct Connection {
  std::shared_ptr<Machine> machine;
  std::string device;
  uint64_t id = 0;
};

// Records the open attempt in the machine's trace; a new connection when accepted, else null.
Connection* openConnection(std::shared_ptr<Machine> machine, const char* device, bool accepted);
// Records the close in the trace and frees the connection (also when recording throws).
void closeConnection(Connection* connection);
void recordRequest(const Connection& connection, uint32_t code, uint32_t recordSize);

}  // namespace sim
