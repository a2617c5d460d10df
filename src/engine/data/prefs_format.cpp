/*
 * Turns the map of values into checksummed JSON text and back. SerializePrefs builds a JSON object
 * of entries, computes a CRC over its compact form and then writes a more readable layout by hand.
 * ParsePrefs checks nesting, syntax, header fields, entry count and checksum in that order before
 * converting entries, and hands over values only when the whole text passes. Both sides compute
 * the checksum through CanonicalEntries, so a change there invalidates stored files.
 */
#include "engine/data/prefs_format.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

using nlohmann::json;

// ParsePrefs demands an exact match of both name and version, so changing either makes existing
// files unreadable to it.
constexpr const char* kFormatName = "craft-prefs";
constexpr int kFormatVersion = 1;
// Object nesting of the format: document, entries, entry. Deeper input is
// refused before it is parsed.
constexpr int kMaxDepth = 3;

// Entry i is the CRC effect of one byte, shifted out lowest bit first. For i = 128, seven plain
// shifts leave 1 and the eighth gives 0xEDB88320.
std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

// Zero-padded to a fixed width so that checksums compare as text: 0x1A becomes "0000001a". The
// ninth byte holds the terminator.
std::string Hex8(std::uint32_t v) {
  char buffer[9];
  std::snprintf(buffer, sizeof buffer, "%08x", v);
  return buffer;
}

// Floats are written as the double of the same value, which the JSON number
// carries exactly; values JSON cannot hold are written as names.
json FloatToJson(float f) {
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
  return static_cast<double>(f);
}

bool FloatFromJson(const json& j, float* out) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s == "NaN") *out = std::numeric_limits<float>::quiet_NaN();
    else if (s == "Infinity") *out = std::numeric_limits<float>::infinity();
    else if (s == "-Infinity") *out = -std::numeric_limits<float>::infinity();
    else return false;
    return true;
  }
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  // A number such as 1e39 is refused here, since converting a double beyond float's range is
  // undefined behaviour.
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
  *out = static_cast<float>(d);
  return true;
}

// The member name records the type, so int 5 becomes {"int":5}. A new type needs a branch both
// here and in EntryFromJson.
json EntryToJson(const PrefValue& value) {
  json entry = json::object();
  if (const int* i = std::get_if<int>(&value)) entry["int"] = *i;
  else if (const float* f = std::get_if<float>(&value)) entry["float"] = FloatToJson(*f);
  else entry["string"] = std::get<std::string>(value);
  return entry;
}

// Reads one entry; "" on success, else what is wrong with it.
std::string EntryFromJson(const json& entry, PrefValue* value) {
  if (!entry.is_object() || entry.size() != 1) return "is not an object with one typed value";
  const auto member = entry.begin();
  const std::string& type = member.key();
  const json& v = member.value();
  if (type == "int") {
    if (!v.is_number_integer()) return "has an int value that is not a whole number";
    // The parser holds non-negative integers as unsigned and negative ones as signed, hence two
    // range checks. 2147483648 is refused, while -2147483648 passes with a 32-bit int.
    if (v.is_number_unsigned()) {
      if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        return "has an int value out of range";
    } else {
      const std::int64_t i = v.get<std::int64_t>();
      if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        return "has an int value out of range";
    }
    *value = v.get<int>();
    return {};
  }
  if (type == "float") {
    float f = 0;
    if (!FloatFromJson(v, &f)) return "has a float value that is not a float";
    *value = f;
    return {};
  }
  if (type == "string") {
    if (!v.is_string()) return "has a string value that is not a string";
    *value = v.get<std::string>();
    return {};
  }
  return "has the unknown type \"" + type + "\"";
}

// The deepest nesting of objects and arrays, outside string literals. Checked
// before parsing so that hostile input cannot make the parser build (and then
// tear down) a tree of unbounded depth.
int NestingDepth(std::string_view text) {
  // The text {"entries":{"a":{"int":1}}} gives 3. Mismatched brackets are not reported here; the
  // parser refuses them.
  int depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so that \" does not end the string and brackets after it are
      // not counted.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > deepest) deepest = depth;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

// Text that is not UTF-8 (which callers are to prevent) is written with
// replacement characters instead of failing.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// The bytes the checksum covers: the entries object written compactly, keys
// in byte order.
std::string CanonicalEntries(const json& entries) { return Dump(entries); }

// Text from a file for a log line: quoted JSON text, cut short when long.
std::string Quote(const std::string& text) {
  std::string quoted = Dump(json(text));
  // Cutting at 57 bytes and adding three dots keeps the result within 60. If byte 57 lies inside a
  // multi-byte character, the loop moves back to that character's first byte; the closing quote is
  // lost in the cut.
  if (quoted.size() > 60) {
    std::size_t cut = 57;
    while (cut > 0 && (static_cast<unsigned char>(quoted[cut]) & 0xC0u) == 0x80u) --cut;  // whole characters
    quoted = quoted.substr(0, cut) + "...";
  }
  return quoted;
}

}  // namespace

