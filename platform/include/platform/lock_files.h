// Lock files left behind by a program that was killed while it held them (C++ only).
//
// A writer that guards a file with "<file>.lock" (Qt's QLockFile, as QSettings uses) creates the
// lock file and flocks it at once, then writes its process id into it, and removes it when done.
// A lock file that nobody flocks was left by a writer that is gone; while it is empty its holder
// cannot be told from its contents, so the next writer would wait out the stale-lock timeout.
#pragma once

#include <string>

namespace platform {

// Removes the lock file at `path` when no process holds it; a held lock, a link or anything but a
// regular file is left alone. An empty file gets one short second look first, as a live writer
// may be between creating and flocking it.
void removeAbandonedLockFile(const std::string& path);

// Removes what writers of `file` that were killed left beside it: its lock file "<file>.lock" as
// above, then the temporary files "<file>.XXXXXX" (six letters or digits) that Qt's QSaveFile
// writes before it renames one over the file, as QSettings does while it holds that lock. A
// temporary file goes only while this call holds the lock itself, taken as QLockFile takes it
// (created exclusively, then flocked), so no live writer's file goes; and only the user's own
// regular files. Nothing goes while another writer holds the lock: the next write tries again.
void removeLeftoversOfKilledWriters(const std::string& file);

}  // namespace platform
