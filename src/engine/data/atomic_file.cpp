/*
 * Saves a file by writing and flushing a temporary in the target's folder, giving the old contents
 * a second name and then renaming the temporary over the target. The bounded reader and the writer
 * both take a file's identity from the open descriptor, so callers can later compare it with what
 * StatFile reports. Temporary names carry the writer's process id, which the clean-up reads back
 * to tell leftovers from another process's save in progress.
 */
#include "engine/data/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

namespace engine {
namespace fs = std::filesystem;
namespace {

std::string Reason(int err) { return std::strerror(err); }

FileIdentity IdentityOf(const struct stat& st) {
  FileIdentity id;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.mtimeSeconds = static_cast<long long>(st.st_mtim.tv_sec);
  id.mtimeNanoseconds = st.st_mtim.tv_nsec;
  return id;
}

// A bare file name has an empty parent, which could not be opened as a folder: "save.json" gives
// "." and "a/save.json" gives "a".
std::string FolderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

std::chrono::microseconds g_writePause{0};

// Loops because write() may take fewer bytes than it was offered. With a pause set, the bytes go
// out in pieces of at most 4096 with a sleep before each piece but the first: 10000 bytes become
// 4096, 4096 and 1808 with two sleeps. *err is set only on failure.
bool WriteAll(int fd, std::string_view bytes, int* err) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  const bool paced = g_writePause.count() > 0;
  while (left > 0) {
    if (paced && p != bytes.data()) std::this_thread::sleep_for(g_writePause);
    const ssize_t n = ::write(fd, p, paced ? std::min<std::size_t>(left, 4096) : left);
    if (n < 0) {
      // A signal arrived before anything was written, so the same piece is tried again.
      if (errno == EINTR) continue;
      *err = errno;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Flushes a folder's entries (the renames in it) to disk. File systems that
// cannot sync a folder report EINVAL; that is not a failure of the save.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The rename has already happened when this runs, so a folder that cannot be opened or synced is
  // not reported as a failed save.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes bytes to a new temporary file beside `path`, flushed to disk.
bool WriteTemporary(const std::string& path, std::string_view bytes, std::string* tmpPath, FileIdentity* identity,
                    std::string* error) {
  // The temporary shares the target's folder so that the later rename stays within one file
  // system, where it is atomic.
  std::string templ = path + ".tmp." + std::to_string(::getpid()) + ".XXXXXX";
  // mkostemp overwrites the six X characters in place, so it needs a writable buffer that ends in
  // a null character.
  std::vector<char> name(templ.begin(), templ.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot create a temporary file in '" + FolderOf(path) + "': " + Reason(errno);
    return false;
  }
  *tmpPath = name.data();
  int err = 0;
  bool ok = WriteAll(fd, bytes, &err);
  const char* step = "write";
  // The contents must reach the disk before the rename does; otherwise a crash could leave the
  // target's name on a file whose data was never stored.
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errno;
    step = "flush";
  }
  struct stat st {};
  // Taken after the last write, so size and modification time are final. A rename keeps the inode,
  // size and modification time, so this identity also fits the file under its target name.
  if (ok && ::fstat(fd, &st) != 0) {
    ok = false;
    err = errno;
    step = "check";
  }
  // The descriptor is closed in every case, but a close error counts only when nothing failed
  // earlier, so the message names the first step that went wrong.
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
    step = "close";
  }
  if (!ok) {
    ::unlink(tmpPath->c_str());
    *error = std::string("cannot ") + step + " '" + *tmpPath + "': " + Reason(err);
    return false;
  }
  *identity = IdentityOf(st);
  return true;
}

// Makes `linkPath` a second name of `path`'s current contents: a hard link,
// or a flushed copy where links are not supported.
bool LinkOrCopy(const std::string& path, const std::string& linkPath, std::string* error) {
  ::unlink(linkPath.c_str());
  // A link copies no data: the later rename over `path` only takes that name away, and the old
  // contents live on under this one.
  if (::link(path.c_str(), linkPath.c_str()) == 0) return true;
  const int linkErr = errno;
  // These errors mean that a link cannot be made here, so a copy is tried. Any other error ends
  // the attempt.
  if (linkErr != EPERM && linkErr != EOPNOTSUPP && linkErr != EMLINK && linkErr != EXDEV && linkErr != ENOSYS) {
    *error = "cannot link '" + path + "' to '" + linkPath + "': " + Reason(linkErr);
    return false;
  }
  std::string bytes, readError;
  if (ReadWholeFile(path, static_cast<std::size_t>(-1), &bytes, &readError) != ReadStatus::Ok) {
    *error = "cannot copy '" + path + "': " + readError;
    return false;
  }
  // The name was unlinked above, so O_EXCL fails if something has created it since, instead of
  // writing into that file.
  const int fd = ::open(linkPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = "cannot create '" + linkPath + "': " + Reason(errno);
    return false;
  }
  int err = 0;
  bool ok = WriteAll(fd, bytes, &err);
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  ::close(fd);
  if (!ok) {
    ::unlink(linkPath.c_str());
    *error = "cannot write '" + linkPath + "': " + Reason(err);
  }
  return ok;
}

}  // namespace

// Only Ok means that *bytes is complete: a failure in the middle of reading leaves the part read
// so far. Missing leaves *error untouched.
ReadStatus ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string* bytes, std::string* error,
                         FileIdentity* identity) {
  bytes->clear();
  // Non-blocking, so that opening a FIFO does not wait for a writer; the
  // flag changes nothing for a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ReadStatus::Missing;
    *error = Reason(errno);
    return ReadStatus::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    *error = Reason(errno);
    ::close(fd);
    return ReadStatus::Failed;
  }
  // The type is checked on the open descriptor, not on the path, so the file checked is the very
  // file that is read.
  if (!S_ISREG(st.st_mode)) {
    *error = S_ISFIFO(st.st_mode)  ? "not a regular file (a FIFO)"
             : S_ISDIR(st.st_mode) ? "not a regular file (a folder)"
                                   : "not a regular file";
    ::close(fd);
    return ReadStatus::NotRegular;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    *error = "the file holds " + std::to_string(st.st_size) + " bytes, more than the limit of " +
             std::to_string(maxBytes);
    ::close(fd);
    return ReadStatus::TooLarge;
  }
  bytes->reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = Reason(errno);
      ::close(fd);
      return ReadStatus::Failed;
    }
    if (n == 0) break;
    // The size checked above is only a snapshot, so the limit is applied again before each append
    // and *bytes never exceeds maxBytes.
    if (bytes->size() + static_cast<std::size_t>(n) > maxBytes) {  // grew while reading
      *error = "the file grew beyond the limit of " + std::to_string(maxBytes) + " bytes";
      ::close(fd);
      return ReadStatus::TooLarge;
    }
    bytes->append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // This identity dates from before the first read, so a file modified during the reading tends to
  // differ from it in a later comparison.
  if (identity) *identity = IdentityOf(st);
  return ReadStatus::Ok;
}

