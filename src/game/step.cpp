/*
 * Prepares a level step for play and cleans up after it. InitWith finds the rotation controller
 * and the jiggle around the model root and can switch off the environment's colliders; Complete,
 * OnDisable and OnDestroy each switch those back on. Jiggle then uses the animation that InitWith
 * found.
 */
#include "game/step.h"

#include "engine/core/game_object.h"
#include "game/game_manager.h"
#include "support/text/text_util.h"
#include "support/helpers/helpers.h"

namespace Game {

bool Step::JiggleEnabled = true;

void Step::InitWith(Level* newLevel, const Level::Override* newOverride, engine::GameObject* newRoot) {
  complete = false;
  wasEnabled = true;

  rotateOnDrag = newRoot ? newRoot->GetComponentInParent<RotateOnDragBase>(true) : nullptr;
  // Without a controller above the model, the model root itself serves as the rotation root.
  rotationRoot = rotateOnDrag ? rotateOnDrag->gameObject() : newRoot;
  jiggle = newRoot ? newRoot->GetComponentInChildren<JiggleAnimation>(true) : nullptr;

  level = newLevel;
  levelOverride = newOverride;
  root = newRoot;

  // A step initialised again before it completed gives back what it took.
  RestoreEnvColliders();
  if (disableEnvColliders && GameManager::inst) {
    const std::string& environment = GameManager::inst->GetLoadedEnvironment();
    if (!environment.empty())
      for (engine::Collider* collider : Nivo::Helpers::Helpers::FindComponents<engine::Collider>(false, environment))
        // Only colliders that are on: those switched off by their authors stay off.
        if (collider->enabled()) {
          collider->set_enabled(false);
          disabledEnvColliders.emplace_back(collider);
        }
  }
}

void Step::Complete() {
  complete = true;
  RestoreEnvColliders();
}

void Step::RestoreEnvColliders() {
  // Colliders destroyed with their environment are skipped, and clearing the list makes a repeated
  // call do nothing.
  for (const auto& collider : disabledEnvColliders)
    if (collider) collider->set_enabled(true);
  disabledEnvColliders.clear();
}

void Step::Jiggle(engine::Transform* t) {
  if (!JiggleEnabled || !jiggle) return;
  if (t) {
    jiggle->set_animatedTransform(t);
    jiggle->Reinitialize();
  } else {
    ResetJiggleTransform();
  }
  jiggle->set_enabled(true);
  jiggle->StartJiggle();
}

void Step::ResetJiggleTransform() {
  if (!jiggle) return;
  if (jiggle->pointsElsewhere()) {
    jiggle->set_animatedTransform(nullptr);
    jiggle->Reinitialize();
  }
}

std::string Step::GetReadableName() const {
  std::string text(Nivo::Txt::TrimWhiteSpace(gameObject() ? gameObject()->name() : name()));
  // The marker words go before the underscores: "KEEPMEDISABLED_Cut_Hair" becomes "_Cut_Hair",
  // then "CutHair", and is returned as "cuthair".
  for (std::string_view cut : {std::string_view("KEEPMEDISABLED"), std::string_view("DONTAPPLY"),
                               std::string_view("_")})
    for (std::size_t at = text.find(cut); at != std::string::npos; at = text.find(cut, at)) text.erase(at, cut.size());
  return Nivo::Txt::LowerInvariant(text);
}

void Step::OnDisable() {
  StopAllCoroutines();
  CancelInvoke();
  // A step switched off before Complete must not leave the environment without its colliders.
  RestoreEnvColliders();
}

void Step::OnDestroy() { RestoreEnvColliders(); }

}  // namespace Game
