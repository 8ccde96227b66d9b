// Card kinds: factories by kind name ("bellmor", ...), so that the default machine and the state
// folder can create cards by kind. Kinds register themselves when the library loads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/card.h"

namespace sim {

using CardFactory = std::function<std::unique_ptr<Card>(const PciLocation& location)>;

// Registers (or replaces) the factory of a kind. Safe to call from static initialisers.
void registerCardKind(const std::string& kind, CardFactory factory);
// A new card of a kind at a location; null when the kind is unknown.
std::unique_ptr<Card> createCard(const std::string& kind, const PciLocation& location);
bool isCardKind(const std::string& kind);
std::vector<std::string> cardKinds();

}  // namespace sim
