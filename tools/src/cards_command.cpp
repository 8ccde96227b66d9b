// cards list|add|reset: the cards of the simulated machine in its state folder; with another
// driver back end, list shows the cards that back end finds.
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <iostream>

#include "board_backend.h"
#include "machine_places.h"
#include "output.h"
#include "simulated_machine.h"
#include "subcommands.h"

namespace bellmor::tool {
namespace {

// The PCI limits: 32 device slots on a bus and eight functions in a slot. They bound the options
// of cards add and the search for a free slot.
constexpr uint32_t kSlotsPerBus = 32;
constexpr uint32_t kFunctionsPerSlot = 8;

// Which driver back end answers the libraries' requests (BELLMOR_PCI_BACKEND chooses).
std::string backEndLine(const std::string& backend) {
  if (backend == "linux") {
    return "Driver back end: linux (the kernel's PCI devices; the simulated machine is not used)";
  }
  if (backend == "sim") return "Driver back end: sim (the simulated machine below)";
  return "Driver back end: none (no driver answers)";
}

// The calibration bytes of a Bellmor board; empty for other cards.
std::vector<uint8_t> calibrationBytesOf(const sim::frontend::MachineView& machine,
                                        const sim::frontend::CardView& card) {
  // Boards are numbered from 1 and other cards carry 0. Board 1 is boards[0], so without this
  // return a card with number 0 would index far outside the list.
  if (card.boardNumber == 0) return {};
  const auto& bytes = machine.boards[static_cast<size_t>(card.boardNumber - 1)].calibration;
  return {bytes.begin(), bytes.end()};
}

// With a driver back end other than the simulator: the cards it finds, numbered as boards in its
// scan order; the simulated machine is not touched.
int listBackEndCards(const std::string& backend, bool json) {
  // Printed before the scan, so a person sees which back end was asked even if it then fails. JSON
  // mode leaves it out to keep the output one document.
  if (!json) std::cout << backEndLine(backend) << "\n";
  // An empty result means that the back end could not list cards at all, which is a failure; a
  // scan with a count of 0 is a valid answer.
  const std::optional<KpciScan> scan = machine::scanBoards();
  if (!scan) return fail(kFailure, "the driver back end " + backend + " cannot list the cards");
  QJsonArray list;
  TextTable table({"Board", "Vendor", "Device", "PCI location"}, {true, false, false, false});
  // The count, not the size of the array, says how many entries are valid. The board number is the
  // position plus one, so the first card found is board 1.
  for (uint32_t i = 0; i < scan->count; ++i) {
    const KpciScanEntry& card = scan->cards[i];
    // Converted to the simulator's location type so that both lists print locations through the
    // same function.
    const sim::PciLocation at{card.location.bus, card.location.slot, card.location.function};
    table.addRow({std::to_string(i + 1), hexText(card.vendor_id, 4), hexText(card.device_id, 4),
                  pciLocationText(at)});
    // The casts are needed because a JSON value has no constructor for unsigned 32-bit numbers,
    // and the conversion would be ambiguous.
    list.append(QJsonObject{{"board", static_cast<qint64>(i + 1)},
                            {"vendorId", static_cast<qint64>(card.vendor_id)},
                            {"deviceId", static_cast<qint64>(card.device_id)},
                            {"bus", static_cast<qint64>(at.bus)},
                            {"slot", static_cast<qint64>(at.slot)},
                            {"function", static_cast<qint64>(at.function)}});
  }
  if (json) {
    printJson({{"backend", QString::fromStdString(backend)}, {"cards", list}});
  } else if (scan->count == 0) {
    std::cout << "No cards.\n";
  } else {
    table.print(std::cout);
  }
  return kSuccess;
}

}  // namespace

int runCardsList(Arguments& arguments) {
  const bool json = arguments.takeFlag("--json");
  if (const int status = checkRest(commandNamed("cards"), arguments, 1, 1)) return status;
  const std::string backend = config::boardBackend();
  // Any back end but the simulator is handled apart and returns here, so the code below can rely
  // on the simulated machine being the one in use.
  if (backend != sim::frontend::kBackendName) return listBackEndCards(backend, json);
  const sim::frontend::FrontEnd* simulator = simulatorOrReport();
  if (simulator == nullptr) return kFailure;
  const sim::frontend::MachineView machine = simulator->readMachine();
  // Has to come before the cards are read: an unusable machine is reported with its own problem
  // text and not as a machine without cards.
  if (!machine.usable) return fail(kFailure, machine.problem);
  QJsonArray list;
  TextTable table({"Board", "Kind", "Vendor", "Device", "PCI location", "Calibration bytes 0..15"},
                  {true, false, false, false, false, false});
  for (const sim::frontend::CardView& entry : machine.cards) {
    const bool isBoard = entry.boardNumber != 0;
    const int boardNumber = entry.boardNumber;
    // Empty for a card that is not a board, which becomes "-" in the table and null in JSON.
    const std::vector<uint8_t> calibration = calibrationBytesOf(machine, entry);
    std::string bytes;
    QJsonArray bytesJson;
    for (uint8_t b : calibration) {
      // std::to_string takes the byte as a number, so 65 is shown as "65" and not as a letter.
      bytes += (bytes.empty() ? "" : " ") + std::to_string(b);
      bytesJson.append(b);
    }
    table.addRow({isBoard ? std::to_string(boardNumber) : "-", entry.kind,
                  hexText(entry.vendorId, 4), hexText(entry.deviceId, 4),
                  pciLocationText(entry.location), bytes.empty() ? "-" : bytes});
    list.append(
        QJsonObject{{"board", isBoard ? QJsonValue(boardNumber) : QJsonValue(QJsonValue::Null)},
                    {"kind", QString::fromStdString(entry.kind)},
                    {"vendorId", static_cast<qint64>(entry.vendorId)},
                    {"deviceId", static_cast<qint64>(entry.deviceId)},
                    {"bus", static_cast<qint64>(entry.location.bus)},
                    {"slot", static_cast<qint64>(entry.location.slot)},
                    {"function", static_cast<qint64>(entry.location.function)},
                    {"calibration",
                     calibration.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(bytesJson)}});
  }
  // Nothing was printed up to this point, so the JSON document is the whole output. The back end
  // and state folder lines below belong to text mode.
  if (json) {
    printJson({{"backend", QString::fromStdString(backend)},
               {"stateFolder", QString::fromStdString(machine.stateFolder.string())},
               {"cards", list}});
    return kSuccess;
  }
  std::cout << backEndLine(backend) << "\n";
  std::cout << "Simulated machine in " << machine.stateFolder.string() << "\n";
  if (machine.cards.empty())
    std::cout << "No cards.\n";
  else
    table.print(std::cout);
  return kSuccess;
}

namespace {

// Compares whole locations and not just slots, so freeSlot asks about a slot together with the
// function already set in its location.
bool taken(const std::vector<sim::CardEntry>& entries, const sim::PciLocation& at) {
  for (const sim::CardEntry& entry : entries)
    if (entry.location == at) return true;
  return false;
}

// Picks a free slot on at.bus, preferring those after every card already there so that the new
// card is numbered after them; false when the bus is full.
bool freeSlot(const std::vector<sim::CardEntry>& entries, sim::PciLocation& at) {
  // One past the highest slot in use on this bus, or 0 on an empty bus. Slots 3 and 5 in use give
  // 6, so the gap at 4 is not filled first.
  uint32_t first = 0;
  for (const sim::CardEntry& entry : entries)
    if (entry.location.bus == at.bus) first = std::max(first, entry.location.slot + 1);
  // Tries each slot once, starting at first and wrapping round. With slot 31 in use, first is 32,
  // which wraps to 0, so gaps lower down are found before the bus counts as full.
  for (uint32_t n = 0; n < kSlotsPerBus; ++n) {
    at.slot = (first + n) % kSlotsPerBus;
    // The free slot is left in at. After a failed search at.slot holds the last one tried, and the
    // caller uses only the bus.
    if (!taken(entries, at)) return true;
  }
  return false;
}

// Reads an optional location field; false after reporting a bad value.
bool locationField(Arguments& arguments, const char* option, uint32_t limit,
                   std::optional<uint32_t>& field) {
  const auto text = arguments.takeOption(option);
  // A missing option is no error and leaves the field empty, which lets the caller tell "no slot
  // given" from slot 0.
  if (!text) return true;
  const auto value = parseInteger(*text);
  // The limit itself is excluded: 32 allows 0..31. It is cast to a signed type so that the
  // comparison stays a signed one.
  if (!value || *value < 0 || *value >= static_cast<long>(limit)) {
    usageError(commandNamed("cards"),
               std::string(option) + " wants a number 0.." + std::to_string(limit - 1));
    return false;
  }
  field = static_cast<uint32_t>(*value);
  return true;
}

}  // namespace

int runCardsAdd(Arguments& arguments) {
  const Command& command = commandNamed("cards");
  const std::string kind = arguments.takeOption("--kind").value_or("bellmor");
  std::optional<uint32_t> bus, slot, function;
  // The first bad value ends the chain, so one message is printed at most. The calls also take
  // their options out of the arguments, which has to happen before checkRest counts what is left.
  if (!locationField(arguments, "--bus", 256, bus) ||
      !locationField(arguments, "--slot", kSlotsPerBus, slot) ||
      !locationField(arguments, "--function", kFunctionsPerSlot, function))
    return kUsage;
  if (const int status = checkRest(command, arguments, 1, 1)) return status;
  const sim::frontend::FrontEnd* simulator = simulatorOrReport();
  if (simulator == nullptr) return kFailure;
  // The kind is checked here, before a location is chosen, so that the usage error can list the
  // kinds that the simulator knows.
  const std::vector<std::string> known = simulator->cardKinds();
  if (std::find(known.begin(), known.end(), kind) == known.end()) {
    std::string kinds;
    for (const std::string& each : known) kinds += (kinds.empty() ? "" : ", ") + each;
    return usageError(command, "unknown card kind '" + kind + "' (known: " + kinds + ")");
  }
  const std::vector<sim::CardEntry> entries = simulator->listCards();
  // Parts that were not given start as 0. The function has to be set before the search, which
  // looks for a slot that is free for that function.
  sim::PciLocation at{bus.value_or(0), slot.value_or(0), function.value_or(0)};
  // Only a missing slot is searched for. A given one goes to addCard as it stands, and a refusal
  // there comes back as the error text.
  if (!slot && !freeSlot(entries, at))
    return fail(kFailure, "bus " + std::to_string(at.bus) + " has no free slot");
  std::string error;
  if (!simulator->addCard(kind, at, &error)) return fail(kFailure, error);
  std::cout << "Added a " << kind << " card at PCI " << pciLocationText(at) << ".\n";
  return kSuccess;
}

int runCardsReset(Arguments& arguments) {
  if (const int status = checkRest(commandNamed("cards"), arguments, 1, 1)) return status;
  const sim::frontend::FrontEnd* simulator = simulatorOrReport();
  if (simulator == nullptr) return kFailure;
  std::string error;
  if (!simulator->resetMachine(&error)) return fail(kFailure, error);
  std::cout << "The simulated machine now holds one fresh Bellmor card at PCI "
            << pciLocationText(sim::kDefaultCardLocation) << ".\n";
  return kSuccess;
}

// Asks for the simulator directly instead of through simulatorOrReport, so without one the caller
// gets an empty list and can decide for itself what to print.
std::vector<std::string> cardKindNames() {
  const sim::frontend::FrontEnd* simulator = sim::frontend::frontEnd();
  return simulator ? simulator->cardKinds() : std::vector<std::string>{};
}

}  // namespace bellmor::tool
