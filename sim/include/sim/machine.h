// The simulated machine: the cards on its PCI bus, the fault switches of its drivers, the trace
// of what reached them, and the kernel-side state (registrations, interrupts, DMA buffers) that
// the simulated kernel PCI driver keeps for it. The drivers serve one machine at a time: the one
// a test installed, else the default machine of the state folder (state_folder.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "sim/card.h"

namespace sim {

// The version that the kernel PCI driver reports unless a fault changes it.
inline constexpr uint32_t kDriverVersion = 1010;
// Which of its two names (platform/kpci.h) the older counting driver answers to.
enum class CountingDriverNames { Vxd, Plain, Both };

struct Faults {
  bool noDriver = false;                    // the kernel PCI driver refuses every open
  uint32_t driverVersion = kDriverVersion;  // what the version request answers
  bool refuseRegistration = false;          // every registration answers handle 0
  bool failConfigAccess = false;            // configuration requests fail (KPCI_STATUS_FAILED)
  bool countingDriverPresent = false;       // the older counting driver answers at all
  CountingDriverNames countingDriverNames = CountingDriverNames::Both;
  uint32_t countingDriverCount = 0;  // the card count the counting driver reports
};

// One thing that reached a driver of this machine.
struct TraceEvent {
  enum class Kind { Open, Close, Request };
  Kind kind = Kind::Open;
  std::string device;       // the device name as the connection was opened
  bool accepted = true;     // Open: the driver accepted the open arguments
  uint32_t code = 0;        // Request: the I/O control code
  uint32_t recordSize = 0;  // Request: the input record's size in bytes
};

class KpciKernel;  // the driver's kernel-side state, private to the library
class CardLock;    // a held lock file, private to the library

class Machine {
 public:
  // A machine in memory, without a state folder: registrations lock within this process.
  Machine();
  // The machine kept in a state folder (created with one Bellmor card when missing). A folder
  // that cannot be read or holds a corrupt machine gives one message on standard error and a
  // machine without cards that never writes the folder (usable() is then false).
  static std::shared_ptr<Machine> openStateFolder(const std::filesystem::path& folder);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Cards. A card that addCard or replaceCards took stays valid for the machine's life, so the
  // pointers that addCard, cards() and findCard() hand out never dangle; a card at a location
  // already taken is refused (null). In a state folder the card's state and the machine file are
  // written; a card whose files cannot be written is refused too (null, with a message on standard
  // error), and so is a card for a folder that another program changed since this machine read it,
  // so that its change is not written over.
  Card* addCard(std::unique_ptr<Card> card);
  std::vector<Card*> cards() const;
  Card* findCard(const PciLocation& location) const;
  // Replaces every card. The cards replaced leave the bus (scans, transfers and interrupts no
  // longer reach them) but are kept until the machine ends. Refused (false, with a message in
  // *error) while a card is registered, in a state folder by any process. Another program's change
  // of the folder is replaced too. In a state folder the folder is rewritten and a corrupt folder
  // becomes usable again.
  bool replaceCards(std::vector<std::unique_ptr<Card>> cards, std::string* error);

  Faults faults() const;
  void setFaults(const Faults& faults);

  // The trace keeps the latest kTraceCapacity events, so a long-running program on the default
  // machine does not grow without bound; the counts below are over the events kept.
  static constexpr size_t kTraceCapacity = 65536;
  std::vector<TraceEvent> trace() const;
  void clearTrace();
  size_t requestCount(uint32_t code) const;           // requests with this code
  size_t requestCount() const;                        // requests of every code
  size_t openCount(const std::string& device) const;  // accepted opens of this device name
  size_t openCount() const;                           // accepted opens of every device name
  size_t closeCount() const;

  const std::optional<std::filesystem::path>& stateFolder() const { return stateFolder_; }
  bool usable() const { return usable_; }

  // Used by the drivers of this library. The mutex guards the cards, the trace and the kernel
  // state, and every card's model: mapped accesses take it too (Card::lockAccess). It is
  // recursive because a request may reach a card that raises its interrupt.
  std::recursive_mutex& mutex() const { return mutex_; }
  KpciKernel& kernel() const { return *kernel_; }
  void record(TraceEvent event);
  // Writes one card's state file (state folder only); true when written or nothing to write. A
  // Volatile write is not flushed to the disk: for state that a power loss takes from a real
  // board too (control words, pot wipers); it is left out when the file already holds the card's
  // state as this machine last read or wrote it.
  bool saveCardState(const Card& card,
                     platform::Durability durability = platform::Durability::Durable);
  // Re-reads one card's state file (state folder only), as another process may have changed it.
  void reloadCardState(Card& card);
  // Writes the machine file listing the cards (state folder only).
  bool saveMachineFile();

 private:
  void attach(Card& card);
  // Takes a card off the bus for good, keeping its object (replaceCards).
  void retire(std::unique_ptr<Card> card);
  bool loadStateFolder(std::string* error);
  std::string machineFileText() const;
  // Holds the state folder's list of cards for one change by this program; null, with a message
  // on standard error, when the folder cannot be locked or another program changed the list since
  // this machine read it.
  std::unique_ptr<CardLock> lockFolderForChange();
  std::filesystem::path cardStatePath(const PciLocation& location) const;

  mutable std::recursive_mutex mutex_;
  std::vector<std::unique_ptr<Card>> cards_;
  std::vector<std::unique_ptr<Card>> retired_;  // replaced, kept for pointers handed out
  Faults faults_;
  std::deque<TraceEvent> trace_;
  std::optional<std::filesystem::path> stateFolder_;
  // Per card, the text its state file held when this machine last read or wrote it; no entry when
  // unknown. Another process writes the file only while it holds the card's lock, so during a
  // registration of this machine's the entry stays true.
  std::map<const Card*, std::string> filedStates_;
  bool usable_ = true;
  std::unique_ptr<KpciKernel> kernel_;
};

// The machine the drivers serve from now on (tests). Connections opened earlier keep theirs.
void installMachine(std::shared_ptr<Machine> machine);
// Returns the drivers to the default machine of the state folder.
void installDefaultMachine();
// The machine the drivers serve: the installed one, else the default machine (opened on first
// use).
std::shared_ptr<Machine> currentMachine();

}  // namespace sim
