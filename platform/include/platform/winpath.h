/* Windows paths: a path such as "c:\test\fclocktest.txt" maps to a native path under a drive root,
 * "<root>/c/test/fclocktest.txt". The root is the environment variable BELLMOR_DRIVE_ROOT, else
 * "$XDG_DATA_HOME/bellmor/drives" (XDG_DATA_HOME defaulting to "~/.local/share"). Folders are
 * never created here. */
#ifndef PLATFORM_WINPATH_H
#define PLATFORM_WINPATH_H

#include <stddef.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the native path of an absolute Windows path ("x:\..." or "x:/...") into `out`. Returns 1
 * on success, 0 for a path that is not absolute, holds a ".." component, or does not fit, and when
 * no drive root is set and the user has no home folder. */
int platform_native_path(const char* windows_path, char* out, size_t out_size);

/* fopen of a Windows path through platform_native_path; null when the path does not map. A write
 * or append mode ("w", "a", with or without "b") follows a symbolic link only under the rule of
 * platform/files.h (another user's link in a sticky folder that everyone can write to is refused);
 * "w+" and "a+" are not offered (null, errno EINVAL). */
FILE* platform_fopen(const char* windows_path, const char* mode);

/* Overrides the drive root for this process (null returns to the environment's choice). */
void platform_set_drive_root(const char* root);

#ifdef __cplusplus
}
#endif

#endif
