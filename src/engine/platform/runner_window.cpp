// The runner's window: opening it (or saying why the run stays headless) and
// pacing frames to the target frame rate on the real clock.
#include <SDL.h>

#include <chrono>
#include <thread>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/haptics/haptics.h"
#include "engine/platform/runner.h"
#include "engine/platform/url_opener.h"
#include "engine/platform/window.h"

namespace engine {

void Runner::OpenWindow() {
  if (options_.headless) return;
  std::string whyNot;
  window_ = Window::Open({options_.windowWidth, options_.windowHeight, "Craft"}, &whyNot);
  if (!window_) {
    Debug::Log("Window: no display (" + whyNot + "); running headless");
    return;
  }
  InstallDesktopUrlOpener();
  Haptics::OpenController();
}

bool Runner::WindowFrameBegins() {
  window_->PumpEvents();
  if (Application::quitRequested()) return false;
  const double now = Time::realtimeSinceStartupAsDouble();
  if (startedAt_ < 0.0) startedAt_ = now;
  return !options_.seconds || now - startedAt_ < *options_.seconds;
}

void Runner::CloseWindow() {
  if (!window_) return;
  window_.reset();
  Haptics::CloseController();
  SDL_Quit();
}

bool Runner::Suspended() {
  if (!window_ || !window_->input().paused()) return false;
  SDL_WaitEventTimeout(nullptr, 100);
  nextFrameAt_ = -1.0;
  return true;
}

void Runner::PaceFrame() {
  const int fps = Application::targetFrameRate() > 0 ? Application::targetFrameRate() : 60;
  const double period = 1.0 / fps;
  const double now = Time::realtimeSinceStartupAsDouble();
  // Behind by more than a frame: start counting again from now.
  if (nextFrameAt_ < 0.0 || now > nextFrameAt_ + period) nextFrameAt_ = now;
  nextFrameAt_ += period;
  const double wait = nextFrameAt_ - now;
  if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

}  // namespace engine
