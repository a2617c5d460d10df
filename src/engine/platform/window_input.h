// WindowInput: turns the desktop window's SDL2 events into the phone's input
// and application notices. The left mouse button is touch 0 at phone-screen
// pixels (a press in the bars is no touch), the wheel scrolls, Escape and
// the mouse's back button are the phone's back key, focus loss and
// minimising are the focus and pause notices, and closing the window quits.
#pragma once

#include <SDL.h>

#include "engine/platform/letterbox.h"

namespace engine {

class WindowInput {
 public:
  // Where the phone screen sits in the window (window coordinates).
  void set_letterbox(const Letterbox& box) { letterbox_ = box; }
  const Letterbox& letterbox() const { return letterbox_; }

  // Handles one event: input goes to Input, notices to the world and the
  // application. A resize asks for a new letterbox (resized() turns true).
  void Handle(const SDL_Event& event);
  // Handles every event waiting in SDL's queue.
  void PumpEvents();

  bool resized() const { return resized_; }
  void clear_resized() { resized_ = false; }
  bool touching() const { return touching_; }
  // Minimised (the phone app is in the background).
  bool paused() const { return paused_; }

 private:
  void Focus(bool focused);
  void Pause(bool paused);

  Letterbox letterbox_;
  bool touching_ = false;
  bool resized_ = false;
  bool focused_ = true;
  bool paused_ = false;
};

}  // namespace engine
