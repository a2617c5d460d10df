/*
 * Eases a transform's local rotation toward a target computed from a drag position. FixedUpdate
 * picks one source in a fixed order: the spherical drag, then an enabled screen drag, then the
 * pointer. ComputeTargetRotation turns the position into a rotation relative to
 * startLocalRotation, which InitWith sets and Reset returns to. validDrag gates the sources and
 * canRotate stops the whole update while a DragRotate spin runs.
 */
#include "sculpt/rotate_on_drag.h"

#include "engine/core/math/mathf.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "sculpt/drag_rotate.h"
#include "sculpt/ui_utils.h"

using engine::Vector2;
using engine::Vector3;

namespace {

Vector2 PointerPosition() {
  const Vector3 p = engine::Input::mousePosition();
  return Vector2(p.x, p.y);
}

}  // namespace

void RotateOnDrag::InitWithCurrentRotation() { InitWith(transform()->localRotation()); }

void RotateOnDrag::BeginStep(engine::Component* step, Settings& record, const engine::Quaternion& rotation) {
  SetSettings(&record, step);
  drag = step->GetComponentInChildren<SphericalDrag>(true);
  // The screen drag is searched for only when the step has no spherical drag; otherwise
  // dragOnScreen keeps its earlier value, which FixedUpdate ignores because drag comes first.
  if (!drag) dragOnScreen = step->GetComponentInChildren<DragOnScreen>(true);
  InitWith(rotation);
}

void RotateOnDrag::Reset(bool snap) {
  // Without snap the model eases back over the following fixed steps.
  targetRotation = startLocalRotation;
  if (snap) transform()->set_localRotation(targetRotation);
}

void RotateOnDrag::ValidateDrag() {
  validDrag = true;
  startDragPosition = PointerPosition();
}

// Skips the easing and the validDrag test, so the model matches the spherical drag's position even
// with no finger down.
void RotateOnDrag::SnapDragTargetRotation() {
  if (!drag) return;
  ComputeTargetRotation(drag->position, currentSettings().rotationOffset, false);
  transform()->set_localRotation(targetRotation);
}

void RotateOnDrag::ComputeTargetRotation(Vector2 p, Vector2 offset, bool alwaysReverse) {
  if (reverse || alwaysReverse) p = -p;
  const Settings& s = currentSettings();
  // Vertical movement turns about x and horizontal movement about the second axis, with its sign
  // flipped. With amounts (30, 40), no offset and p = (0.5, -0.2), the angles are (-6, -20)
  // degrees.
  const Vector2 a(p.y * s.rotationAmount.x + offset.x, -p.x * s.rotationAmount.y + offset.y);
  const Vector3 e = s.swapYAndZAngles ? Vector3(a.x, 0.0f, a.y) : Vector3(a.x, a.y, 0.0f);
  // Multiplied on the right, so the angles apply in the start rotation's own axes.
  targetRotation = startLocalRotation * engine::Quat::Euler(e);
}

Vector2 RotateOnDrag::GetDefaultDragAbsolutePosition() const {
  const float w = static_cast<float>(engine::Screen::width());
  const float h = static_cast<float>(engine::Screen::height());
  const Settings& s = const_cast<RotateOnDrag*>(this)->currentSettings();
  const Vector2 d = PointerPosition() - Vector2(s.dragCenter.x * w, s.dragCenter.y * h);
  // On a screen 1000 wide with dragCenter.x at 0.5, a pointer at x 750 is 250 from the centre and
  // gives 0.5. An off-centre dragCenter can pass 1, hence the clamp.
  return Vector2(engine::Mathf::Clamp(d.x / (w * 0.5f), -1.0f, 1.0f), engine::Mathf::Clamp(d.y / (h * 0.5f), -1.0f, 1.0f));
}

