// Loads arbitrary bytes as a scene file and as a prefab file, then runs a
// frame, instantiates what loaded and unloads it all.
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/data/scene_file.h"
#include "fuzz_common.h"
#include "scene_fuzz_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::SetUpOnce();
  engine::World::Reset();
  engine::World& world = engine::World::Get();
  engine::Scene* scene = world.CreateScene("Fuzz");
  world.SetActiveScene(scene);
  engine::SceneFile::LoadIntoScene(FuzzInput(data, size), "fuzz.json", scene);
  if (engine::GameObject* prefab = engine::SceneFile::LoadPrefab(FuzzInput(data, size), "fuzz.json")) {
    if (!prefab->isTemplate()) __builtin_trap();
    engine::Instantiate(prefab);
    engine::Object::DestroyImmediate(prefab);
  }
  world.Frame(1.0 / 60.0);
  for (engine::GameObject* root : scene->GetRootGameObjects()) (void)engine::SceneFile::WritePrefab(*root);
  engine::World::Reset();
  return 0;
}
