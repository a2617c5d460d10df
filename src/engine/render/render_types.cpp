/*
 * Enters the render component classes in the type registry, one template call per class, which is
 * why each concrete header is included.
 */
#include "engine/render/render_types.h"

#include "engine/data/type_registry.h"
#include "engine/render/camera.h"
#include "engine/render/depth_of_field.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_outline.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"

namespace engine {

// Nothing here runs by itself: call it before the registry is asked for these types. A new render
// component needs its header above and its own line below.
void RegisterRenderTypes() {
  TypeRegistry::RegisterComponent<MeshFilter>();
  TypeRegistry::RegisterComponent<MeshRenderer>();
  TypeRegistry::RegisterComponent<SkinnedMeshRenderer>();
  TypeRegistry::RegisterComponent<SpriteRenderer>();
  TypeRegistry::RegisterComponent<Light>();
  TypeRegistry::RegisterComponent<Camera>();
  TypeRegistry::RegisterComponent<TrailRenderer>();
  TypeRegistry::RegisterComponent<LineRenderer>();
  TypeRegistry::RegisterComponent<MeshOutline>();
  TypeRegistry::RegisterComponent<DepthOfField>();
}

}  // namespace engine
