// The pre-parsed form of a text table (docs/text-tables.md):
//
//   offset  size  content
//   0       4     N, the number of entries (signed 32-bit, little-endian)
//   4       ...   N entries, each a key string then a text string
//
// A string is its byte length as an unsigned varint (7-bit groups, lowest
// first, high bit set when another group follows; at most 5 bytes) followed
// by that many bytes of UTF-8. One entry per variant, keys in table order.
// There is no checksum: damage is found by the bounds checks alone.
#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/data/atomic_file.h"
#include "engine/data/text_asset.h"
#include "support/text/text_locale.h"
#include "support/text/text_util.h"

namespace Nivo::Txt {
namespace {

constexpr std::size_t kCountSize = 4;

void PutI32(std::vector<std::uint8_t>& out, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::int32_t GetI32(std::span<const std::uint8_t> in) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[static_cast<std::size_t>(i)]) << (8 * i);
  return static_cast<std::int32_t>(v);
}

void PutString(std::vector<std::uint8_t>& out, std::string_view s) {
  auto n = static_cast<std::uint32_t>(s.size());
  while (n >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(n | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(n));
  out.insert(out.end(), s.begin(), s.end());
}

// Reads the entries' strings with every bound checked.
class EntryReader {
 public:
  explicit EntryReader(std::span<const std::uint8_t> entries) : in_(entries) {}

  bool ReadString(std::string_view* out, std::string* problem) {
    std::uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
      if (pos_ >= in_.size()) {
        *problem = "a string length runs past the end at byte " + std::to_string(kCountSize + pos_);
        return false;
      }
      if (shift > 28) {
        *problem = "a string length is too long at byte " + std::to_string(kCountSize + pos_);
        return false;
      }
      const std::uint8_t b = in_[pos_++];
      length |= static_cast<std::uint32_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    if (length > in_.size() - pos_) {
      *problem = "a string of " + std::to_string(length) + " bytes runs past the end at byte " +
                 std::to_string(kCountSize + pos_);
      return false;
    }
    *out = std::string_view(reinterpret_cast<const char*>(in_.data() + pos_), length);
    if (!IsValidUtf8(*out)) {
      *problem = "a string is not UTF-8 at byte " + std::to_string(kCountSize + pos_);
      return false;
    }
    pos_ += length;
    return true;
  }
  std::size_t remaining() const { return in_.size() - pos_; }

 private:
  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
};

// Parses the whole form into `table`; false with the reason otherwise.
bool ParseBinary(std::span<const std::uint8_t> bytes, TextLocale::TextTable& table, std::string* problem) {
  if (bytes.size() < kCountSize) {
    *problem = "only " + std::to_string(bytes.size()) + " bytes, too short for the entry count";
    return false;
  }
  const std::int32_t count = GetI32(bytes);
  if (count < 0) {
    *problem = "negative entry count " + std::to_string(count);
    return false;
  }
  const std::span<const std::uint8_t> entries = bytes.subspan(kCountSize);
  // Each entry takes at least two bytes (two empty strings).
  if (static_cast<std::size_t>(count) > entries.size() / 2) {
    *problem = std::to_string(count) + " entries can't fit in " + std::to_string(entries.size()) + " bytes";
    return false;
  }
  EntryReader reader(entries);
  for (std::int32_t i = 0; i < count; ++i) {
    std::string_view key;
    std::string_view text;
    if (!reader.ReadString(&key, problem) || !reader.ReadString(&text, problem)) return false;
    table.GetOrAdd(FoldVariantKey(key)).textList.emplace_back(text);
  }
  if (reader.remaining() != 0) {
    *problem = std::to_string(reader.remaining()) + " bytes after the last entry";
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> TextLocale::ToBinary() const {
  std::size_t count = 0;
  if (textTable)
    for (const auto& [key, info] : textTable->entries()) count += info.textList.size();
  std::vector<std::uint8_t> out;
  PutI32(out, static_cast<std::int32_t>(std::min<std::size_t>(count, std::numeric_limits<std::int32_t>::max())));
  if (textTable)
    for (const auto& [key, info] : textTable->entries())
      for (const std::string& text : info.textList) {
        PutString(out, key);
        PutString(out, text);
      }
  return out;
}

bool TextLocale::BinarizeFile(const std::string& targetFilename, engine::SystemLanguage /*language*/) const {
  std::size_t count = 0;
  if (textTable)
    for (const auto& [key, info] : textTable->entries()) count += info.textList.size();
  if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    engine::Debug::LogError("DESIGN> Text table " + SourceName({}) + " is too large to pre-parse");
    return false;
  }
  const std::vector<std::uint8_t> bytes = ToBinary();
  std::string error;
  engine::FileIdentity written;
  if (!engine::ReplaceFileAtomically(targetFilename,
                                     std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), "",
                                     &written, &error)) {
    engine::Debug::LogError("DESIGN> Couldn't write pre-parsed text table " + targetFilename + ": " + error);
    return false;
  }
  return true;
}

bool TextLocale::LoadLanguageDataBin(const engine::TextAsset* textAsset, std::string_view language) {
  if (!textAsset) return false;
  return LoadLanguageDataBin(textAsset->bytes(), language, textAsset->name());
}

bool TextLocale::LoadLanguageDataBin(std::span<const std::uint8_t> bytes, std::string_view /*language*/,
                                     std::string_view source) {
  if (bytes.empty()) return false;
  TextTable parsed(2048);
  std::string problem;
  if (!ParseBinary(bytes, parsed, &problem)) {
    engine::Debug::LogError("DESIGN> Corrupt pre-parsed text table " + SourceName(source) + ": " + problem);
    return false;
  }
  textTable = std::move(parsed);
  return true;
}

}  // namespace Nivo::Txt
