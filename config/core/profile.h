// The configuration program's profile: QSettings of organisation "Hartwell", application
// "Dunmore", section "Bellmor". Integers are stored as integers, frequencies as text; missing
// keys take the program's defaults. Keys are read and written in one fixed order.
#pragma once

#include <string>

#include "board_setting.h"

namespace bellmor::config {

// `*readable` (when not null) is false when the profile exists but could not be read or parsed;
// the setting then holds the defaults of every value that was not read.
BoardSetting readProfile(bool* readable = nullptr);

// Returns false when the profile could not be stored. Waits while another program writes the
// profile; a lock file that a killed writer left behind is removed first, not waited out.
bool writeProfile(const BoardSetting& setting);

// Where the profile is kept (its file), for messages.
std::string profileLocation();

}  // namespace bellmor::config
