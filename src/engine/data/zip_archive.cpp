/*
 * Reads zip archives through libzip and builds new ones. OpenFile and OpenMemory both end in
 * Finish, which indexes the file entries by name; the reading methods then go through ReadUpTo,
 * which looks the entry up, holds its declared size against a limit and inflates it piece by
 * piece. For writing, BuildZipBytes has libzip write into a memory source and copies the finished
 * bytes out, and WriteZip puts them on disk by way of a temporary file. Opening, reading and
 * building report failure with a log line and a null, nullopt or false result, while Contains and
 * DeclaredSize answer silently.
 */
#include "engine/data/zip_archive.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "engine/core/log.h"

namespace engine {
namespace {

void LogZipError(std::string_view archive, std::string_view problem) {
  std::string text;
  text.append(archive).append(": ").append(problem);
  Debug::LogError(text);
}

std::string ErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // The text must be copied before zip_error_fini, which may free the string that
  // zip_error_strerror points to.
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

std::string ErrorText(zip_error_t* error) { return zip_error_strerror(error); }

std::string Quoted(std::string_view entry) {
  std::string out;
  out.reserve(entry.size() + 2);
  out += '\'';
  out += entry;
  out += '\'';
  return out;
}

// Only the letters of `text` are lowered, so `end` must be given in lower case: "A.PNG" matches
// ".png", but no text would match ".PNG".
bool EndsWith(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i) {
    char c = text[text.size() - end.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != end[i]) return false;
  }
  return true;
}

// The archive's one timestamp. libzip turns it into the DOS date and time of
// the local time zone, so it is built from local time to read back the same
// in every zone.
time_t FixedTimestamp() {
  std::tm tm{};
  tm.tm_year = 2020 - 1900;
  tm.tm_mon = 0;
  tm.tm_mday = 1;
  tm.tm_hour = 0;
  // Lets mktime work out whether daylight saving time applies on that date; a fixed 0 could shift
  // the hour in some zones.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// The process id in the temporary name keeps two processes that write the same path apart; two
// threads of one process would share the name, so such calls must not overlap. On failure the
// temporary file is removed and whatever stood at `path` stays as it was.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    LogZipError(path, std::string("cannot create temporary file: ") + std::strerror(errno));
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    // write may take fewer bytes than offered, so `done` tracks the progress and the loop offers
    // the rest. An interrupted call is repeated from the same place.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  // Flushed before the rename: otherwise a crash could leave the final name on a file whose
  // contents never reached the disk.
  if (ok && ::fsync(fd) != 0) ok = false;
  const int savedErrno = errno;
  // Closed after a failed write too, so the descriptor doesn't leak. A failing close counts as a
  // failed write, since some file systems report write errors only here.
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    LogZipError(path, std::string("cannot write archive: ") + std::strerror(errno ? errno : savedErrno));
    ::unlink(temp.c_str());
  }
  return ok;
}

}  // namespace

// Discarding closes the handle without writing anything. It runs before the members are destroyed,
// so memory_ is still there while libzip lets go of its source.
ZipArchive::~ZipArchive() {
  if (zip_) zip_discard(zip_);
}

std::unique_ptr<ZipArchive> ZipArchive::OpenFile(const std::string& path) {
  // The constructor is private, so std::make_unique can't be used here.
  std::unique_ptr<ZipArchive> archive(new ZipArchive());
  archive->name_ = path;
  int code = 0;
  // ZIP_CHECKCONS makes libzip run extra consistency checks on the archive's structure and refuse
  // to open it when they fail.
  archive->zip_ = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!archive->zip_) {
    LogZipError(path, "cannot open zip archive (" + ErrorText(code) + ")");
    return nullptr;
  }
  return Finish(std::move(archive));
}

std::unique_ptr<ZipArchive> ZipArchive::OpenMemory(std::vector<uint8_t> bytes, std::string name) {
  std::unique_ptr<ZipArchive> archive(new ZipArchive());
  archive->name_ = std::move(name);
  if (bytes.empty()) {
    // libzip would take an empty buffer for an empty archive.
    LogZipError(archive->name_, "cannot open zip archive (no data)");
    return nullptr;
  }
  // Moved into the archive before the source is created, because the source only borrows the
  // pointer (the 0 tells libzip not to free it). memory_ must not change while zip_ is open.
  archive->memory_ = std::move(bytes);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archive->memory_.data(), archive->memory_.size(), 0, &error);
  if (source) {
    archive->zip_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    // libzip takes over the source only when opening succeeds, so after a failure it must be freed
    // here.
    if (!archive->zip_) zip_source_free(source);
  }
  if (!archive->zip_) {
    LogZipError(archive->name_, "cannot open zip archive (" + ErrorText(&error) + ")");
    zip_error_fini(&error);
    return nullptr;
  }
  zip_error_fini(&error);
  return Finish(std::move(archive));
}

