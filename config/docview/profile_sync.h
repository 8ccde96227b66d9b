// Writing the application's profile (QSettings) to its file.
#pragma once

class QSettings;

namespace bellmor::docview {

// Writes out the profile's changes. A lock file left by a program killed while it wrote the
// profile is removed first, so the write does not wait out the stale-lock timeout, and so are the
// temporary files that such a program left.
void SyncProfile(QSettings& profile);

// True when the application's profile (QSettings of the application's names) may be opened, for
// reading or, with `writing`, for a write: a pipe or device in place of its file or lock file would
// block the program, so such a profile is left alone (with a warning).
bool ProfileUsable(bool writing);

}  // namespace bellmor::docview
