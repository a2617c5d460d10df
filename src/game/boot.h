// WaitForRemoteConfigReady: the component of the boot scene. It reports that
// loading has begun and loads the scene "main" (single mode) once the
// publisher SDK says its remote configuration is ready, whatever the notice
// says and however often it comes.
#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "game/selector_attributes.h"

class WaitForRemoteConfigReady : public engine::Behaviour {
  ENGINE_COMPONENT(WaitForRemoteConfigReady)
  ENGINE_FIELDS(WaitForRemoteConfigReady, FIELD_ATTR(SceneSelectorAttribute, mainScene))

 public:
  std::string mainScene = "main";

  // Sends "app_loading_show" and subscribes to the ready notice.
  void Awake() override;
  void OnDestroy() override;

  // The ready notice's handler: loads mainScene as the only scene, the first
  // time only.
  void LoadMainGameScene(bool isRemoteConfigReady);

  bool mainSceneRequested() const { return mainSceneRequested_; }

 private:
  bool mainSceneRequested_ = false;
};
