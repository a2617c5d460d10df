/*
 * Backs the static Input calls with one shared State, and a Settings object that outlives worlds.
 * Sources and Inject calls fill a queue; Sample, run from a world hook, applies it, merges the
 * real mouse with the primary touch, updates the button table and then sends pointer notices.
 * BeginPhysicsStep moves latched edges into the step view, and the edge and touch getters choose
 * between frame and step through InStep. The getters reach the state through S, which installs the
 * hooks on first use in a world, whereas Reset goes to Raw.
 */
#include "engine/render/screen.h"
#include "engine/input/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/button_table.h"
#include "engine/input/pointer_notices.h"
#include "engine/input/touch_tracker.h"

namespace engine {
namespace {

void Sample();
void BeginPhysicsStep();
void QueueReleaseAll();

// Lives in the world's asset pool: its handlers follow the world, and a new
// world finds it missing and starts the input state afresh.
class InputHooks final : public Object {
 public:
  InputHooks() : Object("Input") {}
  const char* TypeName() const override { return "InputHooks"; }
  void OnSampleInput() { Sample(); }
  void OnBeginPhysicsStep() { BeginPhysicsStep(); }
  // A key let go while another window has the focus may never be reported here and would stay
  // held. The release goes through the queue, so it shows up as ordinary edges in a sampled frame.
  void OnFocus(bool hasFocus) {
    if (!hasFocus) QueueReleaseAll();
  }
  void OnPause(bool paused) {
    if (paused) QueueReleaseAll();
  }
};

// Kept apart from State because S replaces the whole State for a new world; Reset is what restores
// these defaults.
struct Settings {
  bool simulateTouchWithMouse = true;
  bool simulateMouseWithTouches = true;
  bool mousePresent = false;
  float dpi = 0.0f;
  Input::PointerRaycaster raycaster;
};

struct State {
  Ref<Object> hooks;
  std::vector<std::shared_ptr<InputSource>> sources;
  std::vector<InputEvent> queue;
  bool queueOverflowLogged = false;
  ButtonTable buttons;
  TouchTracker touches;
  // Separate from the Mouse keys in buttons, which also count the primary touch. SimulateFromMouse
  // is fed from here, so a finger read as the mouse is not turned into a touch again.
  std::array<bool, kMouseButtonCount> mouseHeld{};  // the real mouse
  std::array<bool, kMouseButtonCount> mouseEdge{};  // ... changed this frame
  bool mouseSeen = false;
  Vector2 mousePosition{0.0f, 0.0f};
  Vector2 scroll{0.0f, 0.0f};
  std::string text;
  std::uint64_t primaryTouch = 0;  // serial of the touch read as the mouse
  PointerNotices notices;
};

Settings& Config() {
  static Settings settings;
  return settings;
}

State& Raw() {
  static State state;
  return state;
}

// The state of the current world, with the frame hooks installed.
State& S() {
  State& s = Raw();
  // Null on first use and after the old world has gone. Queued events and added sources are
  // dropped with the rest, so sources must be added again for a new world.
  if (!s.hooks) {
    s = State{};
    World& world = World::Get();
    auto* hooks = world.CreateAsset<InputHooks>();
    world.onSampleInput.Add(hooks, &InputHooks::OnSampleInput);
    world.onBeginPhysicsStep.Add(hooks, &InputHooks::OnBeginPhysicsStep);
    world.onApplicationFocus.Add(hooks, &InputHooks::OnFocus);
    world.onApplicationPause.Add(hooks, &InputHooks::OnPause);
    s.hooks = hooks;
  }
  return s;
}

bool InStep() { return Time::inFixedTimeStep(); }

bool PhysicsStopped() { return Time::timeScale() <= 0.0f || Time::fixedDeltaTime() <= 0.0f; }

// At the limit the new event is dropped and those already waiting stay. The error is logged once,
// until Sample clears the flag, so a flood does not fill the log.
void Enqueue(InputEvent event) {
  State& s = S();
  if (s.queue.size() >= Input::kMaxQueuedEvents) {
    if (!s.queueOverflowLogged)
      Debug::LogError("Input: more than " + std::to_string(Input::kMaxQueuedEvents) +
                      " events wait for the next frame; further events are dropped");
    s.queueOverflowLogged = true;
    return;
  }
  s.queue.push_back(std::move(event));
}

void QueueReleaseAll() { Enqueue(InputEvent::ReleaseAll()); }

// Stops a bad number before MouseButtonKey turns it into another key: -1 would read as BackQuote,
// the key just before Mouse0.
bool ValidButton(int button, const char* call) {
  if (button >= 0 && button < kMouseButtonCount) return true;
  Debug::LogError(std::string("Input.") + call + ": there is no mouse button " + std::to_string(button) +
                  " (0 to " + std::to_string(kMouseButtonCount - 1) + ")");
  return false;
}

// True when applying the event now would give a key, button or finger a
// second press or release in this frame.
bool Conflicts(const State& s, const InputEvent& e) {
  switch (e.type) {
    case InputEventType::MouseDown:
    case InputEventType::MouseUp:
      // Asks mouseEdge and not the button table, because the table gets its mouse keys only after
      // the queue has been applied.
      return e.id >= 0 && e.id < kMouseButtonCount && s.mouseEdge[static_cast<std::size_t>(e.id)];
    case InputEventType::KeyDown:
    case InputEventType::KeyUp:
      if (IsMouseButton(e.key))
        return s.mouseEdge[static_cast<std::size_t>(static_cast<int>(e.key) - static_cast<int>(KeyCode::Mouse0))];
      return s.buttons.ChangedThisFrame(e.key);
    case InputEventType::ReleaseAll:
      return s.buttons.AnyChangedThisFrame() || s.touches.AnyEdgeThisFrame() ||
             std::find(s.mouseEdge.begin(), s.mouseEdge.end(), true) != s.mouseEdge.end();
    default:
      return s.touches.Conflicts(e);
  }
}

void SetMouseButton(State& s, int button, bool held) {
  if (button < 0 || button >= kMouseButtonCount) return;
  auto i = static_cast<std::size_t>(button);
  if (s.mouseHeld[i] == held) return;
  s.mouseHeld[i] = held;
  s.mouseEdge[i] = true;
}

void Apply(State& s, const InputEvent& e, double now) {
  switch (e.type) {
    case InputEventType::MouseMove:
      s.mouseSeen = true;
      s.mousePosition = e.position;
      return;
    case InputEventType::MouseDown:
    case InputEventType::MouseUp:
      s.mouseSeen = true;
      if (e.hasPosition) s.mousePosition = e.position;
      SetMouseButton(s, e.id, e.type == InputEventType::MouseDown);
      return;
    case InputEventType::MouseScroll:
      s.mouseSeen = true;
      s.scroll += e.delta;
      return;
    case InputEventType::KeyDown:
    case InputEventType::KeyUp: {
      const bool down = e.type == InputEventType::KeyDown;
      // Mouse keys must go through mouseHeld, from which Sample rewrites their table entries: a
      // Mouse1 set straight in the table would be released again in the same frame. Mouse1 minus
      // Mouse0 gives button 1.
      if (IsMouseButton(e.key))
        SetMouseButton(s, static_cast<int>(e.key) - static_cast<int>(KeyCode::Mouse0), down);
      else
        s.buttons.Set(e.key, down);  // a repeated press of a held key is no edge
      return;
    }
    case InputEventType::Text:
      s.text += e.text;
      return;
    case InputEventType::ReleaseAll:
      for (int k = 1; k < kKeyCodeCount; ++k)
        if (!IsMouseButton(static_cast<KeyCode>(k))) s.buttons.Set(static_cast<KeyCode>(k), false);
      for (int b = 0; b < kMouseButtonCount; ++b) SetMouseButton(s, b, false);
      s.touches.CancelAll();
      return;
    default:
      s.touches.Apply(e, now);
      return;
  }
}

// The first finger down reads as mouse button 0; it holds the role until it
// lifts. Returns whether that finger holds the button now.
bool UpdatePrimaryTouch(State& s) {
  const Settings& c = Config();
  if (s.primaryTouch != 0) {
    const TouchTracker::Finger* f = s.touches.FindBySerial(s.primaryTouch);
    // A finger no longer tracked, or the setting switched off during a touch, ends the role.
    // Sample then releases Mouse0 unless the real button is held.
    if (!f || !c.simulateMouseWithTouches) {
      s.primaryTouch = 0;
      return false;
    }
    // Taken before the phase test, so that the button goes up where the finger lifted.
    s.mousePosition = f->touch.position;
    if (f->touch.phase == TouchPhase::Ended || f->touch.phase == TouchPhase::Canceled) {
      s.primaryTouch = 0;
      return false;
    }
    return true;
  }
  if (!c.simulateMouseWithTouches || s.mouseHeld[0] || s.mouseEdge[0]) return false;
  // Only a finger that has just begun qualifies, so when the primary one lifts, another still
  // resting on the screen does not take over. Simulated fingers are skipped because they stem from
  // the mouse itself.
  for (const TouchTracker::Finger& f : s.touches.fingers())
    if (!f.simulated && f.touch.phase == TouchPhase::Began) {
      s.primaryTouch = f.serial;
      s.mousePosition = f.touch.position;
      return true;
    }
  return false;
}

void Sample() {
  State& s = S();
  const Settings& c = Config();
  const double now = Time::unscaledTimeAsDouble();

  // Sources may add or remove sources while polled: walk a copy.
  std::vector<std::shared_ptr<InputSource>> sources = s.sources;
  // New events land behind those injected or held over from the last frame. The copied pointers
  // keep a source alive even if it removes itself while polled.
  for (const auto& source : sources) source->Poll(s.queue);

  // Old edges must go before the queue is applied, because Conflicts tests against them: a key
  // pressed last frame could otherwise not be released now.
  s.buttons.BeginFrame();
  s.touches.BeginFrame();
  s.mouseEdge.fill(false);
  s.scroll = Vector2(0.0f, 0.0f);
  s.text.clear();
  s.queueOverflowLogged = false;

  // Apply in order; at the first event that would give something a second
  // edge in this frame, the rest waits for the next frame.
  std::size_t applied = 0;
  while (applied < s.queue.size() && !Conflicts(s, s.queue[applied])) Apply(s, s.queue[applied++], now);
  // With A down, A up, B down queued, this frame applies only A down; the next applies A up and B
  // down. B waits too, which keeps the order, and a quick tap still reads as held for one frame.
  s.queue.erase(s.queue.begin(), s.queue.begin() + static_cast<std::ptrdiff_t>(applied));

  s.touches.SimulateFromMouse(c.simulateTouchWithMouse, s.mouseEdge[0] && s.mouseHeld[0], s.mouseHeld[0],
                              s.mousePosition, now);
  const bool touchHoldsButton = UpdatePrimaryTouch(s);
  // Real button and finger are joined before Set, so the table sees one state: if the finger lifts
  // while the real button 0 is down, Mouse0 stays held without an edge.
  for (int b = 0; b < kMouseButtonCount; ++b)
    s.buttons.Set(MouseButtonKey(b), s.mouseHeld[static_cast<std::size_t>(b)] || (b == 0 && touchHoldsButton));
  s.touches.EndFrame(now, Input::dpi());

  // While physics is stopped no step will see this frame's edges; they are
  // not kept for the steps after the pause.
  if (PhysicsStopped()) {
    s.buttons.DropPendingStepEdges();
    s.touches.DropPendingStepEdges();
  }

  if (c.raycaster) {
    PointerNotices::Pointer p;
    p.position = s.mousePosition;
    p.held = s.buttons.Held(KeyCode::Mouse0);
    p.down = s.buttons.Down(KeyCode::Mouse0, false);
    p.up = s.buttons.Up(KeyCode::Mouse0, false);
    // Counting p.up keeps the pointer present in the frame a finger lifts, when held is already
    // false. Without a mouse there would otherwise be no raycast, and the release would find
    // nothing hovered.
    p.present = c.mousePresent || s.mouseSeen || p.held || p.up;
    // Copy the raycaster: a notice may replace it.
    Input::PointerRaycaster raycaster = c.raycaster;
    s.notices.Dispatch(raycaster, p);
  } else {
    // Drops the old targets, so a raycaster set later does not begin with an exit or release for
    // an earlier object.
    s.notices.Forget();
  }
}

void BeginPhysicsStep() {
  State& s = S();
  s.buttons.BeginStep();
  s.touches.BeginStep(Time::fixedDeltaTime());
}

}  // namespace

// --- touches ---

int Input::touchCount() { return static_cast<int>(touches().size()); }

Touch Input::GetTouch(int index) {
  const std::vector<Touch>& list = touches();
  if (index < 0 || index >= static_cast<int>(list.size())) {
    Debug::LogError("Input.GetTouch: index " + std::to_string(index) + " is out of range (" +
                    std::to_string(list.size()) + " touches)");
    return Touch{};
  }
  return list[static_cast<std::size_t>(index)];
}

const std::vector<Touch>& Input::touches() {
  State& s = S();
  return InStep() ? s.touches.stepTouches() : s.touches.frameTouches();
}

bool Input::simulateTouchWithMouse() { return Config().simulateTouchWithMouse; }
void Input::set_simulateTouchWithMouse(bool on) { Config().simulateTouchWithMouse = on; }
bool Input::simulateMouseWithTouches() { return Config().simulateMouseWithTouches; }
void Input::set_simulateMouseWithTouches(bool on) { Config().simulateMouseWithTouches = on; }

// --- the mouse ---

Vector3 Input::mousePosition() {
  // Not latched for steps: like scroll and text it belongs to the frame, so two steps in one frame
  // read the same value.
  const Vector2 p = S().mousePosition;
  return Vector3(p.x, p.y, 0.0f);
}

bool Input::GetMouseButton(int button) {
  return ValidButton(button, "GetMouseButton") && S().buttons.Held(MouseButtonKey(button));
}

bool Input::GetMouseButtonDown(int button) {
  return ValidButton(button, "GetMouseButtonDown") && S().buttons.Down(MouseButtonKey(button), InStep());
}

bool Input::GetMouseButtonUp(int button) {
  return ValidButton(button, "GetMouseButtonUp") && S().buttons.Up(MouseButtonKey(button), InStep());
}

Vector2 Input::mouseScrollDelta() { return S().scroll; }
bool Input::mousePresent() { return Config().mousePresent || S().mouseSeen; }
void Input::set_mousePresent(bool present) { Config().mousePresent = present; }

// --- keys ---

bool Input::GetKey(KeyCode key) { return S().buttons.Held(key); }
bool Input::GetKeyDown(KeyCode key) { return S().buttons.Down(key, InStep()); }
bool Input::GetKeyUp(KeyCode key) { return S().buttons.Up(key, InStep()); }
bool Input::anyKey() { return S().buttons.AnyHeld(); }
bool Input::anyKeyDown() { return S().buttons.AnyDown(InStep()); }
const std::string& Input::inputString() { return S().text; }

// --- the screen ---

// Unless set here, the dpi is the screen's.
float Input::dpi() { return Config().dpi > 0.0f ? Config().dpi : Screen::dpi(); }

void Input::set_dpi(float dpi) {
  // The isfinite test also catches NaN, which would pass a plain check for below zero. 0 is
  // accepted and hands the choice back to Screen.
  if (!std::isfinite(dpi) || dpi < 0.0f) {
    Debug::LogError("Input.dpi must be a finite value of 0 or more, got " + std::to_string(dpi));
    return;
  }
  Config().dpi = dpi;
}

// --- sources and injection ---

void Input::AddSource(std::shared_ptr<InputSource> source) {
  if (!source) return;
  State& s = S();
  // A source listed twice would be polled twice a frame.
  if (std::find(s.sources.begin(), s.sources.end(), source) != s.sources.end()) return;
  s.sources.push_back(source);
  source->OnAdded();
}

void Input::RemoveSource(const InputSource* source) {
  // Compares addresses only, so a null or unknown pointer removes nothing. A source removed during
  // polling whose turn is still to come is polled once more, from the copy.
  std::erase_if(S().sources, [source](const std::shared_ptr<InputSource>& p) { return p.get() == source; });
}

void Input::Inject(const InputEvent& event) { Enqueue(event); }
void Input::InjectPointerDown(int fingerId, Vector2 position, float pressure) {
  Enqueue(InputEvent::PointerDown(fingerId, position, pressure));
}
void Input::InjectPointerMove(int fingerId, Vector2 position, float pressure) {
  Enqueue(InputEvent::PointerMove(fingerId, position, pressure));
}
void Input::InjectPointerUp(int fingerId, Vector2 position) { Enqueue(InputEvent::PointerUp(fingerId, position)); }
void Input::InjectPointerCancel(int fingerId) { Enqueue(InputEvent::PointerCancel(fingerId)); }
void Input::InjectMouseMove(Vector2 position) { Enqueue(InputEvent::MouseMove(position)); }

void Input::InjectMouseDown(int button, Vector2 position) {
  if (!ValidButton(button, "InjectMouseDown")) return;
  // The factory leaves hasPosition false, and Apply would then ignore the point, so both fields
  // are set.
  InputEvent e = InputEvent::MouseDown(button);
  e.position = position;
  e.hasPosition = true;
  Enqueue(std::move(e));
}

void Input::InjectMouseUp(int button, Vector2 position) {
  if (!ValidButton(button, "InjectMouseUp")) return;
  InputEvent e = InputEvent::MouseUp(button);
  e.position = position;
  e.hasPosition = true;
  Enqueue(std::move(e));
}

void Input::InjectMouseScroll(Vector2 delta) { Enqueue(InputEvent::MouseScroll(delta)); }
void Input::InjectKeyDown(KeyCode key) { Enqueue(InputEvent::KeyDown(key)); }
void Input::InjectKeyUp(KeyCode key) { Enqueue(InputEvent::KeyUp(key)); }
void Input::InjectText(std::string text) { Enqueue(InputEvent::Text(std::move(text))); }

// --- pointer notices ---

void Input::set_pointerRaycaster(PointerRaycaster raycaster) {
  S();  // sample from now on, so that the notices run
  // An empty function turns notices off: the next Sample calls Forget.
  Config().raycaster = std::move(raycaster);
}

bool Input::hasPointerRaycaster() { return static_cast<bool>(Config().raycaster); }

void Input::Reset() {
  Config() = Settings{};
  // Uses Raw so that a reset does not itself install hooks. The handle is carried over the wipe
  // because S, finding it null, would add a second InputHooks to the same world.
  State& s = Raw();
  Ref<Object> hooks = s.hooks;
  s = State{};
  s.hooks = hooks;  // the world's hooks stay installed
}

}  // namespace engine
