// Component and data-asset types for the scene and bundle fuzz targets: one
// field of most kinds, references to objects of the file and to assets; and
// the set-up both targets share.
#pragma once

#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/audio_clip.h"
#include "engine/data/data_asset.h"
#include "engine/data/fields.h"
#include "engine/data/material.h"
#include "engine/data/mesh.h"
#include "engine/data/texture2d.h"
#include "engine/data/type_registry.h"

namespace fuzzing {

enum class Mood { Calm, Busy, Lost = 9 };
ENGINE_ENUM(Mood, Calm, Busy, Lost)

struct Part {
  ENGINE_FIELDS(Part, FIELD(tag), FIELD(offset), FIELD(mood))
 public:
  std::string tag;
  engine::Vector3 offset{0.0f};
  Mood mood = Mood::Calm;
};

class FuzzProbe : public engine::Behaviour {
  ENGINE_COMPONENT(FuzzProbe)
  ENGINE_FIELDS(FuzzProbe, FIELD(flag), FIELD(count), FIELD(ratio), FIELD(label), FIELD(mood), FIELD(turn),
                FIELD(tint), FIELD(area), FIELD(curve), FIELD(ramp), FIELD(parts), FIELD(grid), FIELD(target),
                FIELD(buddy), FIELD(other), FIELD(list), FIELD(mesh), FIELD(texture), FIELD(material), FIELD(clip),
                FIELD(prefab))

 public:
  bool flag = false;
  int count = 0;
  float ratio = 0.0f;
  std::string label;
  Mood mood = Mood::Calm;
  engine::Quaternion turn{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Color tint;
  engine::Rect area;
  engine::AnimationCurve curve;
  engine::Gradient ramp;
  std::vector<Part> parts;
  std::vector<std::vector<int>> grid;
  engine::Ref<engine::Transform> target;
  engine::Ref<FuzzProbe> buddy;
  engine::Ref<engine::GameObject> other;
  std::vector<engine::Ref<engine::GameObject>> list;
  engine::Ref<engine::Mesh> mesh;
  engine::Ref<engine::Texture2D> texture;
  engine::Ref<engine::Material> material;
  engine::Ref<engine::AudioClip> clip;
  engine::Ref<engine::GameObject> prefab;

  // Callbacks touch what the file set, so that dangling handles would show.
  void Awake() override {
    if (target) (void)target->position();
    if (buddy) (void)buddy->label.size();
    if (mesh) (void)mesh->vertexCount();
  }
};

class FuzzTally : public engine::Component {
  ENGINE_COMPONENT(FuzzTally)
  ENGINE_FIELDS(FuzzTally, FIELD(value))
 public:
  int value = 0;
};

class FuzzLevel : public engine::DataAsset {
  ENGINE_DATA_ASSET(FuzzLevel)
  ENGINE_FIELDS(FuzzLevel, FIELD(title), FIELD(parts), FIELD(mesh), FIELD(prefab))
 public:
  std::string title;
  std::vector<Part> parts;
  engine::Ref<engine::Mesh> mesh;
  engine::Ref<engine::GameObject> prefab;
};

inline void RegisterFuzzTypes() {
  engine::TypeRegistry::RegisterComponent<FuzzProbe>();
  engine::TypeRegistry::RegisterComponent<FuzzTally>();
  engine::TypeRegistry::RegisterDataAsset<FuzzLevel>();
}

// First call only: registers the types and points the data folder nowhere,
// so that resource references find nothing and read no files.
inline void SetUpOnce() {
  static const bool done = [] {
    RegisterFuzzTypes();
    engine::Application::set_streamingAssetsPath("/nonexistent/craft-fuzz");
    return true;
  }();
  (void)done;
}

}  // namespace fuzzing
