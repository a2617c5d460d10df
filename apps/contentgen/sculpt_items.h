// The models of the molding step: each level's item (a cupcake, a teddy
// bear, a vase) and the rough lump of dough it is molded from, as one mesh
// whose base shape is the item and whose blend shape "Lump" (at weight 100)
// is the lump. Both shapes share one sphere-like grid of vertices, so every
// vertex of the lump has its place on the item.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "glb_writer.h"

namespace contentgen {

struct SculptItemOptions {
  std::string name = "item";
  // "cupcake", "teddy" or "vase".
  std::string item = "cupcake";
  int rings = 48;     // latitude bands, bottom to top
  int segments = 64;  // longitude bands
  glm::vec4 color{0.95f, 0.78f, 0.82f, 1.0f};
};

// The item names MakeSculptItemModel knows.
bool IsSculptItem(const std::string& item);
// One node "Body" showing the mesh; the mesh is named options.name.
GlbModel MakeSculptItemModel(const SculptItemOptions& options);

}  // namespace contentgen
