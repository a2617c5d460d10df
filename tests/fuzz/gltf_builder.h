// GltfBuilder: writes small glTF files for the data-layer tests and the fuzz
// seeds: a document, its one binary buffer filled by views and accessors, and
// the two ways out (.gltf text with the buffer inline as base64, and .glb).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fixtures {

inline std::string Base64(const std::vector<uint8_t>& bytes) {
  static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n = uint32_t{bytes[i]} << 16 | (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                       (i + 2 < bytes.size() ? uint32_t{bytes[i + 2]} : 0);
    out += kDigits[n >> 18 & 63];
    out += kDigits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

struct GltfBuilder {
  nlohmann::json doc = {{"asset", {{"version", "2.0"}}}};
  std::vector<uint8_t> bin;

  // A buffer view of `size` bytes at the next 4-byte boundary; its index.
  int AddView(const void* data, size_t size) {
    while (bin.size() % 4 != 0) bin.push_back(0);
    const size_t offset = bin.size();
    bin.insert(bin.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
    return static_cast<int>(doc["bufferViews"].size()) - 1;
  }
  // An accessor over a view of `values`, `components` to an element; its index.
  template <typename T>
  int AddAccessor(const std::vector<T>& values, const char* type, int components, int componentType) {
    const int view = AddView(values.data(), values.size() * sizeof(T));
    doc["accessors"].push_back({{"bufferView", view},
                                {"componentType", componentType},
                                {"count", values.size() / components},
                                {"type", type}});
    return static_cast<int>(doc["accessors"].size()) - 1;
  }
  int Floats(const std::vector<float>& v, const char* type, int components) {
    return AddAccessor(v, type, components, 5126);
  }

  std::vector<uint8_t> Gltf() const {
    nlohmann::json d = doc;
    d["buffers"] = {{{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bin)}}};
    const std::string text = d.dump();
    return {text.begin(), text.end()};
  }
  std::vector<uint8_t> Glb() const {
    nlohmann::json d = doc;
    d["buffers"] = {{{"byteLength", bin.size()}}};
    std::string text = d.dump();
    while (text.size() % 4 != 0) text += ' ';
    std::vector<uint8_t> body = bin;
    while (body.size() % 4 != 0) body.push_back(0);
    std::vector<uint8_t> out = {'g', 'l', 'T', 'F'};
    auto put = [&out](uint32_t v) {
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(2);
    put(static_cast<uint32_t>(12 + 8 + text.size() + 8 + body.size()));
    put(static_cast<uint32_t>(text.size()));
    put(0x4E4F534A);  // "JSON"
    out.insert(out.end(), text.begin(), text.end());
    put(static_cast<uint32_t>(body.size()));
    put(0x004E4942);  // "BIN\0"
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }
};

}  // namespace fixtures
