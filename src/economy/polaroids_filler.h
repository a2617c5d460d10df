// Game::PolaroidsFiller: the album's scrolling list: one PolaroidWidget per
// earlier level that has a polaroid, built one every few frames.
#pragma once

#include <vector>

#include "economy/polaroid_widget.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/math/vector.h"
#include "engine/core/routine.h"
#include "engine/data/fields.h"
#include "engine/ui/scroll_rect.h"

namespace Game {

class PolaroidsFiller : public engine::Behaviour {
  ENGINE_COMPONENT(PolaroidsFiller)
  ENGINE_FIELDS(PolaroidsFiller, FIELD(autoFill), FIELD(polaroidPrefab), FIELD(widgetsFillFrameWait),
                FIELD(widgetsScale))

 public:
  bool autoFill = true;
  engine::Ref<PolaroidWidget> polaroidPrefab;
  // Frames waited before each widget; at 1, ten pictures take ten frames, and at 0 or less the
  // whole list is built without waiting.
  int widgetsFillFrameWait = 1;
  engine::Vector3 widgetsScale{1.0f, 1.0f, 1.0f};

  // Raised at the end of a complete pass, even one that built no widget, but not when Clear stops
  // the fill.
  static inline engine::Event<PolaroidsFiller*> OnGlobalFilled;

  PolaroidsFiller() = default;
  // Copies the settings only: the widgets and the running coroutine stay with the source, so
  // clearing the copy cannot destroy the source's list.
  PolaroidsFiller(const PolaroidsFiller& other)
      : Behaviour(other),
        autoFill(other.autoFill),
        polaroidPrefab(other.polaroidPrefab),
        widgetsFillFrameWait(other.widgetsFillFrameWait),
        widgetsScale(other.widgetsScale) {}

  // Rebuilds from nothing; on a disabled component it only clears.
  void Fill();
  void Clear();
  const std::vector<engine::Ref<PolaroidWidget>>& GetWidgets() const { return widgets; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine FillCR();
  void ScrollToTop();

  std::vector<engine::Ref<PolaroidWidget>> widgets;
  engine::Ref<engine::ScrollRect> scrollRect;
  engine::Coroutine filling;
};

}  // namespace Game
