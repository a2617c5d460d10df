/*
 * Hands the three paint components to the type registry, then registers the paint shader, which is
 * skipped when its name is already taken.
 */
#include "engine/paint/paint_types.h"

#include "engine/data/type_registry.h"
#include "engine/paint/paint_shader.h"
#include "engine/paint/paint_target.h"
#include "engine/paint/screen_painter.h"
#include "engine/paint/sphere_painter.h"

namespace engine {

void RegisterPaintTypes() {
  TypeRegistry::RegisterComponent<PaintTarget>();
  TypeRegistry::RegisterComponent<SpherePainter>();
  TypeRegistry::RegisterComponent<ScreenPainter>();
  RegisterPaintShader();
}

}  // namespace engine
