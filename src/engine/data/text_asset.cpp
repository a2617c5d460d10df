/*
 * Stores an asset's bytes once and serves the text as a view into them, so the view is good only
 * while the asset lives.
 */
#include "engine/data/text_asset.h"

namespace engine {

TextAsset::TextAsset(std::string name, std::vector<std::uint8_t> bytes)
    : Object(std::move(name)), bytes_(std::move(bytes)) {}

std::unique_ptr<TextAsset> TextAsset::FromText(std::string name, std::string_view text) {
  return std::make_unique<TextAsset>(std::move(name), std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string_view TextAsset::text() const {
  std::string_view all(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
  // char may be signed; without the casts 0xEF would compare as a negative number and never match.
  if (all.size() >= 3 && static_cast<unsigned char>(all[0]) == 0xEF && static_cast<unsigned char>(all[1]) == 0xBB &&
      static_cast<unsigned char>(all[2]) == 0xBF)
    all.remove_prefix(3);
  return all;
}

}  // namespace engine
