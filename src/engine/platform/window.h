// Window: the desktop window (SDL2) the game plays in. It shows the phone
// screen scaled to fit, with its shape kept, and turns the window's events
// into the phone's input and notices (window_input.h).
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/platform/window_input.h"

namespace engine {

class Window {
 public:
  struct Settings {
    int width = 0;  // 0: a window 90 % of the display's height, shaped like the phone screen
    int height = 0;
    std::string title = "Craft";
  };
  // The size a window gets on a display of displayHeight pixels.
  static void DefaultSize(int screenWidth, int screenHeight, int displayHeight, int* width, int* height);

  // Null, with the reason in *whyNot, when there is no display.
  static std::unique_ptr<Window> Open(const Settings& settings, std::string* whyNot);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  WindowInput& input() { return input_; }
  // Handles the window's waiting events.
  void PumpEvents();
  // Draws the screen buffer into the window.
  void Present();
  SDL_Window* handle() const { return window_; }

 private:
  Window() = default;
  void UpdateLetterbox();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0, textureHeight_ = 0;
  WindowInput input_;
};

}  // namespace engine
