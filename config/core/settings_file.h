// The settings file: exactly 224 bytes, the 56 values of a BoardSetting as 32-bit little-endian
// words in member order, with no header. Loading reads the first 224 bytes and ignores the rest.
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "board_setting.h"

namespace bellmor::config {

inline constexpr size_t kSettingsFileSize = 224;

using SettingsImage = std::array<uint8_t, kSettingsFileSize>;

SettingsImage encodeSettings(const BoardSetting& setting);
BoardSetting decodeSettings(const SettingsImage& image);

enum class FileStatus { Ok, OpenFailed, UnexpectedFormat, SaveFailed };

// The text shown to the user for a failed load or save; empty for Ok.
const char* fileStatusMessage(FileStatus status);

// Fills `setting` from the file; on any failure `setting` is left unchanged. A failure to open
// or read gives the system's reason in `*reason` when `reason` is not null.
FileStatus loadSettingsFile(const QString& path, BoardSetting& setting,
                            std::string* reason = nullptr);

// Writes the image atomically and durably (platform/files.h), so a failed or killed save leaves
// the old file as it was and no temporary file behind. A symbolic link keeps pointing at its
// file, which is the one replaced, unless the link is another user's in a sticky folder that
// everyone can write to; a path naming anything but a regular file is refused. The file keeps the
// permission bits of the one it replaces (never set-id bits). A failure gives the reason in
// `*reason` when `reason` is not null.
FileStatus saveSettingsFile(const QString& path, const BoardSetting& setting,
                            std::string* reason = nullptr);

}  // namespace bellmor::config