// Owns the archive while it works, so returning null for a bad entry also destroys it and closes
// its handle.
std::unique_ptr<ZipArchive> ZipArchive::Finish(std::unique_ptr<ZipArchive> archive) {
  const zip_int64_t count = zip_get_num_entries(archive->zip_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* entry = zip_get_name(archive->zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (!entry) {
      LogZipError(archive->name_, "cannot read the name of entry " + std::to_string(i) + " (" +
                                      zip_strerror(archive->zip_) + ")");
      return nullptr;
    }
    std::string name = entry;
    if (name.empty() || name.back() == '/') continue;  // directories
    // The stored number is libzip's own index, which counts directories too and so can differ from
    // the position in names_: with "a/" and "a/x", the file has index 1 but is names_[0].
    if (!archive->index_.emplace(name, static_cast<uint64_t>(i)).second) {
      LogZipError(archive->name_, "duplicate entry " + Quoted(name));
      return nullptr;
    }
    archive->names_.push_back(std::move(name));
  }
  return archive;
}

bool ZipArchive::Contains(std::string_view entry) const { return index_.count(std::string(entry)) != 0; }

// Although const, reading uses the shared zip_ handle, which libzip doesn't guard, so reads of one
// archive from several threads must not overlap.
std::optional<std::vector<uint8_t>> ZipArchive::Read(std::string_view entry) const {
  return ReadUpTo(entry, maxEntrySize_, {}, 0);
}

std::optional<std::vector<uint8_t>> ZipArchive::Read(std::string_view entry, uint64_t limit,
                                                     std::string_view why) const {
  // The tighter of the two limits applies. `why` is passed on only when the caller's limit is the
  // tighter one, so a refusal by the archive's own cap isn't logged with the wrong reason.
  return ReadUpTo(entry, std::min(limit, maxEntrySize_), limit < maxEntrySize_ ? why : std::string_view{}, 0);
}

std::optional<std::vector<uint8_t>> ZipArchive::ReadPrefix(std::string_view entry, std::size_t bytes) const {
  // A request for 0 bytes is raised to 1 because a prefix of 0 asks ReadUpTo for the whole entry.
  // The entry's full declared size still has to pass maxEntrySize_, however short the prefix.
  return ReadUpTo(entry, maxEntrySize_, {}, bytes == 0 ? 1 : bytes);
}

std::optional<uint64_t> ZipArchive::DeclaredSize(std::string_view entry) const {
  const auto it = index_.find(std::string(entry));
  if (it == index_.end()) return std::nullopt;
  zip_stat_t stat;
  zip_stat_init(&stat);
  // libzip marks in `valid` which fields it filled in; without the size flag, stat.size means
  // nothing.
  if (zip_stat_index(zip_, it->second, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) return std::nullopt;
  return stat.size;
}

// Reads the entry whole (prefix 0), or only its first `prefix` bytes.
std::optional<std::vector<uint8_t>> ZipArchive::ReadUpTo(std::string_view entry, uint64_t limit,
                                                         std::string_view why, std::size_t prefix) const {
  const auto it = index_.find(std::string(entry));
  if (it == index_.end()) {
    LogZipError(name_, "no entry " + Quoted(entry));
    return std::nullopt;
  }
  const zip_uint64_t index = it->second;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(zip_, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
    LogZipError(name_, "entry " + Quoted(entry) + ": cannot read its size (" + zip_strerror(zip_) + ")");
    return std::nullopt;
  }
  if (stat.size > limit) {
    LogZipError(name_, "entry " + Quoted(entry) + " declares " + std::to_string(stat.size) +
                           " bytes, more than the limit of " + std::to_string(limit) +
                           (why.empty() ? std::string() : " (" + std::string(why) + ")"));
    return std::nullopt;
  }
  zip_file_t* file = zip_fopen_index(zip_, index, 0);
  if (!file) {
    LogZipError(name_, "entry " + Quoted(entry) + ": cannot open (" + zip_strerror(zip_) + ")");
    return std::nullopt;
  }
  const uint64_t wanted = prefix > 0 ? std::min<uint64_t>(prefix, stat.size) : stat.size;
  std::vector<uint8_t> data;
  // The declared size is only a claim, so at most 16 MiB is reserved up front. An entry that
  // declares 500 MiB but holds little costs no more than that, and a truly large one grows the
  // vector as data arrives.
  data.reserve(static_cast<size_t>(std::min<uint64_t>(wanted, uint64_t{16} << 20)));
  std::string problem;
  uint8_t chunk[64 * 1024];
  for (;;) {
    // A whole read keeps asking for full chunks even once the declared size is reached, until
    // zip_fread returns 0. That is how surplus data shows up, and libzip compares the checksum at
    // the end of the data. A prefix read stops at `wanted`, so damage further on goes unnoticed.
    const uint64_t room = prefix > 0 ? wanted - data.size() : sizeof chunk;
    if (prefix > 0 && room == 0) break;
    const zip_int64_t n = zip_fread(file, chunk, std::min<uint64_t>(room, sizeof chunk));
    if (n < 0) {
      problem = std::string("damaged data (") + zip_file_strerror(file) + ")";
      break;
    }
    if (n == 0) break;
    // data never grows past stat.size, because this test comes before each insert, so the
    // subtraction can't wrap.
    if (static_cast<uint64_t>(n) > stat.size - data.size()) {
      problem = "holds more data than the " + std::to_string(stat.size) + " bytes it declares";
      break;
    }
    data.insert(data.end(), chunk, chunk + n);
  }
  zip_fclose(file);
  if (problem.empty() && data.size() != wanted)
    problem = "holds " + std::to_string(data.size()) + " bytes, not the " + std::to_string(stat.size) + " it declares";
  if (!problem.empty()) {
    LogZipError(name_, "entry " + Quoted(entry) + ": " + problem);
    return std::nullopt;
  }
  return data;
}

namespace {

// Builds the archive; errors are logged under `what` (the target file's
// path, or "BuildZip").
std::optional<std::vector<uint8_t>> BuildZipBytes(const ZipEntries& entries, std::string_view what) {
  if (entries.empty()) {
    // libzip deletes an archive left without entries: write the bare end
    // record of an empty archive instead.
    std::vector<uint8_t> empty(22, 0);
    // These four bytes are the end record's signature. The other 18 stay zero: no entries, no
    // directory and no comment.
    empty[0] = 'P';
    empty[1] = 'K';
    empty[2] = 5;
    empty[3] = 6;
    return empty;
  }
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!target) {
    LogZipError(what, ErrorText(&error));
    zip_error_fini(&error);
    return std::nullopt;
  }
  zip_source_keep(target);  // stays alive after zip_close so the bytes can be read back
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  if (!archive) {
    LogZipError(what, ErrorText(&error));
    zip_error_fini(&error);
    // Two references are dropped: the one from creation, which the failed open didn't take over,
    // and the one added by zip_source_keep.
    zip_source_free(target);
    zip_source_free(target);
    return std::nullopt;
  }
  zip_error_fini(&error);

  const time_t stamp = FixedTimestamp();
  std::string problem;
  for (const auto& [name, bytes] : entries) {
    // A name ending in '/' stands for a directory, which Finish would leave out when the archive
    // is read again.
    if (name.empty() || name.back() == '/') {
      problem = "entry name " + Quoted(name) + " is not a file name";
      break;
    }
    // The source borrows the entry's bytes, and libzip reads them only in zip_close, so `entries`
    // must stay unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (!source) {
      problem = "entry " + Quoted(name) + ": " + zip_strerror(archive);
      break;
    }
    // Without the overwrite flag libzip refuses a name already added, which is how duplicates are
    // found. On success the archive owns the source; on failure it is still ours to free.
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      const bool duplicate = zip_error_code_zip(zip_get_error(archive)) == ZIP_ER_EXISTS;
      problem = duplicate ? "duplicate entry " + Quoted(name) : "entry " + Quoted(name) + ": " + zip_strerror(archive);
      zip_source_free(source);
      break;
    }
    const auto at = static_cast<zip_uint64_t>(index);
    // These formats are compressed already, so deflating them would cost time and save next to
    // nothing.
    const bool packed = EndsWith(name, ".png") || EndsWith(name, ".jpg") || EndsWith(name, ".jpeg");
    // The fixed time keeps the moment of building out of the archive. The attributes, in the upper
    // 16 bits, mark a regular file with mode 0644 for Unix unpackers.
    if (zip_set_file_compression(archive, at, packed ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9) != 0 ||
        zip_file_set_mtime(archive, at, stamp, 0) != 0 ||
        zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, 0100644u << 16) != 0) {
      problem = "entry " + Quoted(name) + ": " + zip_strerror(archive);
      break;
    }
  }
  // The compressing and writing happens here, so errors in any entry's data may surface only now.
  // Success frees the archive; failure leaves it open for the discard below.
  if (problem.empty() && zip_close(archive) != 0) problem = zip_strerror(archive);
  if (!problem.empty()) {
    zip_discard(archive);
    zip_source_free(target);
    LogZipError(what, problem);
    return std::nullopt;
  }

  std::vector<uint8_t> out;
  zip_stat_t stat;
  zip_stat_init(&stat);
  bool ok = zip_source_open(target) == 0;
  if (ok) {
    ok = zip_source_stat(target, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0;
    if (ok) {
      out.resize(stat.size);
      ok = zip_source_read(target, out.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
    }
    zip_source_close(target);
  }
  // Drops the reference kept since before the archive was opened, which frees the memory source;
  // `out` is a separate copy.
  zip_source_free(target);
  if (!ok) {
    LogZipError(what, "cannot read back the built archive");
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> BuildZip(const ZipEntries& entries) { return BuildZipBytes(entries, "BuildZip"); }

bool WriteZip(const std::string& path, const ZipEntries& entries) {
  std::optional<std::vector<uint8_t>> bytes = BuildZipBytes(entries, path);
  // When building fails, the && stops here and the existing file at `path` isn't touched.
  return bytes && WriteFileAtomically(path, *bytes);
}

}  // namespace engine