Vector2 RotateOnDrag::GetDefaultDragRelativePosition() const {
  const float w = static_cast<float>(engine::Screen::width());
  const Vector2 d = PointerPosition() - startDragPosition;
  // Both axes are measured in half screen widths.
  return Vector2(engine::Mathf::Clamp(d.x / (w * 0.5f), -1.0f, 1.0f), engine::Mathf::Clamp(d.y / (w * 0.5f), -1.0f, 1.0f));
}

void RotateOnDrag::OnForcedDragOnScreen(DragOnScreen* d) {
  // Forced drags are announced through a static event, so those of other screen drags are filtered
  // out here.
  if (d && d == dragOnScreen.get()) validDrag = true;
}

void RotateOnDrag::OnStartDragRotate() {
  canRotate = false;
  validDrag = false;
  // The target is pulled to the current rotation, so no leftover easing resumes from an old target
  // when the spin ends.
  targetRotation = transform()->localRotation();
}

void RotateOnDrag::OnEnable() {
  canRotate = true;
  validDrag = false;
  DragRotate::OnStartDrag.Remove(this, &RotateOnDrag::OnStartDragRotate);
  DragRotate::OnStartDrag.Add(this, &RotateOnDrag::OnStartDragRotate);
  DragRotate::OnEndDrag.Remove(this, &RotateOnDrag::OnEndDragRotate);
  DragRotate::OnEndDrag.Add(this, &RotateOnDrag::OnEndDragRotate);
  DragOnScreen::OnForcedDrag.Remove(this, &RotateOnDrag::OnForcedDragOnScreen);
  DragOnScreen::OnForcedDrag.Add(this, &RotateOnDrag::OnForcedDragOnScreen);
}

void RotateOnDrag::OnDisable() {
  DragRotate::OnStartDrag.Remove(this, &RotateOnDrag::OnStartDragRotate);
  DragRotate::OnEndDrag.Remove(this, &RotateOnDrag::OnEndDragRotate);
  DragOnScreen::OnForcedDrag.Remove(this, &RotateOnDrag::OnForcedDragOnScreen);
}

void RotateOnDrag::FixedUpdate() {
  if (!canRotate) return;
  if (engine::Input::GetMouseButtonDown(0) && !UIUtils::HitsUI(PointerPosition())) {
    validDrag = true;
    startDragPosition = PointerPosition();
  } else if (engine::Input::GetMouseButtonUp(0)) {
    validDrag = false;
  }

  const Settings& s = currentSettings();
  const bool held = engine::Input::GetMouseButton(0);
  if (drag) {
    // On release the last target stays, so the model holds its pose; the other sources fall back
    // to the start rotation.
    if (held && validDrag) ComputeTargetRotation(drag->position, s.rotationOffset, false);
  } else if (dragOnScreen && dragOnScreen->isActiveAndEnabled()) {
    const Vector2 p = dragOnScreen->GetDragPosition();
    if (dragOnScreen->isDragging() && validDrag)
      ComputeTargetRotation(p, s.rotationOffset, false);
    else
      targetRotation = startLocalRotation;
  } else if (dragOnScreen) {
    if (validDrag)
      ComputeTargetRotation(GetDefaultDragRelativePosition(), Vector2(0.0f), reverseRelativeDrag);
    else
      targetRotation = startLocalRotation;
  } else {
    if (canRotateEmpty && held && validDrag) {
      if (s.useRelativeDragWhenEmpty)
        ComputeTargetRotation(GetDefaultDragRelativePosition(), Vector2(0.0f), reverseRelativeDrag);
      else
        ComputeTargetRotation(GetDefaultDragAbsolutePosition(), s.rotationOffset, false);
    } else {
      targetRotation = startLocalRotation;
    }
  }
  engine::Transform* t = transform();
  // The share applies per fixed step: a rotationSlerp of 0.1 closes a tenth of the remaining angle
  // each time.
  t->set_localRotation(engine::Quat::Slerp(t->localRotation(), targetRotation, s.rotationSlerp));
}
