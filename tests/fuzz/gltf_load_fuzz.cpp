// Loads arbitrary bytes as a glTF model (.glb or .gltf text) and checks that
// whatever loads is consistent.
#include <string>

#include "engine/data/gltf_loader.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::GltfModel model;
  if (!engine::LoadGltf(FuzzInput(data, size), "fuzz.glb", model)) return 0;
  std::string problem;
  for (const engine::GltfMesh& mesh : model.meshes)
    if (!mesh.data.Validate(problem) || mesh.subMeshMaterials.size() != mesh.data.subMeshes.size()) __builtin_trap();
  for (int root : model.roots)
    if (root < 0 || static_cast<size_t>(root) >= model.nodes.size() || model.nodes[root].parent != -1)
      __builtin_trap();
  return 0;
}
