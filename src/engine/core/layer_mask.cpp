/*
 * Keeps one table of layer names for the whole program and turns names into layer numbers and bit
 * masks. Renaming a layer changes later lookups, while masks already built are plain bits and stay
 * as they are.
 */
#include "engine/core/layer_mask.h"

#include <array>

#include "engine/core/log.h"

namespace engine {
namespace {

using NameTable = std::array<std::string, LayerMask::kLayerCount>;

NameTable BuiltInNames() {
  // Slots not set here, such as 3 and 6 to 31, stay empty, which means unnamed.
  NameTable names;
  names[0] = "Default";
  names[1] = "TransparentFX";
  names[2] = "Ignore Raycast";
  names[4] = "Water";
  names[5] = "UI";
  return names;
}

NameTable& Names() {
  static NameTable names = BuiltInNames();
  return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Without this test an empty name would match the first unnamed slot.
  if (name.empty()) return -1;
  const NameTable& names = Names();
  // Names may repeat, since SetLayerName doesn't compare them; the lowest layer wins.
  for (int i = 0; i < kLayerCount; ++i)
    if (names[i] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return Names()[layer];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  unsigned mask = 0;
  for (std::string_view name : names) {
    int layer = NameToLayer(name);
    // "Default" and "UI" give 1 | 32 = 33. The shift is unsigned so that layer 31 fits, and -1
    // must never reach it.
    if (layer >= 0) mask |= 1u << layer;
  }
  return static_cast<int>(mask);
}

int LayerMask::GetMask(const std::vector<std::string>& names) {
  unsigned mask = 0;
  for (const std::string& name : names) {
    int layer = NameToLayer(name);
    if (layer >= 0) mask |= 1u << layer;
  }
  return static_cast<int>(mask);
}

bool LayerMask::SetLayerName(int layer, std::string name) {
  if (layer < 0 || layer >= kLayerCount) {
    Debug::LogError("LayerMask: layer " + std::to_string(layer) + " is out of range (0 to 31); name '" + name +
                    "' not set");
    return false;
  }
  Names()[layer] = std::move(name);
  return true;
}

void LayerMask::ResetLayerNames() { Names() = BuiltInNames(); }

}  // namespace engine
