// The pre-parsed form of a text table (docs/text-tables.md):
//
//   offset  size  content
//   0       4     magic "LKIT"
//   4       2     version, 1 (unsigned, little-endian)
//   6       2     reserved, 0
//   8       4     number of entries (unsigned, little-endian)
//   12      4     payload length in bytes (unsigned, little-endian)
//   16      4     CRC-32 of the payload (unsigned, little-endian)
//   20      ...   payload: the entries, each a key string then a text string
//
// A string is its byte length as an unsigned varint (7-bit groups, lowest
// first, high bit set when another group follows; at most 5 bytes) followed
// by that many bytes of UTF-8. One entry per variant, keys in table order.
#include <zlib.h>

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/data/atomic_file.h"
#include "engine/data/text_asset.h"
#include "support/text/text_locale.h"
#include "support/text/text_util.h"

namespace Nivo::Txt {
namespace {

constexpr std::uint8_t kMagic[4] = {'L', 'K', 'I', 'T'};
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kHeaderSize = 20;

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void SetU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t GetU32(std::span<const std::uint8_t> in, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[at + static_cast<std::size_t>(i)]) << (8 * i);
  return v;
}
std::uint16_t GetU16(std::span<const std::uint8_t> in, std::size_t at) {
  return static_cast<std::uint16_t>(in[at] | (in[at + 1] << 8));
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

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes the length as a uInt: feed large payloads in pieces.
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t piece = std::min<std::size_t>(bytes.size() - done, 1u << 30);
    crc = crc32(crc, bytes.data() + done, static_cast<uInt>(piece));
    done += piece;
  }
  return static_cast<std::uint32_t>(crc);
}

// Reads the payload's strings with every bound checked.
class PayloadReader {
 public:
  explicit PayloadReader(std::span<const std::uint8_t> payload) : in_(payload) {}

  bool ReadString(std::string_view* out, std::string* problem) {
    std::uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
      if (pos_ >= in_.size()) {
        *problem = "a string length runs past the end at byte " + std::to_string(kHeaderSize + pos_);
        return false;
      }
      if (shift > 28) {
        *problem = "a string length is too long at byte " + std::to_string(kHeaderSize + pos_);
        return false;
      }
      const std::uint8_t b = in_[pos_++];
      length |= static_cast<std::uint32_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    if (length > in_.size() - pos_) {
      *problem = "a string of " + std::to_string(length) + " bytes runs past the end at byte " +
                 std::to_string(kHeaderSize + pos_);
      return false;
    }
    *out = std::string_view(reinterpret_cast<const char*>(in_.data() + pos_), length);
    if (!IsValidUtf8(*out)) {
      *problem = "a string is not UTF-8 at byte " + std::to_string(kHeaderSize + pos_);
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
  if (bytes.size() < kHeaderSize) {
    *problem = "only " + std::to_string(bytes.size()) + " bytes, shorter than the header";
    return false;
  }
  if (!std::equal(kMagic, kMagic + 4, bytes.begin())) {
    *problem = "not a pre-parsed text table (bad magic)";
    return false;
  }
  const std::uint16_t version = GetU16(bytes, 4);
  if (version != kVersion) {
    *problem = "unsupported version " + std::to_string(version);
    return false;
  }
  if (GetU16(bytes, 6) != 0) {
    *problem = "reserved header field is not 0";
    return false;
  }
  const std::uint32_t count = GetU32(bytes, 8);
  const std::uint32_t length = GetU32(bytes, 12);
  const std::uint32_t checksum = GetU32(bytes, 16);
  const std::span<const std::uint8_t> payload = bytes.subspan(kHeaderSize);
  if (length != payload.size()) {
    *problem = "payload length is " + std::to_string(length) + " bytes but " + std::to_string(payload.size()) +
               " follow the header";
    return false;
  }
  // Each entry takes at least two bytes (two empty strings).
  if (count > payload.size() / 2) {
    *problem = std::to_string(count) + " entries can't fit in " + std::to_string(payload.size()) + " bytes";
    return false;
  }
  if (Crc32(payload) != checksum) {
    *problem = "checksum mismatch";
    return false;
  }
  PayloadReader reader(payload);
  for (std::uint32_t i = 0; i < count; ++i) {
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
  std::vector<std::uint8_t> out(kMagic, kMagic + 4);
  PutU16(out, kVersion);
  PutU16(out, 0);
  PutU32(out, 0);  // count
  PutU32(out, 0);  // length
  PutU32(out, 0);  // checksum
  std::uint32_t count = 0;
  if (textTable)
    for (const auto& [key, info] : textTable->entries())
      for (const std::string& text : info.textList) {
        PutString(out, key);
        PutString(out, text);
        ++count;
      }
  const std::span<const std::uint8_t> payload(out.data() + kHeaderSize, out.size() - kHeaderSize);
  SetU32(out, 8, count);
  SetU32(out, 12, static_cast<std::uint32_t>(payload.size()));
  SetU32(out, 16, Crc32(payload));
  return out;
}

bool TextLocale::BinarizeFile(const std::string& targetFilename, engine::SystemLanguage /*language*/) const {
  const std::vector<std::uint8_t> bytes = ToBinary();
  if (bytes.size() - kHeaderSize > std::numeric_limits<std::uint32_t>::max()) {
    engine::Debug::LogError("DESIGN> Text table " + SourceName({}) + " is too large to pre-parse");
    return false;
  }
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
