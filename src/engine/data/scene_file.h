// Scene and prefab files (JSON, described in docs/scenes.md): a tree of
// objects with name, active flag, layer, tag, local pose, components with
// their serialized fields, and children; references by id to objects and
// components of the same file; references to assets by bundle and name or by
// resource path; prefab instances with overrides.
//
// Loading builds every object of the file, outside every scene and asleep,
// and resolves the references by id before any callback runs; a scene's root
// objects then enter the scene in file order, each tree waking (Awake,
// OnEnable) in pre-order with components in listed order. Errors in the file
// are logged naming the file, the object and the field; what can load, loads.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/data/json_io.h"

namespace engine {

class GameObject;
class Scene;

class SceneFile {
 public:
  // Loads a scene file's objects into `scene`. False (with one logged error)
  // when the text is not JSON or not a scene file; then nothing is loaded.
  // `bundle` is the bundle that bare asset names point into.
  static bool LoadIntoScene(std::span<const std::uint8_t> bytes, const std::string& file, Scene* scene,
                            const std::string& bundle = {});
  static bool LoadParsedIntoScene(const Json& document, const std::string& file, Scene* scene,
                            const std::string& bundle = {});
  // True when the document has the shape of a scene file ({"objects": [..]});
  // otherwise logs one error naming the file.
  static bool CheckScene(const Json& document, const std::string& file);

  // A prefab file's tree ({"root": {..}}) as a template: outside every
  // scene, asleep, owned by the world's pool (destroy it with
  // Object::DestroyImmediate). Null with a logged error when the file is not
  // a prefab file.
  static GameObject* LoadPrefab(std::span<const std::uint8_t> bytes, const std::string& file,
                                const std::string& bundle = {});
  static GameObject* LoadParsedPrefab(const Json& document, const std::string& file, const std::string& bundle = {});

  // Writing, in the format the loaders read: a scene's root objects, any
  // list of trees, or one tree as a prefab. Objects and components that
  // fields reference get ids; prefab instances are written out in full.
  static Json WriteScene(const Scene& scene);
  static Json WriteObjects(const std::vector<GameObject*>& roots);
  static Json WritePrefab(const GameObject& root);
};

}  // namespace engine
