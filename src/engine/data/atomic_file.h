// Crash-safe file replacement and the small file helpers around it: a file is
// replaced by writing a temporary file beside it, flushing it to disk, keeping
// the old contents under a backup name and renaming over the target, so that
// a crash or a kill at any moment leaves a complete old or new file. Failures
// return false with a readable reason; nothing here logs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// What tells one version of a file from another on disk.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long mtimeSeconds = 0;
  long mtimeNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

enum class ReadStatus { Ok, Missing, TooLarge, NotRegular, Failed };

// Reads a whole regular file of at most maxBytes. A path that does not exist
// (or whose folder does not) is Missing; a larger file is TooLarge; a FIFO, a
// device or a folder is NotRegular (found without blocking: nothing waits on
// a FIFO's writer); any other problem is Failed with the reason in *error.
ReadStatus ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string* bytes, std::string* error,
                         FileIdentity* identity = nullptr);

// The identity of an existing file; false when it cannot be read.
bool StatFile(const std::string& path, FileIdentity* identity);

// Replaces `path` with `bytes`. When backupPath is not empty and `path`
// exists, the current file is kept as backupPath (a hard link, or a copy where
// the file system has none). On failure `path` is left as it was and the
// temporary file is removed. *written receives the new file's identity.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, const std::string& backupPath,
                           FileIdentity* written, std::string* error);

// Renames `path` to "<path><tag>-N" with the smallest N >= 1 not taken, never
// replacing an existing file. *newPath receives the new name.
bool MoveFileAside(const std::string& path, const std::string& tag, std::string* newPath, std::string* error);

// Tests only: after every 4 KiB written to a file, pause this long (0, the
// default, writes at full speed). A test that kills a saving process uses it
// to land the kill inside the writing as well as between writes.
void SetWritePauseForTests(std::chrono::microseconds pause);

// Removes temporaries that an interrupted ReplaceFileAtomically of `path`
// left behind ("<path>.tmp.*", and those of its backup). Temporaries are
// named after the process writing them ("<path>.tmp.<pid>.XXXXXX"); those of
// a process that is still running are another game's save in progress on the
// same folder and stay.
void RemoveStaleTemporaries(const std::string& path, const std::string& backupPath);

}  // namespace engine
