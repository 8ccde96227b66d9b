// Writing files safely, also in folders that other users can write to (C++ only).
//
// A symbolic link named by the path is followed only where the kernel's protected-symlink rule
// would follow it: the link belongs to the user, or its folder is not both sticky and writable by
// everyone, or the link's owner owns the folder. Otherwise the write is refused, so another user's
// link in a shared folder such as /tmp cannot make this user (or root) replace a file of theirs.
// Folders above the last component are resolved by the kernel.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class Durability {
  Durable,   // the file and its folder entry are on the disk when the write returns
  Volatile,  // left to the system's write-back: for state that a power loss loses anyway
};

struct WriteOptions {
  Durability durability = Durability::Durable;
  // Permission bits of the written file. Unset: those of the file it replaces, else 0666 less the
  // umask. Set-user, set-group and sticky bits are never given.
  std::optional<mode_t> mode;
  // False in a folder of the program's own, where no file is ever a link: a symbolic link at the
  // path is then refused, whoever owns it, instead of followed under the rule above.
  bool followLinks = true;
};

// Replaces the regular file at `path` (or creates it) with `bytes`, so that readers see the old or
// the new contents, never a part. The data goes into an unnamed file in the same folder that is
// linked into place only once complete, so a process killed meanwhile leaves nothing behind.
// Replacing an existing file links it under a temporary name (kTemporaryPrefix) and renames that
// over the file; where the file system has no unnamed files, the whole write goes through such a
// name, created exclusively. A folder, device or pipe at the path is refused, not replaced. Each
// write also removes such names that killed writers of this user left in the folder.
// False with the reason in `*reason` (which names no path).
bool writeFileAtomically(const std::string& path, std::string_view bytes,
                         const WriteOptions& options, std::string* reason);

// Opens `path` for writing under the same link rule: created (0666 less the umask) if missing,
// else truncated, or with `append` appended to. A pipe without a reader fails instead of blocking.
// The descriptor, or -1 with the reason in `*reason`.
int openFileForWriting(const std::string& path, bool append, std::string* reason);

// True when `path` names a regular file (links followed) or nothing; else false with the reason
// ("a pipe", "a folder", ...) in `*reason`. The path is looked at, not opened, so a pipe or a
// device there cannot block the caller: readers that open with blocking calls (Qt's file classes)
// ask first.
bool isRegularFileOrMissing(const std::string& path, std::string* reason);

// The contents of the regular file at `path`, of at most `mostBytes` bytes. The file is opened
// without blocking, so a pipe or device put in its place is refused at once instead of waited on
// or read without end; with `followLinks` false a symbolic link at the path is refused too.
// Nothing with `*reason` empty when no file is there; nothing with the reason (which names no
// path) when it cannot be read, is not a regular file or is larger.
std::optional<std::string> readRegularFile(const std::string& path, size_t mostBytes,
                                           bool followLinks, std::string* reason);

// The name prefix of the temporary files above ("<prefix><process id>-<letters>"): one remains
// only from a process killed between the two calls that put a replacement in place, or during
// the named fallback, until the next write into its folder.
inline constexpr char kTemporaryPrefix[] = ".bellmor-tmp-";

// Tests: from now on write as on a file system without unnamed files (true) or normally.
void refuseUnnamedFilesForTests(bool refuse);

}  // namespace platform
