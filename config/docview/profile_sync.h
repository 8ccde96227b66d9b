// Writing the application's profile (QSettings) to its file.
#pragma once

class QSettings;

namespace bellmor::docview {

// Writes out the profile's changes. A lock file left by a program killed while it wrote the
// profile is removed first, so the write does not wait out the stale-lock timeout.
void SyncProfile(QSettings& profile);

}  // namespace bellmor::docview