bool StatFile(const std::string& path, FileIdentity* identity) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  *identity = IdentityOf(st);
  return true;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, const std::string& backupPath,
                           FileIdentity* written, std::string* error) {
  std::string tmpPath;
  FileIdentity identity;
  if (!WriteTemporary(path, bytes, &tmpPath, &identity, error)) return false;

  // The current file gets a second name first, so that it survives the
  // rename below; it becomes the backup only once the new file is in place.
  // Until then the old backup stays untouched.
  std::string backupLink;
  // A first save has no current file and therefore makes no backup. The link's name starts with
  // the backup's name and ".tmp.", so RemoveStaleTemporaries finds it after a crash.
  if (!backupPath.empty() && ::access(path.c_str(), F_OK) == 0) {
    backupLink = backupPath + ".tmp." + std::to_string(::getpid()) + ".link";
    std::string linkError;
    if (!LinkOrCopy(path, backupLink, &linkError)) backupLink.clear();  // save without refreshing the backup
  }

  // This is the step that commits the save: before it `path` still has the old contents, after it
  // the new ones, and no reader sees a mixture.
  if (::rename(tmpPath.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmpPath.c_str());
    if (!backupLink.empty()) ::unlink(backupLink.c_str());
    *error = "cannot rename '" + tmpPath + "' to '" + path + "': " + Reason(err);
    return false;
  }
  // The new file is already in place, so failing to refresh the backup drops the extra link and
  // the save still counts as done.
  if (!backupLink.empty() && ::rename(backupLink.c_str(), backupPath.c_str()) != 0) ::unlink(backupLink.c_str());
  SyncFolder(FolderOf(path));
  if (written) *written = identity;
  return true;
}

