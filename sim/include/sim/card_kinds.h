// Card kinds: factories by kind name ("bellmor", ...), so that the default machine and the state
// folder can create cards by kind. Kinds register themselves when the library loads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/card.h"

namespace sim {

// What a factory builds: a new card, or one whose saved state is loaded into it at once, so it
// need not draw or compute what that state replaces.
enum class CardOrigin { New, Restored };

using CardFactory =
    std::function<std::unique_ptr<Card>(const PciLocation& location, CardOrigin origin)>;

// Registers (or replaces) the factory of a kind. Safe to call from static initialisers.
void registerCardKind(const std::string& kind, CardFactory factory);
// A new card of a kind at a location; null when the kind is unknown.
std::unique_ptr<Card> createCard(const std::string& kind, const PciLocation& location);
// A card of a kind at a location with its saved state (Card::saveState) loaded; null when the
// kind is unknown or the card rejects the state.
std::unique_ptr<Card> restoreCard(const std::string& kind, const PciLocation& location,
                                  const std::string& state);
bool isCardKind(const std::string& kind);
std::vector<std::string> cardKinds();

}  // namespace sim
