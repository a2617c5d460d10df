/*
 * Walks an object's renderers and swaps each material's shader for the one the running build finds
 * under the same name.
 */
#include "game/bundles_shaders_patcher.h"

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/data/material.h"
#include "engine/data/shader.h"
#include "engine/render/renderer.h"

void BundlesShadersPatcher::PatchShaders(engine::GameObject* root) {
  if (!root) return;
  for (engine::Renderer* renderer : root->GetComponentsInChildren<engine::Renderer>(true)) {
    std::vector<engine::Material*> materials = renderer->sharedMaterials();
    // Materials are shared, so a change here also shows on objects outside `root` that use them,
    // and one used twice is patched twice.
    for (engine::Material* material : materials) PatchShader(material);
    renderer->set_sharedMaterials(materials);
  }
}

void BundlesShadersPatcher::PatchShader(engine::Material* material) {
  if (!material) return;
  engine::Shader* current = material->shader();
  const std::string shaderName = current ? current->name() : std::string();
  engine::Shader* found = shaderName.empty() ? nullptr : engine::Shader::TryFind(shaderName);
  if (!found) {
    engine::Debug::LogError("Couldn't patch shader: " + shaderName + " not found for material: " + material->name());
    return;
  }
  // Read before the shader changes, because assigning a shader can replace the queue with its own
  // default.
  const int queue = material->renderQueue();
  material->set_shader(found);
  material->set_renderQueue(queue);
}
