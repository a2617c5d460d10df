// ScrollRect: a scroll view. Dragging moves its content inside the
// viewport along the enabled axes; released, the content glides on with
// its velocity slowing by the deceleration rate (inertia), springs back
// inside the bounds (elastic), or is kept inside them (clamped). The
// normalized position reads and sets the scroll as 0..1 per axis
// (0 left and bottom). onValueChanged reports it whenever it changes.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/bounds.h"
#include "engine/data/fields.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"

namespace engine {

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
  ENGINE_NESTED_ENUM(MovementType, Unrestricted, Elastic, Clamped)

  ENGINE_COMPONENT(ScrollRect)
  ENGINE_FIELDS(ScrollRect, FIELD_AS("content", content_), FIELD_AS("viewport", viewport_),
                FIELD_AS("horizontal", horizontal_), FIELD_AS("vertical", vertical_),
                FIELD_AS("movementType", movementType_), FIELD_AS("elasticity", elasticity_),
                FIELD_AS("inertia", inertia_), FIELD_AS("decelerationRate", decelerationRate_),
                FIELD_AS("scrollSensitivity", scrollSensitivity_), FIELD_AS("onValueChanged", onValueChanged_))

 public:
  ScrollRect() = default;
  ScrollRect(const ScrollRect& other);

  RectTransform* content() const { return content_.get(); }
  void set_content(RectTransform* c) { content_ = c; }
  // The visible area (the scroll rect's own rectangle when unset).
  RectTransform* viewport() const { return viewport_.get(); }
  void set_viewport(RectTransform* v) { viewport_ = v; }
  RectTransform* viewRect() const;
  bool horizontal() const { return horizontal_; }
  void set_horizontal(bool v) { horizontal_ = v; }
  bool vertical() const { return vertical_; }
  void set_vertical(bool v) { vertical_ = v; }
  MovementType movementType() const { return movementType_; }
  void set_movementType(MovementType m) { movementType_ = m; }
  // Seconds the elastic spring takes to bring the content back.
  float elasticity() const { return elasticity_; }
  void set_elasticity(float v) { elasticity_ = v; }
  bool inertia() const { return inertia_; }
  void set_inertia(bool v) { inertia_ = v; }
  // The share of the velocity kept after one second (0..1).
  float decelerationRate() const { return decelerationRate_; }
  void set_decelerationRate(float v) { decelerationRate_ = v; }
  float scrollSensitivity() const { return scrollSensitivity_; }
  void set_scrollSensitivity(float v) { scrollSensitivity_ = v; }
  // Canvas units per second.
  Vector2 velocity() const { return velocity_; }
  void set_velocity(const Vector2& v) { velocity_ = v; }
  void StopMovement() { velocity_ = Vector2(0.0f); }
  bool dragging() const { return dragging_; }

  Vector2 normalizedPosition() const;
  void set_normalizedPosition(const Vector2& v);
  float horizontalNormalizedPosition() const;
  void set_horizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
  float verticalNormalizedPosition() const;
  void set_verticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }

  UIEvent<Vector2>& onValueChanged() { return onValueChanged_; }

  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void OnScroll(PointerEventData& eventData) override;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  struct Box {
    Vector2 min{0.0f}, max{0.0f};
    Vector2 size() const { return max - min; }
    Vector2 center() const { return (min + max) * 0.5f; }
    bool operator==(const Box& o) const { return min == o.min && max == o.max; }
  };
  void UpdateBounds();
  Box ViewBounds() const;
  Box ContentBounds() const;
  Vector2 CalculateOffset(const Vector2& delta) const;
  void SetContentAnchoredPosition(Vector2 position);
  void SetNormalizedPosition(float value, int axis);
  static float RubberDelta(float overStretching, float viewSize);

  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  bool horizontal_ = true;
  bool vertical_ = true;
  MovementType movementType_ = MovementType::Elastic;
  float elasticity_ = 0.1f;
  bool inertia_ = true;
  float decelerationRate_ = 0.135f;
  float scrollSensitivity_ = 1.0f;
  UIEvent<Vector2> onValueChanged_;

  Vector2 velocity_{0.0f};
  bool dragging_ = false;
  Vector2 pointerStartLocalCursor_{0.0f};
  Vector2 contentStartPosition_{0.0f};
  Box viewBounds_, contentBounds_;
  Box prevViewBounds_, prevContentBounds_;
  Vector2 prevPosition_{0.0f};
  bool hasPrev_ = false;
};

}  // namespace engine
