// The default machine and its state folder.
#include "sim/state_folder.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/user_folders.h"
#include "sim/card_kinds.h"
#include "sim/machine.h"

namespace sim {

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::mutex defaultMutex;
std::shared_ptr<Machine> defaultInstance;

// The default folder's path as text. Every driver connection looks it up, so it is put together
// as a string, as the path's operator/ would.
std::string defaultStateFolderText() {
  if (std::string folder = environment("BELLMOR_SIM_STATE_DIR"); !folder.empty()) return folder;
  // Never a folder relative to wherever the program happens to run: that would give each working
  // directory a machine of its own. Without any home folder the path is empty (an unusable
  // machine that says why).
  const std::optional<std::string> state = platform::userFolderPath(platform::UserFolder::State);
  if (!state) return {};
  return *state + (state->ends_with('/') ? "" : "/") + "bellmor-sim";
}

// Paths compare by their components ("a//b" is "a/b"); the same text needs no path built.
bool isFolder(const std::filesystem::path& folder, const std::string& text) {
  return folder.native() == text || folder == std::filesystem::path(text);
}

}  // namespace

std::filesystem::path defaultStateFolder() {
  return defaultStateFolderText();
}

std::shared_ptr<Machine> defaultMachine() {
  const std::string folder = defaultStateFolderText();
  std::lock_guard lock(defaultMutex);
  if (!defaultInstance || !isFolder(*defaultInstance->stateFolder(), folder)) {
    defaultInstance = Machine::openStateFolder(folder);
  }
  return defaultInstance;
}

std::vector<CardEntry> listDefaultCards() {
  std::vector<CardEntry> entries;
  for (const Card* card : defaultMachine()->cards()) {
    entries.push_back({card->kind(), card->vendorId(), card->deviceId(), card->location()});
  }
  return entries;
}

bool addDefaultCard(const std::string& kind, const PciLocation& location, std::string* error) {
  auto machine = defaultMachine();
  if (!machine->usable()) {
    *error = "the state folder " + machine->stateFolder()->string() + " is unusable; reset it";
    return false;
  }
  auto card = createCard(kind, location);
  if (!card) {
    *error = "unknown card kind \"" + kind + "\"";
    return false;
  }
  if (machine->findCard(location) != nullptr) {
    *error = "a card is already at that location";
    return false;
  }
  if (machine->addCard(std::move(card)) == nullptr) {
    *error = "cannot add the card to the state folder " + machine->stateFolder()->string();
    return false;
  }
  return true;
}

bool resetDefaultMachine(std::string* error) {
  std::vector<std::unique_ptr<Card>> cards;
  if (auto card = createCard(kDefaultCardKind, kDefaultCardLocation)) {
    cards.push_back(std::move(card));
  }
  return defaultMachine()->replaceCards(std::move(cards), error);
}

}  // namespace sim
