#include "game/boot.h"

#include "engine/core/log.h"
#include "engine/data/scene_manager.h"
#include "sdk/remote_config_helper.h"
#include "sdk/tj_manager.h"
#include "sdk/vrk_core.h"

void WaitForRemoteConfigReady::Awake() {
  Yorl::TjManager::Instance().TJCustomEvent("app_loading_show");
  // Without the SDK's set-up its ready notice never comes and the boot would
  // wait forever; its own time-out holds once it is set up.
  if (!VrkCore::isSetUp()) {
    engine::Debug::LogWarning("The publisher SDK was not set up before the boot; setting it up now");
    VrkCore::Setup();
  }
  RemoteConfigHelper::OnRemoteReady.Add(this, &WaitForRemoteConfigReady::LoadMainGameScene);
}

void WaitForRemoteConfigReady::OnDestroy() {
  RemoteConfigHelper::OnRemoteReady.Remove(this, &WaitForRemoteConfigReady::LoadMainGameScene);
}

void WaitForRemoteConfigReady::LoadMainGameScene(bool isRemoteConfigReady) {
  // The SDK may report ready more than once; the game is loaded once.
  if (mainSceneRequested_) return;
  mainSceneRequested_ = true;
  RemoteConfigHelper::OnRemoteReady.Remove(this, &WaitForRemoteConfigReady::LoadMainGameScene);
  engine::Debug::Log(std::string("Remote configuration ") + (isRemoteConfigReady ? "ready" : "timed out") +
                     ", loading scene: " + mainScene);
  engine::SceneManager::LoadScene(mainScene, engine::LoadSceneMode::Single);
}
