// BundlesShadersPatcher: re-binds the materials of objects instantiated from
// asset bundles to the shaders of the running build, by shader name.
#pragma once

namespace engine {
class GameObject;
class Material;
}  // namespace engine

class BundlesShadersPatcher {
 public:
  // Every shared material of every renderer under `root` (inactive ones
  // included); the renderers get their material lists written back.
  static void PatchShaders(engine::GameObject* root);
  // One material (none is ignored): the build's shader of the same name, with
  // the material's render queue kept; a missing one logs "Couldn't patch
  // shader: " + name + " not found for material: " + material name.
  static void PatchShader(engine::Material* material);
};
