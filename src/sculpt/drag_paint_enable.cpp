/*
 * Passes each OnPaintingReal value of the DragPaint beside it to the target object's active state,
 * which starts out off whenever this component is enabled.
 */
#include "sculpt/drag_paint_enable.h"

#include "sculpt/drag_paint.h"

void DragPaintEnable::Awake() {
  if (DragPaint* paint = GetComponent<DragPaint>()) {
    // Removing first keeps a repeated Awake from subscribing twice.
    paint->OnPaintingReal.Remove(this, &DragPaintEnable::OnPaintingReal);
    paint->OnPaintingReal.Add(this, &DragPaintEnable::OnPaintingReal);
  }
}

void DragPaintEnable::OnEnable() {
  if (toEnableOnPaint) toEnableOnPaint->SetActive(false);
}

void DragPaintEnable::OnPaintingReal(bool painting) {
  if (toEnableOnPaint) toEnableOnPaint->SetActive(painting);
}
