// A read-only zip archive (an asset bundle's container) opened from a file or
// from bytes in memory, plus the writer the content builder packs bundles with.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct zip;

namespace engine {

class ZipArchive {
 public:
  // Entries declared larger than this are refused by Read.
  static constexpr uint64_t kDefaultMaxEntrySize = uint64_t{512} << 20;

  // Null (with one logged error naming the archive) when the file is missing
  // or not a consistent zip archive. Duplicate entry names are refused.
  static std::unique_ptr<ZipArchive> OpenFile(const std::string& path);
  // The archive keeps the bytes; `name` is used in messages.
  static std::unique_ptr<ZipArchive> OpenMemory(std::vector<uint8_t> bytes, std::string name);

  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  const std::string& name() const { return name_; }
  // File entries in archive order (directory entries are left out).
  const std::vector<std::string>& names() const { return names_; }
  bool Contains(std::string_view entry) const;

  // The entry's bytes, or nullopt with one logged error naming the archive and
  // the entry (missing, too large, damaged, encrypted). The declared size is
  // checked against the cap first and against the bytes actually inflated.
  std::optional<std::vector<uint8_t>> Read(std::string_view entry) const;
  // The same, refusing an entry that declares more than `limit` bytes (what
  // the asset's own header allows) before inflating anything.
  std::optional<std::vector<uint8_t>> Read(std::string_view entry, uint64_t limit, std::string_view why) const;
  // At most the first `bytes` bytes of the entry (fewer when it is shorter),
  // inflating no more than that; nullopt with a logged error when unreadable.
  std::optional<std::vector<uint8_t>> ReadPrefix(std::string_view entry, std::size_t bytes) const;
  // The size the entry declares; nullopt when it is missing or unreadable.
  std::optional<uint64_t> DeclaredSize(std::string_view entry) const;

  uint64_t maxEntrySize() const { return maxEntrySize_; }
  void setMaxEntrySize(uint64_t bytes) { maxEntrySize_ = bytes; }

 private:
  ZipArchive() = default;
  static std::unique_ptr<ZipArchive> Finish(std::unique_ptr<ZipArchive> archive);
  std::optional<std::vector<uint8_t>> ReadUpTo(std::string_view entry, uint64_t limit, std::string_view why,
                                               std::size_t prefix) const;

  std::string name_;
  std::vector<uint8_t> memory_;  // the bytes an in-memory archive reads from
  zip* zip_ = nullptr;
  std::vector<std::string> names_;
  std::unordered_map<std::string, uint64_t> index_;
  uint64_t maxEntrySize_ = kDefaultMaxEntrySize;
};

using ZipEntries = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Builds a zip archive in memory: entries in the given order, fixed
// timestamps (2020-01-01 00:00), deflated except for PNG and JPEG files, which
// are stored. Nullopt with a logged error on empty or duplicate names.
std::optional<std::vector<uint8_t>> BuildZip(const ZipEntries& entries);

// BuildZip, then writes the file atomically (temporary file in the same
// folder, flushed to disk, renamed over `path`). False with a logged error.
bool WriteZip(const std::string& path, const ZipEntries& entries);

}  // namespace engine
