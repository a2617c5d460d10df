// TextAsset: a file of the resources folder or of a bundle, as text (UTF-8,
// the byte-order mark stripped) and as the raw bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class TextAsset : public Object {
 public:
  static constexpr const char* kTypeName = "TextAsset";

  TextAsset() = default;
  TextAsset(std::string name, std::vector<std::uint8_t> bytes);
  // A text made in code (no byte-order mark involved).
  static std::unique_ptr<TextAsset> FromText(std::string name, std::string_view text);

  const char* TypeName() const override { return kTypeName; }

  // The contents as text, without a leading UTF-8 byte-order mark.
  std::string_view text() const;
  // The contents exactly as stored, byte-order mark included.
  std::span<const std::uint8_t> bytes() const { return bytes_; }
  std::size_t dataSize() const { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace engine
