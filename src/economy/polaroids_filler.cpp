/*
 * Fills the list when the component is enabled and empties it on disable. Fill starts from Clear,
 * then FillCR walks the levels below the current one and instantiates a widget for each that has a
 * polaroid. Each widget is recorded so that the next Clear can destroy it.
 */
#include "economy/polaroids_filler.h"

#include "economy/polaroids_manager.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/game_manager.h"

namespace Game {

void PolaroidsFiller::Awake() { scrollRect = GetComponentInParent<engine::ScrollRect>(true); }

void PolaroidsFiller::ScrollToTop() {
  if (scrollRect) scrollRect->set_verticalNormalizedPosition(1.0f);
}

void PolaroidsFiller::OnEnable() {
  ScrollToTop();
  if (autoFill) Fill();
}

void PolaroidsFiller::OnDisable() { Clear(); }

void PolaroidsFiller::Fill() {
  Clear();
  if (isActiveAndEnabled()) filling = StartCoroutine(FillCR());
}

void PolaroidsFiller::Clear() {
  // Stopped before the widgets go, or a running fill would keep adding to the emptied list.
  if (filling) StopCoroutine(filling);
  ScrollToTop();
  for (const auto& widget : widgets)
    if (widget) engine::Object::DestroyImmediate(widget->gameObject());
  widgets.clear();
}

engine::Routine PolaroidsFiller::FillCR() {
  if (!polaroidPrefab) co_return;
  const int current = GameManager::inst ? GameManager::inst->GetCurrentLevel() : 0;
  // With current level 3 it tries 0, 1 and 2; the current level itself is left out.
  for (int level = 0; level < current; ++level) {
    if (!PolaroidsManager::inst || !PolaroidsManager::inst->HasPolaroid(level)) continue;
    for (int k = 0; k < widgetsFillFrameWait; ++k) co_await engine::NextFrame{};
    // Checked again because the template may have been destroyed during the waits.
    if (!polaroidPrefab) co_return;
    engine::GameObject* copy = engine::Instantiate(polaroidPrefab->gameObject(), transform(), false);
    if (!copy) continue;
    // The template waits hidden in its scene; its copies show.
    copy->SetActive(true);
    copy->transform()->set_localPosition(engine::Vector3{0.0f, 0.0f, 0.0f});
    copy->transform()->set_localRotation(engine::Quat::Identity());
    copy->transform()->set_localScale(widgetsScale);
    auto* widget = copy->GetComponent<PolaroidWidget>();
    if (!widget) continue;
    widget->InitWith(level);
    widgets.push_back(widget);
  }
  OnGlobalFilled.Raise(this);
  if (scrollRect) {
    co_await engine::WaitForEndOfFrame{};
    ScrollToTop();
  }
}

}  // namespace Game
