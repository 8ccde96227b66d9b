/*
 * Defines the bridge library's functions over one shared in-memory record. Each call is logged
 * first, refused ones included, and then answered from the settings a test placed in that record.
 * Tests set the answers, run board code and read the log back, whole or filtered by name. The
 * record lasts for the whole process, so tests sharing one must reset it between them.
 */
#include "fake_bridge.h"

#include <cstdio>

#include "lattix.h"

// Carries only its index, which lets the log show which session a control word went to.
struct LATTIX_Session {
  uint32_t index;
};

namespace fake {

// Static objects handed out by address, so closing a session has nothing to free.
static LATTIX_Session sessions[4] = {{0}, {1}, {2}, {3}};

static void log(const char* name, std::vector<int64_t> args = {}) {
  bridge().calls.push_back({name, std::move(args)});
}

// Both acknowledged I2C calls share this counter, so refusedAck = 2 refuses the third of them,
// whichever kind it is. The default -1 matches no call, as the count starts at 0.
static int ackAnswer(int refused) {
  Bridge& b = bridge();
  return b.ackCalls++ == b.refusedAck ? refused : 0;
}

// Pads to two digits, so that 4 becomes "write 04".
static std::string hex(const char* label, int64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%s %02llX", label, static_cast<long long>(value));
  return text;
}

Bridge& bridge() {
  static Bridge b;
  return b;
}

// Both halves are replaced together, since board state kept from an earlier test would not match
// an empty bridge.
void reset() {
  bridge() = Bridge{};
  bellmor::boardState() = bellmor::BoardState{};
}

std::vector<Call> callsNamed(const std::string& name) {
  std::vector<Call> found;
  for (const Call& c : bridge().calls) {
    if (c.name == name) found.push_back(c);
  }
  return found;
}

std::vector<Call> wordWrites() {
  return callsNamed("LATTIX_WriteSpaceDWord");
}

std::vector<std::string> i2cTrace() {
  std::vector<std::string> trace;
  for (const Call& c : bridge().calls) {
    if (c.name == "I2C_Init") trace.push_back("init");
    if (c.name == "I2C_UnLock") trace.push_back("unlock");
    if (c.name == "I2C_Lock") trace.push_back("lock");
    // Only the address is shown; the read flag stays in the call log.
    if (c.name == "I2C_PollAckStart") trace.push_back(hex("start", c.args[0]));
    if (c.name == "I2C_Write8") trace.push_back(hex("write", c.args[0]));
    if (c.name == "I2C_Stop") trace.push_back("stop");
    if (c.name == "I2C_Delay") trace.push_back("delay");
  }
  return trace;
}

}  // namespace fake

using fake::ackAnswer;
using fake::bridge;
using fake::log;

uint32_t LATTIX_CountCards(uint32_t vendor_id, uint32_t device_id) {
  log("LATTIX_CountCards", {vendor_id, device_id});
  return bridge().cardCount;
}

int LATTIX_Open(LATTIX_Session** session, uint32_t vendor_id, uint32_t device_id,
                uint32_t card_index, int32_t options, int32_t* result) {
  log("LATTIX_Open", {vendor_id, device_id, card_index, options});
  // The result is written only on failure, and the session pointer is then left untouched.
  if (bridge().openFailure != 0) {
    *result = bridge().openFailure;
    return 0;
  }
  *session = &fake::sessions[card_index % 4];
  return 1;
}

int LATTIX_Close(LATTIX_Session* session) {
  log("LATTIX_Close", {session->index});
  return 1;
}

uint32_t LATTIX_ReadRegDWord(LATTIX_Session*, uint32_t offset) {
  log("LATTIX_ReadRegDWord", {offset});
  return offset == 0x1C ? bridge().register1C : 0;
}

int32_t LATTIX_WriteRegDWord(LATTIX_Session*, uint32_t offset, int value) {
  // Cast to unsigned before widening, so a value with the top bit set is logged as 0x80000000 and
  // not as a negative number.
  log("LATTIX_WriteRegDWord", {offset, static_cast<uint32_t>(value)});
  return 0;
}

int32_t LATTIX_WriteSpaceDWord(LATTIX_Session* session, uint32_t window, uint32_t offset,
                               int value) {
  log("LATTIX_WriteSpaceDWord", {session->index, window, offset, static_cast<uint32_t>(value)});
  return 0;
}

void LATTIX_PulseLocalReset(LATTIX_Session*, uint32_t milliseconds, int route) {
  log("LATTIX_PulseLocalReset", {milliseconds, route});
}

int LATTIX_EEPROMRead(LATTIX_Session*, uint8_t device, uint8_t address, uint8_t* value, int route) {
  log("LATTIX_EEPROMRead", {device, address, route});
  const int byte = bridge().eeprom[address];
  // A negative entry fails the read and leaves the caller's byte unchanged.
  if (byte < 0) return 0;
  *value = static_cast<uint8_t>(byte);
  return 1;
}

int LATTIX_EEPROMWrite(LATTIX_Session*, uint8_t device, uint8_t address, uint8_t value, int route) {
  log("LATTIX_EEPROMWrite", {device, address, value, route});
  // A failing write is logged but does not change the stored byte.
  if (bridge().eepromWriteFails) return 0;
  bridge().eeprom[address] = value;
  return 1;
}

void I2C_Init(LATTIX_Session*) {
  log("I2C_Init");
}
void I2C_UnLock(LATTIX_Session*) {
  log("I2C_UnLock");
}
void I2C_Lock(LATTIX_Session*) {
  log("I2C_Lock");
}
void I2C_Stop(LATTIX_Session*) {
  log("I2C_Stop");
}
void I2C_Delay(LATTIX_Session*) {
  log("I2C_Delay");
}

int I2C_PollAckStart(LATTIX_Session*, uint8_t address, int read) {
  log("I2C_PollAckStart", {address, read});
  // A refused start answers 2 and a refused byte 1, so a test can tell which value the board code
  // received.
  return ackAnswer(2);
}

int I2C_Write8(LATTIX_Session*, uint8_t byte) {
  log("I2C_Write8", {byte});
  return ackAnswer(1);
}
