#include "support/text/lockit_files.h"

#include "engine/data/resources.h"
#include "engine/data/text_asset.h"

namespace Nivo::Txt {

std::optional<std::string> LoadLockitResource(std::string_view path) {
  engine::TextAsset* asset = engine::Resources::Load<engine::TextAsset>(path);
  if (!asset) return std::nullopt;
  const std::span<const std::uint8_t> bytes = asset->bytes();
  std::string copy(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The table keeps its own copy of what it needs: the asset goes, and a
  // reload reads the file again.
  engine::Resources::UnloadAsset(asset);
  return copy;
}

}  // namespace Nivo::Txt
