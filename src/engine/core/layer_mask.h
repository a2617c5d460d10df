// LayerMask: a set of the 32 object layers as bits, and the table of layer
// names (the built-in "Default", "TransparentFX", "Ignore Raycast", "Water"
// and "UI" at 0, 1, 2, 4 and 5, plus the names the project sets).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

struct LayerMask {
  static constexpr int kLayerCount = 32;

  int value = 0;

  LayerMask() = default;
  LayerMask(int bits) : value(bits) {}  // NOLINT: masks read as plain ints
  operator int() const { return value; }

  bool Contains(int layer) const {
    return layer >= 0 && layer < kLayerCount && ((static_cast<unsigned>(value) >> layer) & 1u) != 0;
  }

  // The layer with this name, or -1 when no layer has it.
  static int NameToLayer(std::string_view name);
  // The name of a layer; empty for an unnamed or out-of-range layer.
  static std::string LayerToName(int layer);
  // The mask of the named layers; unknown names add nothing.
  static int GetMask(std::initializer_list<std::string_view> names);
  static int GetMask(const std::vector<std::string>& names);
  template <class... Names>
  static int GetMask(const Names&... names)
    requires(sizeof...(Names) > 0 && (std::is_convertible_v<const Names&, std::string_view> && ...))
  {
    return GetMask({std::string_view(names)...});
  }

  // Names a layer (an empty name clears it). Out-of-range layers log an error.
  static bool SetLayerName(int layer, std::string name);
  // Back to the built-in names only.
  static void ResetLayerNames();
};

}  // namespace engine
