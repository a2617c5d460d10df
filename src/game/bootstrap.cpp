/*
 * Runs the application-wide set-up in a single Awake, in a fixed order that starts with the
 * publisher SDK.
 */
#include "game/bootstrap.h"

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "sdk/vrk_core.h"

ThreadPriority Main::currentBackgroundLoadingPriority = ThreadPriority::Normal;

void Main::Awake() {
  // The publisher SDK first, before anything else happens.
  VrkCore::Setup();
  if (onlyWarningsAndErrorLogOnAppStore && engine::Application::installMode() == engine::ApplicationInstallMode::Store)
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  // Only a root object can be kept across scene loads; a child shares the fate of its parent.
  if (transform()->parent() == nullptr) engine::Object::DontDestroyOnLoad(gameObject());
  engine::Application::set_targetFrameRate(targetFPS);
  currentBackgroundLoadingPriority = backgroundLoadingPriority;
  // Milliseconds make the seed differ between launches: 1.234 seconds gives 1234.
  engine::Random::InitState(static_cast<int>(engine::Time::realtimeSinceStartupAsDouble() * 1000.0));
}
