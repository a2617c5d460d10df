/*
 * Introduces the sculpt components to the engine's type registry through a single function. The
 * includes and the registrations go together: a new component needs both its header and its own
 * line below. Besides the components, the function calls the sculptable shader's own registration
 * and hooks the floating text to finished sculpt zones.
 */
#include "sculpt/sculpt_types.h"

#include "engine/data/type_registry.h"
#include "sculpt/delayed_transform.h"
#include "sculpt/drag_on_screen.h"
#include "sculpt/drag_interceptor.h"
#include "sculpt/drag_paint.h"
#include "sculpt/drag_paint_enable.h"
#include "sculpt/drag_rotate.h"
#include "sculpt/draggable.h"
#include "sculpt/hit_paint_brush.h"
#include "sculpt/look_at_y.h"
#include "sculpt/manipulable.h"
#include "sculpt/paint_progression.h"
#include "sculpt/particle_collision_mesh_generator.h"
#include "sculpt/plane_draggable.h"
#include "sculpt/rotate_on_drag.h"
#include "sculpt/screen_hit_painter.h"
#include "sculpt/sculptable_brush.h"
#include "sculpt/sculptable_mesh.h"
#include "sculpt/sculptable_shader.h"
#include "sculpt/sculpt_zone_text.h"
#include "sculpt/spherical_drag.h"
#include "sculpt/swipe_rotate.h"
#include "sculpt/translation_to_rotation.h"

// Belongs ahead of loading scenes that name these components, since their types have to be known
// by then. The brush's tools and zones have no line here because they are records held inside
// SculptableBrush, not components.
void RegisterSculptTypes() {
  using engine::TypeRegistry;
  TypeRegistry::RegisterComponent<RotateOnDrag>();
  TypeRegistry::RegisterComponent<SphericalDrag>();
  TypeRegistry::RegisterComponent<DragOnScreen>();
  TypeRegistry::RegisterComponent<DragRotate>();
  TypeRegistry::RegisterComponent<SwipeRotate>();
  TypeRegistry::RegisterComponent<LookAtY>();
  TypeRegistry::RegisterComponent<TranslationToRotation>();
  TypeRegistry::RegisterComponent<HitPaintBrush>();
  TypeRegistry::RegisterComponent<ScreenHitPainter>();
  TypeRegistry::RegisterComponent<PaintProgression>();
  TypeRegistry::RegisterComponent<DragPaint>();
  TypeRegistry::RegisterComponent<DragPaintEnable>();
  TypeRegistry::RegisterComponent<DelayedTransform>();
  TypeRegistry::RegisterComponent<ParticleCollisionMeshGenerator>();
  TypeRegistry::RegisterComponent<SculptableMesh>();
  TypeRegistry::RegisterComponent<SculptableBrush>();
  RegisterSculptableShader();
  TypeRegistry::RegisterComponent<Manipulable>();
  TypeRegistry::RegisterComponent<Draggable>();
  TypeRegistry::RegisterComponent<PlaneDraggable>();
  TypeRegistry::RegisterComponent<DragInterceptor>();
  // Hooks a static event of SculptableBrush, so no brush has to exist yet.
  ConnectSculptZoneText();
}