// Standard reflected CRC-32, one table step per byte. Empty input gives 0, because the two
// inversions cancel out.
std::uint32_t Crc32(std::string_view bytes) {
  static const std::array<std::uint32_t, 256> table = MakeCrcTable();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Decodes one character per round and checks the resulting code point. The bytes E2 82 AC give 2,
// then 0x82, then 0x20AC, which is accepted. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra = 0;
    std::uint32_t cp = 0;
    // Lead bytes C0 and C1 could only start overlong forms, so leaving them out here means the
    // overlong test below needs no two-byte case.
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07u;
    } else {
      return false;
    }
    // The character needs extra + 1 bytes. This must come before the loop, which would otherwise
    // read past the end of the text.
    if (end - p <= extra) return false;
    for (int k = 1; k <= extra; ++k) {
      if ((p[k] & 0xC0u) != 0x80u) return false;
      cp = (cp << 6) | (p[k] & 0x3Fu);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000)) return false;  // overlong
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;                               // surrogate
    // Still needed after the lead byte test, since F4 followed by 90 or more decodes above the
    // Unicode limit.
    if (cp > 0x10FFFF) return false;
    p += extra + 1;
  }
  return true;
}

std::string SerializePrefs(const PrefMap& values) {
  json entries = json::object();
  for (const auto& [key, value] : values) entries[key] = EntryToJson(value);
  // The checksum covers this compact form and not the layout written below. For one int the CRC is
  // taken over {"coins":{"int":5}}, while the file shows spaces and line breaks.
  const std::string canonical = CanonicalEntries(entries);

  // One entry a line, so that the file reads and diffs well.
  std::string text;
  text.reserve(canonical.size() + 32 * values.size() + 128);
  text += "{\n";
  text += "  \"format\": \"" + std::string(kFormatName) + "\",\n";
  text += "  \"version\": " + std::to_string(kFormatVersion) + ",\n";
  text += "  \"count\": " + std::to_string(values.size()) + ",\n";
  text += "  \"crc32\": \"" + Hex8(Crc32(canonical)) + "\",\n";
  text += "  \"entries\": {";
  bool first = true;
  for (const auto& [key, entry] : entries.items()) {
    // The separator goes before each entry, so no comma follows the last one, which JSON would not
    // allow.
    text += first ? "\n    " : ",\n    ";
    first = false;
    const auto member = entry.begin();
    text += Dump(json(key));
    text += ": {\"" + member.key() + "\": " + Dump(member.value()) + "}";
  }
  // An empty store closes its brace on the same line, giving "entries": {}.
  text += first ? "}\n" : "\n  }\n";
  text += "}\n";
  return text;
}

// `values` is cleared at the start and filled only at the very end, so on failure the caller gets
// an empty map and never a partial one.
bool ParsePrefs(std::string_view text, PrefMap* values, std::string* problem) {
  values->clear();
  if (text.empty()) {
    *problem = "the file is empty";
    return false;
  }
  // Must stay ahead of json::parse, which would already build the nested tree.
  if (NestingDepth(text) > kMaxDepth) {
    *problem = "its values are nested deeper than the format allows";
    return false;
  }
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const std::exception& e) {
    *problem = std::string("it is not valid JSON (") + e.what() + ")";
    return false;
  }
  if (!doc.is_object()) {
    *problem = "the top level is not a JSON object";
    return false;
  }
  const auto format = doc.find("format");
  if (format == doc.end() || *format != kFormatName) {
    *problem = "the \"format\" field is not \"" + std::string(kFormatName) + "\"";
    return false;
  }
  const auto version = doc.find("version");
  if (version == doc.end() || !version->is_number_integer()) {
    *problem = "the \"version\" field is missing or not a whole number";
    return false;
  }
  if (*version != kFormatVersion) {
    *problem = "it has format version " + version->dump() + "; this build reads version " +
               std::to_string(kFormatVersion);
    return false;
  }
  const auto entries = doc.find("entries");
  if (entries == doc.end() || !entries->is_object()) {
    *problem = "the \"entries\" object is missing";
    return false;
  }
  const auto count = doc.find("count");
  if (count == doc.end() || !count->is_number_unsigned()) {
    *problem = "the \"count\" field is missing or not a whole number";
    return false;
  }
  // Compares with the number of entries parsed, so a whole entry lost from the file is reported as
  // such before the checksum is tried.
  if (count->get<std::uint64_t>() != entries->size()) {
    *problem = "it holds " + std::to_string(entries->size()) + " entries where its count says " + count->dump() +
               " (the file was cut short or damaged)";
    return false;
  }
  const auto crc = doc.find("crc32");
  if (crc == doc.end() || !crc->is_string()) {
    *problem = "the \"crc32\" field is missing or not a string";
    return false;
  }
  // Recomputed from the parsed entries, so altered spacing in the file does not matter but a
  // changed key or value does. The header fields are not covered.
  const std::string actual = Hex8(Crc32(CanonicalEntries(*entries)));
  std::string stored = crc->get<std::string>();
  // Hex8 writes lower case, so a stored checksum in capitals is lowered first and still matches.
  for (char& c : stored)
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  if (stored != actual) {
    *problem = "its checksum does not match its entries (stored " + Quote(stored) + ", computed \"" + actual +
               "\"; the file was damaged)";
    return false;
  }
  // Collected separately so that a faulty entry midway discards those already read.
  PrefMap read;
  for (const auto& [key, entry] : entries->items()) {
    PrefValue value;
    const std::string fault = EntryFromJson(entry, &value);
    if (!fault.empty()) {
      *problem = "the entry " + Quote(key) + " " + fault;
      return false;
    }
    // Entries come in key order, so the end is the natural hint for each insertion; a wrong hint
    // would cost time but not correctness.
    read.emplace_hint(read.end(), key, std::move(value));
  }
  *values = std::move(read);
  return true;
}

}  // namespace engine
