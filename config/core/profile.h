// The configuration program's profile: QSettings of organisation "Hartwell", application
// "Dunmore", section "Bellmor". Integers are stored as integers, frequencies as text; missing
// keys take the program's defaults. Keys are read and written in one fixed order.
#pragma once

#include <optional>
#include <string>

#include "board_setting.h"

namespace bellmor::config {

// `*readable` (when not null) is false when the profile exists but could not be read or parsed,
// or is left alone (profileProblem); the setting then holds the defaults of every value that was
// not read.
BoardSetting readProfile(bool* readable = nullptr);

// Returns false when the profile could not be stored or is left alone (profileProblem). Waits
// while another program writes the profile; a lock file and temporary files that a killed writer
// left behind are removed first. A profile that already holds every value of `setting` is left
// as it is.
bool writeProfile(const BoardSetting& setting);

// Where the profile is kept (its file), for messages.
std::string profileLocation();

// Why the profile cannot be used now, or none; see settingsFileProblem.
std::optional<std::string> profileProblem(bool writing);

// The file of the QSettings profile of an organisation and application ($XDG_CONFIG_HOME, else
// ~/.config, then "<organisation>/<application>.conf"), found without opening it.
std::string settingsFileOf(const std::string& organisation, const std::string& application);

// Why that profile cannot be used now, or none: its file, or for a write also its lock file, is
// there but is not a regular file. Qt opens both with blocking calls, so that a pipe there would
// hang the program; such a profile is neither read nor written.
std::optional<std::string> settingsFileProblem(const std::string& file, bool writing);

}  // namespace bellmor::config
