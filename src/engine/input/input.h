// Input: what the player does, read by game code each frame. Touches, the
// mouse (also read as touch 0, and the first touch read as the mouse), keys
// (Escape is the phone's back key), text typed and the screen's dpi. Press
// and release edges hold for the frame; inside FixedUpdate they are latched
// per physics step, so every step sees each edge exactly once. Events come
// from input sources (the window, an input script) and from the Inject
// helpers; they are applied at the start of the next frame. The state is
// sampled through the world's frame hooks and starts afresh with every world.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math/vector.h"
#include "engine/input/input_event.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"

namespace engine {

class Input {
 public:
  // --- touches (the current frame's, or the current physics step's) ---
  static int touchCount();
  // Out of range: logs an error and returns an empty touch.
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();
  // While mouse button 0 is held and no real touch exists, the mouse reads as
  // touch 0. On by default.
  static bool simulateTouchWithMouse();
  static void set_simulateTouchWithMouse(bool on);
  // The first finger down (while no mouse button 0 is involved) reads as
  // mouse button 0 at its position. On by default.
  static bool simulateMouseWithTouches();
  static void set_simulateMouseWithTouches(bool on);

  // --- the mouse (button 0 primary, 1 secondary, 2 middle; up to 6) ---
  // Pixels, origin at the bottom left; z is 0. Stays where the pointer was last.
  static Vector3 mousePosition();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // The scroll of this frame (y positive away from the player).
  static Vector2 mouseScrollDelta();
  // True when a mouse device is there (set by the window) or a mouse event came.
  static bool mousePresent();
  static void set_mousePresent(bool present);

  // --- keys (mouse buttons are keys Mouse0..Mouse6 too) ---
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // Some key or mouse button is held / went down.
  static bool anyKey();
  static bool anyKeyDown();
  // The text typed in this frame.
  static const std::string& inputString();

  // --- the screen ---
  // Dots per inch; 0 when unknown. The render layer's Screen forwards here.
  static float dpi();
  static void set_dpi(float dpi);

  // --- sources and injection (applied at the start of the next frame) ---
  static void AddSource(std::shared_ptr<InputSource> source);
  static void RemoveSource(const InputSource* source);
  static void Inject(const InputEvent& event);
  static void InjectPointerDown(int fingerId, Vector2 position, float pressure = 1.0f);
  static void InjectPointerMove(int fingerId, Vector2 position, float pressure = 1.0f);
  static void InjectPointerUp(int fingerId, Vector2 position);
  static void InjectPointerCancel(int fingerId);
  static void InjectMouseMove(Vector2 position);
  static void InjectMouseDown(int button, Vector2 position);
  static void InjectMouseUp(int button, Vector2 position);
  static void InjectMouseScroll(Vector2 delta);
  static void InjectKeyDown(KeyCode key);
  static void InjectKeyUp(KeyCode key);
  static void InjectText(std::string text);
  // Events waiting beyond this many are dropped with a logged error.
  static constexpr std::size_t kMaxQueuedEvents = 4096;

  // --- pointer notices on colliders ---
  // Finds the object under a screen point (a raycast from the main camera);
  // null for none. Without a raycaster no notice is sent.
  using PointerRaycaster = std::function<GameObject*(Vector2 screenPosition)>;
  static void set_pointerRaycaster(PointerRaycaster raycaster);
  static bool hasPointerRaycaster();

  // Forgets every event, touch, key and source and restores the defaults
  // (the settings too: dpi, mouse presence, simulations, raycaster). A new
  // world resets the state but keeps the settings.
  static void Reset();
};

}  // namespace engine
