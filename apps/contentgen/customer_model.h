// The customer character of the sample content: a procedurally built,
// skinned figure (ellipsoid body parts, each following one bone of a
// 17-bone skeleton whose head bone is "TP Neck" and whose hands are "TP L
// Hand" and "TP R Hand"), facing +z, with the clips its animator controller
// plays: "Walking", "Idle", "IdleWave", "IdleHappy", "IdleNeutral",
// "IdleUnhappy", "Bye" and "Refused".
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "clip_builder.h"
#include "glb_writer.h"

namespace contentgen {

struct CustomerOptions {
  std::string name = "customer";
  glm::vec4 shirt{0.30f, 0.55f, 0.85f, 1.0f};
  glm::vec4 pants{0.25f, 0.25f, 0.35f, 1.0f};
  glm::vec4 skin{0.96f, 0.78f, 0.65f, 1.0f};
  glm::vec4 hair{0.35f, 0.22f, 0.12f, 1.0f};
};

struct CharacterModel {
  GlbModel model;  // with the clips as glTF animations
  std::vector<ProcClip> clips;
};

CharacterModel MakeCustomerModel(const CustomerOptions& options);

// The gift box: a skinned box whose lid follows "bone_lid" (hinged at the
// back top edge) with a bow on "Bow_B" above it; clips "Open" (the lid swings
// back, event "IsOpened" at the end) and "Close" (event "IsClosed").
struct GiftBoxOptions {
  std::string name = "gift_box";
  glm::vec3 size{0.6f, 0.45f, 0.6f};
  glm::vec4 paper{0.85f, 0.2f, 0.3f, 1.0f};
  glm::vec4 ribbon{1.0f, 0.85f, 0.3f, 1.0f};
};
CharacterModel MakeGiftBoxModel(const GiftBoxOptions& options);

// The clip named `clip` of a model, or null.
const ProcClip* FindClip(const CharacterModel& model, const std::string& clip);

}  // namespace contentgen
