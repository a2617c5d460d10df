/*
 * Translates SDL events into injected input, focus and pause notices, and quit requests. Events
 * are handled one at a time in queue order, and touching_ links those of one left-button press: a
 * press on the phone screen sets it, motion then moves the touch, and a release, focus loss or
 * pause clears it. Positions go through letterbox_, which the owner must keep up to date; a resize
 * is only flagged here for the owner to act on.
 */
#include "engine/platform/window_input.h"

#include <string>

#include "engine/core/application.h"
#include "engine/core/world.h"
#include "engine/haptics/haptics.h"
#include "engine/input/input.h"

namespace engine {
namespace {

// Maps by key symbol, so letters follow the user's keyboard layout rather than the physical
// position of the key. Keys without a match give None, which Handle drops.
KeyCode KeyOf(const SDL_Keysym& key) {
  const SDL_Keycode k = key.sym;
  // Relies on both enumerations listing letters in order: SDLK_c is 2 past SDLK_a, so it becomes
  // KeyCode::A + 2. The digits and function keys below need the same.
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  // Tested by scancode so that the back key still counts when its symbol isn't SDLK_AC_BACK.
  if (key.scancode == SDL_SCANCODE_AC_BACK) return KeyCode::Escape;
  switch (k) {
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_AC_BACK: return KeyCode::Escape;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    default: return KeyCode::None;
  }
}

}  // namespace

void WindowInput::Focus(bool focused) {
  // Only a change is passed on. focused_ starts true, so a first focus-gained event sends no
  // notice.
  if (focused == focused_) return;
  focused_ = focused;
  if (!focused) touching_ = false;  // Input cancels every touch on focus loss
  Application::set_isFocused(focused);
  World::Get().SendApplicationFocus(focused);
}

void WindowInput::Pause(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  // The button may be released while the window is away; with the flag cleared, a late release
  // isn't injected as the end of a touch.
  if (paused) touching_ = false;
  World::Get().SendApplicationPause(paused);
}

void WindowInput::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      Application::Quit(0);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: Application::Quit(0); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: Focus(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Focus(false); break;
        case SDL_WINDOWEVENT_MINIMIZED: Pause(true); break;
        case SDL_WINDOWEVENT_RESTORED:
        // Maximising can also bring a minimised window back, so it ends the pause too; Pause
        // ignores it when the game wasn't paused.
        case SDL_WINDOWEVENT_MAXIMIZED: Pause(false); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: resized_ = true; break;
        default: break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL also makes mouse events out of touches on a touch screen; these copies are dropped
      // here and in the motion and wheel cases.
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      const float wx = static_cast<float>(e.button.x), wy = static_cast<float>(e.button.y);
      if (e.button.button == SDL_BUTTON_LEFT) {
        if (down) {
          // A press in the bars yields no position and leaves touching_ false, so its release is
          // ignored as well.
          if (auto p = letterbox_.ToScreen(wx, wy)) {
            touching_ = true;
            Input::InjectPointerDown(0, *p);
          }
        } else if (touching_) {
          touching_ = false;
          // A release needs a position even over the bars, hence the clamped conversion; otherwise
          // a drag that ends there would leave the touch down.
          Input::InjectPointerUp(0, letterbox_.ToScreenClamped(wx, wy));
        }
      } else if (e.button.button == SDL_BUTTON_X1) {
        // The mouse's back button is the phone's back key.
        Input::Inject(down ? InputEvent::KeyDown(KeyCode::Escape) : InputEvent::KeyUp(KeyCode::Escape));
      } else {
        // The right button is 1 and the middle one 2, while SDL numbers them the other way round.
        // Other buttons give -1 and are ignored.
        const int button = e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        if (button < 0) break;
        const Vector2 p = letterbox_.ToScreenClamped(wx, wy);
        if (down)
          Input::InjectMouseDown(button, p);
        else
          Input::InjectMouseUp(button, p);
      }
      break;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      const Vector2 p =
          letterbox_.ToScreenClamped(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      // While the left button holds a touch, motion belongs to touch 0; otherwise it only moves
      // the mouse.
      if (touching_)
        Input::InjectPointerMove(0, p);
      else
        Input::InjectMouseMove(p);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      // SDL reverses the signs under flipped scrolling, so multiplying by -1 restores them: a
      // flipped y of 1 is injected as -1.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      Input::InjectMouseScroll({flip * static_cast<float>(e.wheel.x), flip * static_cast<float>(e.wheel.y)});
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // A held key makes SDL repeat its key-down; dropping the repeats leaves one down and one up
      // for each press.
      if (e.key.repeat) break;
      const KeyCode key = KeyOf(e.key.keysym);
      if (key == KeyCode::None) break;
      if (e.type == SDL_KEYDOWN)
        Input::InjectKeyDown(key);
      else
        Input::InjectKeyUp(key);
      break;
    }
    case SDL_TEXTINPUT:
      Input::InjectText(e.text.text);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // A controller can appear while the game runs, so it is opened on arrival as well as when
      // the window opens.
      Haptics::OpenController();
      break;
    default:
      break;
  }
}

void WindowInput::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
}

}  // namespace engine
