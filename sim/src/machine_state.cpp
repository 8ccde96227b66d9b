// A machine's state folder: the machine file listing the cards, one state file per card.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>

#include "card_lock.h"
#include "kpci_kernel.h"
#include "platform/user_folders.h"
#include "sim/card_kinds.h"
#include "sim/machine.h"
#include "sim/state_folder.h"
#include "state_files.h"
#include "text_fields.h"

namespace sim {

namespace {

constexpr char kMachineFileHeader[] = "# bellmor-sim machine: kind vendor device bus slot function";
// The folder lock is held for one short change; a longer hold is a program that hangs.
constexpr auto kFolderLockWait = std::chrono::seconds(10);
constexpr mode_t kPrivateFolder = 0700;

// Creates the folder if missing and makes sure it is private to the user: anyone who can reach a
// lock file can flock it and hold the user's card, and anyone who can write the folder can plant
// files there. A folder of another user is refused; the user's own is made private.
bool preparePrivateFolder(const std::filesystem::path& folder, std::string* error) {
  std::string reason;
  struct stat status {};
  if (folder.empty()) {
    *error = "no folder to keep it in: the user has no home folder; set BELLMOR_SIM_STATE_DIR";
  } else if (!platform::createFolders(folder.string(), &reason, kPrivateFolder)) {
    *error = "cannot create the folder (" + reason + ")";
  } else if (stat(folder.c_str(), &status) != 0) {
    *error = std::string("cannot reach the folder (") + std::strerror(errno) + ")";
  } else if (status.st_uid != geteuid()) {
    *error = "the folder belongs to another user";
  } else if ((status.st_mode & 07777) != kPrivateFolder &&
             chmod(folder.c_str(), kPrivateFolder) != 0) {
    *error = std::string("cannot make the folder private (") + std::strerror(errno) + ")";
  } else {
    return true;
  }
  return false;
}

std::string machineLine(const Card& card) {
  char ids[32];
  std::snprintf(ids, sizeof ids, "%04x %04x", card.vendorId(), card.deviceId());
  const PciLocation& l = card.location();
  return "card " + card.kind() + " " + ids + " " + std::to_string(l.bus) + " " +
         std::to_string(l.slot) + " " + std::to_string(l.function);
}

// What a machine-file line lists.
struct ListedCard {
  std::string kind;
  uint32_t vendor = 0;
  uint32_t device = 0;
  PciLocation location;
};

// One machine-file line; nothing, with a message in *error, when it is not a card of a known kind.
std::optional<ListedCard> parseCardLine(std::string_view line, std::string* error) {
  LineFields in(line);
  std::string_view word, kind;
  ListedCard listed;
  if (!in.word(word) || word != "card" || !in.word(kind) || !in.number(listed.vendor, 16) ||
      !in.number(listed.device, 16) || !in.number(listed.location.bus) ||
      !in.number(listed.location.slot) || !in.number(listed.location.function) || !in.atEnd()) {
    *error = "bad line \"" + std::string(line) + "\"";
    return std::nullopt;
  }
  listed.kind = kind;
  if (!isCardKind(listed.kind)) {
    *error = "unknown card kind \"" + listed.kind + "\"";
    return std::nullopt;
  }
  return listed;
}

}  // namespace

std::filesystem::path Machine::cardStatePath(const PciLocation& location) const {
  return *stateFolder_ / (cardFileStem(location) + ".state");
}

bool Machine::loadStateFolder(std::string* error) {
  std::error_code ec;
  const std::filesystem::path& folder = *stateFolder_;
  if (!preparePrivateFolder(folder, error)) return false;
  if (!std::filesystem::exists(folder / kMachineFileName, ec) && !ec) {
    // A new folder: one Bellmor card, when that kind is known.
    if (auto card = createCard(kDefaultCardKind, kDefaultCardLocation)) {
      cards_.push_back(std::move(card));
      attach(*cards_.back());
      if (!writeStateFile(cardStatePath(cards_.back()->location()), cards_.back()->saveState(),
                          platform::Durability::Durable, error)) {
        return false;
      }
    }
    return writeStateFile(folder / kMachineFileName, machineFileText(),
                          platform::Durability::Durable, error);
  }
  const std::optional<std::string> text = readFile(folder / kMachineFileName, error);
  if (!text) {
    if (error->empty()) *error = "cannot read the machine file";
    return false;
  }
  std::string_view lines = *text;
  for (std::string_view line; takeLine(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::optional<ListedCard> listed = parseCardLine(line, error);
    if (!listed) return false;
    if (findCard(listed->location) != nullptr) {
      *error = "two cards at one location";
      return false;
    }
    // A card without a state file starts new; an empty file is damage like any other.
    const std::filesystem::path statePath = cardStatePath(listed->location);
    const std::optional<std::string> state = readFile(statePath, error);
    if (!error->empty()) return false;
    std::unique_ptr<Card> card = state ? restoreCard(listed->kind, listed->location, *state)
                                       : createCard(listed->kind, listed->location);
    if (!card) {
      *error = state ? "corrupt card state " + statePath.string()
                     : "unknown card kind \"" + listed->kind + "\"";
      return false;
    }
    if (card->vendorId() != listed->vendor || card->deviceId() != listed->device) {
      *error =
          "card ids do not match kind \"" + listed->kind + "\" in \"" + std::string(line) + "\"";
      return false;
    }
    if (state) filedStates_[card.get()] = *state;
    cards_.push_back(std::move(card));
    attach(*cards_.back());
  }
  return true;
}

std::string Machine::machineFileText() const {
  std::string text = std::string(kMachineFileHeader) + "\n";
  for (const auto& card : cards_) text += machineLine(*card) + "\n";
  return text;
}

std::unique_ptr<CardLock> Machine::lockFolderForChange() {
  std::string error;
  auto folderLock = waitForFileLock(*stateFolder_ / kFolderLockFileName, kFolderLockWait, &error);
  if (!folderLock) {
    std::fprintf(stderr, "bellmor-sim: %s\n", error.c_str());
    return nullptr;
  }
  const std::optional<std::string> listed = readFile(*stateFolder_ / kMachineFileName, &error);
  if (!listed || *listed != machineFileText()) {
    std::fprintf(stderr,
                 "bellmor-sim: another program changed the cards of %s since this one read them; "
                 "nothing was changed, run again\n",
                 stateFolder_->c_str());
    return nullptr;
  }
  return folderLock;
}

bool Machine::saveMachineFile() {
  std::lock_guard lock(mutex_);
  if (!stateFolder_ || !usable_) return false;
  std::string error;
  if (writeStateFile(*stateFolder_ / kMachineFileName, machineFileText(),
                     platform::Durability::Durable, &error)) {
    return true;
  }
  std::fprintf(stderr, "bellmor-sim: %s\n", error.c_str());
  return false;
}

bool Machine::saveCardState(const Card& card, platform::Durability durability) {
  std::lock_guard lock(mutex_);
  if (!stateFolder_) return true;
  if (!usable_) return false;
  const auto filed = filedStates_.find(&card);
  if (durability == platform::Durability::Volatile && filed != filedStates_.end() &&
      card.holdsState(filed->second)) {
    return true;
  }
  std::string text = card.saveState();
  std::string error;
  if (writeStateFile(cardStatePath(card.location()), text, durability, &error)) {
    filedStates_[&card] = std::move(text);
    return true;
  }
  // What the file holds after a failed write is not known.
  filedStates_.erase(&card);
  std::fprintf(stderr, "bellmor-sim: %s\n", error.c_str());
  return false;
}

void Machine::reloadCardState(Card& card) {
  if (!stateFolder_ || !usable_) return;
  std::string error;
  const std::optional<std::string> state = readFile(cardStatePath(card.location()), &error);
  filedStates_.erase(&card);
  if (!error.empty()) {
    std::fprintf(stderr, "bellmor-sim: %s; the card keeps its state\n", error.c_str());
  } else if (state && !card.loadState(*state)) {
    std::fprintf(stderr, "bellmor-sim: corrupt card state %s; the card keeps its state\n",
                 cardStatePath(card.location()).c_str());
  } else if (state) {
    filedStates_[&card] = *state;
  }
}

void Machine::retire(std::unique_ptr<Card> card) {
  kernel_->cardRemoved(*card);
  card->setInterruptSink(nullptr);
  card->setPersistSink(nullptr);
  retired_.push_back(std::move(card));
}

bool Machine::replaceCards(std::vector<std::unique_ptr<Card>> cards, std::string* error) {
  std::lock_guard lock(mutex_);
  for (const auto& card : cards_) {
    if (kernel_->isRegistered(*card)) {
      *error = "a card of the machine is in use";
      return false;
    }
  }
  std::set<std::tuple<uint32_t, uint32_t, uint32_t>> locations;
  for (const auto& card : cards) {
    const PciLocation& l = card->location();
    if (!locations.insert({l.bus, l.slot, l.function}).second) {
      *error = "two cards at one location";
      return false;
    }
    if (stateFolder_ && !isCardKind(card->kind())) {
      *error = "card kind \"" + card->kind() + "\" cannot be kept in a state folder";
      return false;
    }
  }
  // Another process may have a card of the folder registered: it writes the card's state back
  // when it lets go, so the folder is not rewritten under it. The locks are held until the
  // folder is rewritten.
  std::vector<std::unique_ptr<CardLock>> held;
  if (stateFolder_) {
    if (!preparePrivateFolder(*stateFolder_, error)) {
      *error = "cannot use the state folder " + stateFolder_->string() + ": " + *error;
      return false;
    }
    auto folderLock = waitForFileLock(*stateFolder_ / kFolderLockFileName, kFolderLockWait, error);
    if (!folderLock) return false;
    held.push_back(std::move(folderLock));
    for (const auto& card : cards_) {
      const PciLocation& l = card->location();
      locations.insert({l.bus, l.slot, l.function});
    }
    for (const auto& [bus, slot, function] : locations) {
      auto cardLock = acquireFileLock(cardLockPath(*stateFolder_, {bus, slot, function}), error);
      if (!cardLock) {
        if (error->empty()) *error = "a card of the machine is in use";
        return false;
      }
      held.push_back(std::move(cardLock));
    }
  }
  for (auto& card : cards_) retire(std::move(card));
  cards_ = std::move(cards);
  for (const auto& card : cards_) attach(*card);
  if (!stateFolder_) return true;

  filedStates_.clear();  // the card states go
  std::error_code ec;
  for (std::filesystem::directory_iterator it(*stateFolder_, ec), end; !ec && it != end;
       it.increment(ec)) {
    // Card states go with their apply records, and so do the temporary files of writes that a
    // killed program left (and those of older versions, named "*.tmp.*"); no write can be under
    // way, as every card's lock is held.
    const std::string name = it->path().filename().string();
    std::error_code removeError;
    if (it->path().extension() == ".state" || it->path().extension() == kApplyRecordSuffix ||
        name.starts_with(platform::kTemporaryPrefix) ||
        name.find(".tmp.") != std::string::npos) {
      std::filesystem::remove(it->path(), removeError);
    }
  }
  usable_ = true;
  bool saved = saveMachineFile();
  for (const auto& card : cards_) saved = saveCardState(*card) && saved;
  if (!saved) *error = "cannot write the state folder " + stateFolder_->string();
  return saved;
}

}  // namespace sim
