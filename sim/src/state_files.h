// Files of the state folder: names, atomic writes and reads.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/files.h"
#include "sim/card.h"

namespace sim {

inline constexpr char kMachineFileName[] = "machine.txt";
// Flocked by a program while it changes the list of cards, so changes of two programs do not mix.
inline constexpr char kFolderLockFileName[] = "machine.lock";

// Files that front ends keep in the folder: a card's apply record ("<card stem>.applied"), which
// goes with the card's state, and the machine's calibration history, which stays.
inline constexpr char kApplyRecordSuffix[] = ".applied";
inline constexpr char kCalibrationHistoryFileName[] = "calibration-history";

// "card-<bus>-<slot>-<function>": the stem of a card's state and lock files.
std::string cardFileStem(const PciLocation& location);
// The file that registration flocks for the card at `location` of the folder.
std::filesystem::path cardLockPath(const std::filesystem::path& folder,
                                   const PciLocation& location);

// Writes the file atomically (platform/files.h), private to the user (0600), so that a reader
// sees the old or the new contents, never a part, and a killed program leaves nothing behind.
// A Volatile write is not flushed to the disk. False with a message in *error on failure.
bool writeStateFile(const std::filesystem::path& path, const std::string& text,
                    platform::Durability durability, std::string* error);
// The file's contents; nothing when it does not exist; an error (and nothing) when unreadable or
// not a regular file (a pipe is refused without waiting for a writer).
std::optional<std::string> readFile(const std::filesystem::path& path, std::string* error);

}  // namespace sim
