/*
 * Registers the UI components with the type registry, one template call per type. The calls take
 * no arguments and return nothing, so the type itself is all that the registry is given here.
 * RegisterContentTypes runs this along with the other registrars, and it has to happen before
 * scenes or prefabs that name these components are loaded.
 */
#include "engine/ui/ui_types.h"

#include "engine/data/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/event_system.h"
#include "engine/ui/floating_text.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/horizontal_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/sliced_filled_image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/mask.h"
#include "engine/ui/mesh_effects.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "engine/ui/vertical_layout_group.h"

namespace engine {

// A new UI component needs its header included above and a line here, or content files cannot name
// it.
void RegisterUITypes() {
  TypeRegistry::RegisterComponent<RectTransform>();
  TypeRegistry::RegisterComponent<Canvas>();
  TypeRegistry::RegisterComponent<CanvasScaler>();
  TypeRegistry::RegisterComponent<CanvasGroup>();
  TypeRegistry::RegisterComponent<GraphicRaycaster>();
  TypeRegistry::RegisterComponent<Image>();
  TypeRegistry::RegisterComponent<SlicedFilledImage>();
  TypeRegistry::RegisterComponent<Shadow>();
  TypeRegistry::RegisterComponent<Outline>();
  TypeRegistry::RegisterComponent<FloatingTextManager>();
  TypeRegistry::RegisterComponent<FloatingText>();
  TypeRegistry::RegisterComponent<RawImage>();
  TypeRegistry::RegisterComponent<Text>();
  TypeRegistry::RegisterComponent<Mask>();
  TypeRegistry::RegisterComponent<RectMask2D>();
  TypeRegistry::RegisterComponent<LayoutElement>();
  // The horizontal and vertical groups are registered as themselves; their common base
  // HorizontalOrVerticalLayoutGroup, which VerticalLayoutGroup extends, has no entry.
  TypeRegistry::RegisterComponent<HorizontalLayoutGroup>();
  TypeRegistry::RegisterComponent<VerticalLayoutGroup>();
  TypeRegistry::RegisterComponent<GridLayoutGroup>();
  TypeRegistry::RegisterComponent<ContentSizeFitter>();
  // Selectable has its own entry besides Button and Toggle, so it can be named in content by
  // itself.
  TypeRegistry::RegisterComponent<Selectable>();
  TypeRegistry::RegisterComponent<Button>();
  TypeRegistry::RegisterComponent<Toggle>();
  TypeRegistry::RegisterComponent<ToggleGroup>();
  TypeRegistry::RegisterComponent<ScrollRect>();
  TypeRegistry::RegisterComponent<InputField>();
  TypeRegistry::RegisterComponent<EventSystem>();
}

}  // namespace engine
