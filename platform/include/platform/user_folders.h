// The per-user folders of the XDG base directory rules (C++ only).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace platform {

enum class UserFolder {
  Data,    // $XDG_DATA_HOME, else ~/.local/share
  State,   // $XDG_STATE_HOME, else ~/.local/state
};

// The folder's path. A variable counts only when it holds an absolute path; ~ is $HOME when that
// is absolute, else the home folder of the user's account. Nothing when neither gives a home, so
// that no caller falls back to a folder relative to the working directory.
std::optional<std::string> userFolderPath(UserFolder folder);

// Creates each missing folder of `path` with `mode` (private to the user by default, as the base
// directory rules ask); true when `path` is a folder afterwards, else false with the reason in
// `*reason`. Folders that exist keep their permissions.
bool createFolders(const std::string& path, std::string* reason, mode_t mode = 0700);

// $XDG_RUNTIME_DIR when it is private to the user (an absolute path to a folder, not a link, that
// the user owns and nobody else may enter); nothing otherwise. The system empties it when the
// user's last session ends and at reboot.
std::optional<std::string> userRuntimeFolder();

// A folder that only the user can enter, for the sockets of the user's running programs:
// $XDG_RUNTIME_DIR when it is one (an absolute path to a folder, not a link, that the user owns
// and nobody else may enter), else "bellmor-runtime" in the user's state folder, created 0700
// (and closed again to others if it was opened). Never a shared folder such as /tmp: a socket
// there could be another user's. Nothing, with the reason in `*reason`, when neither will do.
std::optional<std::string> privateRuntimeFolder(std::string* reason);

}  // namespace platform