// Links the new name before unlinking the old one, so the file has at least one name at every
// moment. If the unlink fails, the new name is taken away again and the file stays where it was.
// With tag ".bad" and "save.json.bad-1" taken, "save.json" becomes "save.json.bad-2".
bool MoveFileAside(const std::string& path, const std::string& tag, std::string* newPath, std::string* error) {
  for (int n = 1; n < 100000; ++n) {
    const std::string candidate = path + tag + "-" + std::to_string(n);
    // link() never replaces an existing name, so a taken number is skipped.
    if (::link(path.c_str(), candidate.c_str()) == 0) {
      if (::unlink(path.c_str()) != 0) {
        const int err = errno;
        ::unlink(candidate.c_str());
        *error = "cannot move '" + path + "' to '" + candidate + "': " + Reason(err);
        return false;
      }
      SyncFolder(FolderOf(path));
      *newPath = candidate;
      return true;
    }
    const int err = errno;
    if (err == EEXIST) continue;
    if (err == EPERM || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS) {
      // No hard links here: rename, after checking the name is free.
      if (::access(candidate.c_str(), F_OK) == 0) continue;
      if (::rename(path.c_str(), candidate.c_str()) == 0) {
        SyncFolder(FolderOf(path));
        *newPath = candidate;
        return true;
      }
    }
    *error = "cannot move '" + path + "' to '" + candidate + "': " + Reason(errno);
    return false;
  }
  *error = "no free name to move '" + path + "' aside";
  return false;
}

void SetWritePauseForTests(std::chrono::microseconds pause) { g_writePause = pause; }

namespace {

// The writer's process id in a temporary's name ("<pid>.XXXXXX" or
// "<pid>.link" after the prefix); 0 when the name holds none (an older
// temporary, which is stale).
pid_t WriterOf(std::string_view rest) {
  pid_t pid = 0;
  std::size_t i = 0;
  for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && i < 10; ++i) pid = pid * 10 + (rest[i] - '0');
  // The digits must end at a dot: "4711.ab12Cd" gives 4711, while "ab12Cd" and "47ab1C" give 0.
  if (i == 0 || i >= rest.size() || rest[i] != '.') return 0;
  return pid;
}

bool IsRunning(pid_t pid) {
  // Zero and negative values address process groups in kill(), so they must not reach it.
  if (pid <= 0) return false;
  if (pid == ::getpid()) return false;  // this process is not saving while it loads
  // Signal 0 delivers nothing and only tests whether the process exists; EPERM means that it does
  // but may not be signalled by this one.
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

void RemoveStaleTemporaries(const std::string& path, const std::string& backupPath) {
  std::error_code ec;
  const fs::path folder = FolderOf(path);
  const std::string prefixes[] = {fs::path(path).filename().string() + ".tmp.",
                                  backupPath.empty() ? std::string() : fs::path(backupPath).filename().string() + ".tmp."};
  // The error-code forms end the walk quietly when the folder is missing or unreadable, instead of
  // throwing.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    for (const std::string& prefix : prefixes) {
      // Without a backup path the second prefix is empty and would match every file in the folder,
      // so it is skipped.
      if (!prefix.empty() && name.compare(0, prefix.size(), prefix) == 0) {
        if (IsRunning(WriterOf(std::string_view(name).substr(prefix.size())))) break;
        // A temporary that cannot be removed is passed over, and the walk goes on with the next
        // entry.
        std::error_code removeError;
        fs::remove(it->path(), removeError);
        break;
      }
    }
  }
}

}  // namespace engine
