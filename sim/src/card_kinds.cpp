// The registry of card kinds.
#include "sim/card_kinds.h"

#include <map>
#include <mutex>

namespace sim {

namespace {

struct Kinds {
  std::mutex mutex;
  std::map<std::string, CardFactory> factories;
};

// Built on first use, since kinds register from static initialisers in any order.
Kinds& kinds() {
  static Kinds* instance = new Kinds;
  return *instance;
}

// The factory of a kind; empty when the kind is unknown.
CardFactory factoryOf(const std::string& kind) {
  std::lock_guard lock(kinds().mutex);
  auto it = kinds().factories.find(kind);
  return it != kinds().factories.end() ? it->second : CardFactory();
}

}  // namespace

void registerCardKind(const std::string& kind, CardFactory factory) {
  std::lock_guard lock(kinds().mutex);
  kinds().factories[kind] = std::move(factory);
}

std::unique_ptr<Card> createCard(const std::string& kind, const PciLocation& location) {
  const CardFactory factory = factoryOf(kind);
  return factory ? factory(location, CardOrigin::New) : nullptr;
}

std::unique_ptr<Card> restoreCard(const std::string& kind, const PciLocation& location,
                                  const std::string& state) {
  const CardFactory factory = factoryOf(kind);
  if (!factory) return nullptr;
  std::unique_ptr<Card> card = factory(location, CardOrigin::Restored);
  if (card && !card->loadState(state)) card.reset();
  return card;
}

bool isCardKind(const std::string& kind) {
  std::lock_guard lock(kinds().mutex);
  return kinds().factories.count(kind) != 0;
}

std::vector<std::string> cardKinds() {
  std::lock_guard lock(kinds().mutex);
  std::vector<std::string> names;
  for (const auto& entry : kinds().factories) names.push_back(entry.first);
  return names;
}

}  // namespace sim
