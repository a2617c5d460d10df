// RegisterRenderTypes: puts the render components in the type registry so
// that scene and prefab files can name them.
#pragma once

namespace engine {

// MeshFilter, MeshRenderer, SkinnedMeshRenderer, SpriteRenderer, Light and
// Camera. Calling it again is harmless.
void RegisterRenderTypes();

}  // namespace engine
