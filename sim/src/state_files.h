// Files of the state folder: names, atomic writes and reads.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "sim/card.h"

namespace sim {

inline constexpr char kMachineFileName[] = "machine.txt";
// Flocked by a program while it changes the list of cards, so changes of two programs do not mix.
inline constexpr char kFolderLockFileName[] = "machine.lock";

// "card-<bus>-<slot>-<function>": the stem of a card's state and lock files.
std::string cardFileStem(const PciLocation& location);
// The file that registration flocks for the card at `location` of the folder.
std::filesystem::path cardLockPath(const std::filesystem::path& folder,
                                   const PciLocation& location);

// Writes through a temporary file in the same folder and a rename, so that a reader sees the old
// or the new contents, never a part. False with a message in *error on failure.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& text,
                         std::string* error);
// The file's contents; nothing when it does not exist; an error (and nothing) when unreadable.
std::optional<std::string> readFile(const std::filesystem::path& path, std::string* error);

}  // namespace sim
