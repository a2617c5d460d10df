/*
 * Runs a layered state machine over animation clips and writes the blended result to the animated
 * objects. Build compiles a controller into layers, states and transitions that refer to each
 * other by index, and binds the clips; without a controller, AddState lists states by hand. Update
 * advances each layer's times, fires clip events, then finishes a fade or looks for a transition,
 * and Evaluate samples, blends and applies one pose. Play and the CrossFade calls change a layer
 * directly and evaluate at once. Parameters, found by hash, steer conditions, state speeds and
 * mirroring.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/clip_events.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

int AnimatorControllerParameter::nameHash() const { return Animator::StringToHash(name); }

// Info leaves the name empty for a state index out of range, and such an info matches nothing.
// Otherwise both "State" and "Layer.State" match.
bool AnimatorStateInfo::IsName(std::string_view n) const {
  return !name.empty() && (Animator::StringToHash(n) == shortNameHash || Animator::StringToHash(n) == fullPathHash);
}

int Animator::StringToHash(std::string_view name) {
  // 32-bit FNV-1a.
  std::uint32_t h = 2166136261u;
  // Taking the bytes unsigned keeps characters above 127 from sign-extending into the high bits
  // where plain char is signed.
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  // The result can be negative, so a hash's sign can't serve as a "not found" mark.
  return static_cast<int>(h);
}

// Members not listed here start from their defaults. That matters for the bindings, which belong
// to the original's targets, and for built_, whose difference from controller_ makes Awake compile
// the copy's own layers.
Animator::Animator(const Animator& other)
    : Behaviour(other),
      avatar(other.avatar),
      applyRootMotion(other.applyRootMotion),
      speed(other.speed),
      cullingMode(other.cullingMode),
      controller_(other.controller_) {
  // States listed by hand travel with the copy; a controller is compiled again.
  if (!other.controller_) {
    // The layers carry their current state and time along, so the copy goes on from the same
    // point.
    layers_ = other.layers_;
    params_ = other.params_;
  }
}

std::string Animator::Describe() const {
  std::string s = "Animator on " + (gameObject() ? gameObject()->name() : std::string("?"));
  if (controller_) s += " (controller '" + controller_->name() + "')";
  return s;
}

// Builds even when the controller is the one already set, which puts parameters and layers back to
// their defaults. Null leaves the animator without layers or parameters, hand-listed ones
// included.
void Animator::set_runtimeAnimatorController(AnimatorController* controller) {
  controller_ = controller;
  Build();
}

// A controller that the setter has already built is not built again here; that would discard
// parameter values and states set before Awake.
void Animator::Awake() {
  if (controller_ && (!builtOnce_ || built_.get() != controller_.get())) Build();
}

// ------------------------------------------------------------- building

void Animator::Build() {
  // Update compares this count after calling event receivers, to learn that its references into
  // layers_ no longer hold.
  ++generation_;
  // The order matters: Clear forgets the rest values, and Bind below takes whatever the targets
  // hold at that moment as the new rest. Without the restore, a half-played pose would become the
  // rest pose.
  bindings_.RestoreRest();
  bindings_.Clear();
  layers_.clear();
  params_.clear();
  built_ = controller_;
  builtOnce_ = true;
  const AnimatorController* c = controller_.get();
  if (!c) return;
  const std::string where = Describe();
  for (const AnimatorControllerParameter& p : c->parameters) {
    Param rp;
    rp.def = p;
    rp.hash = StringToHash(p.name);
    params_.push_back(rp);
  }
  auto paramIndex = [&](const std::string& name) {
    for (std::size_t i = 0; i < params_.size(); ++i)
      if (params_[i].def.name == name) return static_cast<int>(i);
    return -1;
  };
  for (const AnimatorControllerLayer& src : c->layers) {
    Layer l;
    l.name = src.name;
    // The base layer has full weight whatever the controller says; there is nothing beneath it to
    // blend with.
    l.weight = layers_.empty() ? 1.0f : src.defaultWeight;
    for (const AnimatorState& s : src.states) {
      State st;
      st.name = s.name;
      st.shortHash = StringToHash(s.name);
      st.fullHash = StringToHash(src.name + "." + s.name);
      st.clip = s.clip;
      st.length = s.length;
      st.speed = s.speed;
      if (!s.speedParameter.empty()) {
        // A missing parameter is logged and stays -1, which StateSpeed reads as a factor of 1.
        st.speedParam = paramIndex(s.speedParameter);
        if (st.speedParam < 0)
          Debug::LogError(where + ": state '" + s.name + "' names the missing speed parameter '" + s.speedParameter + "'");
      }
      if (!s.mirrorParameter.empty()) {
        st.mirrorParam = paramIndex(s.mirrorParameter);
        // SampleState reads the parameter's bool without looking at its type, so other types are
        // turned away here.
        if (st.mirrorParam < 0 ||
            params_[static_cast<std::size_t>(st.mirrorParam)].def.type != AnimatorControllerParameterType::Bool) {
          Debug::LogError(where + ": state '" + s.name + "' names the mirror parameter '" + s.mirrorParameter +
                          "', which is not a bool parameter");
          st.mirrorParam = -1;
        }
      }
      l.states.push_back(std::move(st));
    }
    // Transitions are compiled after the layer's states have been added, so that one can lead to a
    // state listed further down. With duplicate names the first state is found.
    auto stateIndex = [&](const std::string& name) {
      for (std::size_t i = 0; i < l.states.size(); ++i)
        if (l.states[i].name == name) return static_cast<int>(i);
      return -1;
    };
    // Transitions, each checked: a missing destination or parameter drops it.
    auto compile = [&](const AnimatorStateTransition& t, const std::string& from, Transition& out) {
      out.dest = stateIndex(t.destinationState);
      if (out.dest < 0) {
        Debug::LogError(where + ": the transition from '" + from + "' leads to the missing state '" +
                        t.destinationState + "'; it is left out");
        return false;
      }
      for (const AnimatorCondition& cond : t.conditions) {
        const int p = paramIndex(cond.parameter);
        // One missing parameter drops the whole transition. Leaving out just the condition would
        // let the transition fire more freely than it was written to.
        if (p < 0) {
          Debug::LogError(where + ": the transition from '" + from + "' to '" + t.destinationState +
                          "' tests the missing parameter '" + cond.parameter + "'; it is left out");
          return false;
        }
        out.conditions.push_back(Condition{p, cond.mode, cond.threshold});
      }
      out.hasExitTime = t.hasExitTime;
      out.exitTime = t.exitTime;
      out.hasFixedDuration = t.hasFixedDuration;
      out.duration = t.duration;
      out.offset = t.offset;
      out.canTransitionToSelf = t.canTransitionToSelf;
      return true;
    };
    // Each source state was pushed in order, so index i means the same state in both lists.
    for (std::size_t i = 0; i < src.states.size(); ++i)
      for (const AnimatorStateTransition& t : src.states[i].transitions) {
        Transition rt;
        if (compile(t, src.states[i].name, rt)) l.states[i].transitions.push_back(std::move(rt));
      }
    for (const AnimatorStateTransition& t : src.anyStateTransitions) {
      Transition rt;
      if (compile(t, "Any State", rt)) l.any.push_back(std::move(rt));
    }
    // Without a named default, or with a missing one, the layer starts in its first state. A layer
    // without states gets -1, which Update and Evaluate skip.
    l.defaultState = 0;
    if (!src.defaultState.empty()) {
      l.defaultState = stateIndex(src.defaultState);
      if (l.defaultState < 0) {
        Debug::LogError(where + ": layer '" + src.name + "' starts in the missing state '" + src.defaultState + "'");
        l.defaultState = 0;
      }
    }
    if (l.states.empty()) l.defaultState = -1;
    layers_.push_back(std::move(l));
  }
  // Bind every clip once, so that a state played later finds its bones ready.
  for (Layer& l : layers_)
    for (State& s : l.states)
      if (s.clip && gameObject()) bindings_.Bind(gameObject(), s.clip.get(), where);
  // Comes last because it starts the parameters and layers compiled above.
  ResetRun();
}

void Animator::ResetRun() {
  for (Param& p : params_) {
    p.f = p.def.defaultFloat;
    p.i = p.def.defaultInt;
    // A trigger starts unset whatever its default says, so no transition fires on it before
    // SetTrigger.
    p.b = p.def.type == AnimatorControllerParameterType::Trigger ? false : p.def.defaultBool;
  }
  for (Layer& l : layers_) {
    l.cur = l.defaultState;
    l.curTime = 0.0f;
    l.next = -1;
    l.fadeElapsed = l.fadeDuration = 0.0f;
  }
}

// With a controller everything is compiled again and the starting pose is written at once.
// Hand-listed states have no source to compile from, so they stay, and just the bindings and the
// run are reset.
void Animator::Rebind() {
  if (controller_) {
    Build();
    Evaluate();
    return;
  }
  bindings_.RestoreRest();
  bindings_.Clear();
  ResetRun();
}

void Animator::AddState(std::string name, float length, int layer) {
  if (layer < 0) {
    Debug::LogError(Describe() + ": a state's layer can't be negative (" + name + ")");
    return;
  }
  // Fills the gap up to the wanted index: layer 2 on an empty animator creates "Base Layer",
  // "Layer 1" and "Layer 2".
  while (layerCount() <= layer) {
    ++generation_;
    Layer l;
    l.name = layers_.empty() ? "Base Layer" : "Layer " + std::to_string(layers_.size());
    layers_.push_back(std::move(l));
  }
  Layer& l = layers_[static_cast<std::size_t>(layer)];
  // Adding a known name again just changes its length; indices, play time and generation stay as
  // they are.
  for (State& s : l.states)
    if (s.name == name) {
      s.length = length;
      return;
    }
  // Growing the vector can move the states in memory, so an Update that is in the middle of its
  // events has to notice.
  ++generation_;
  State s;
  // Both hashes are taken before the name is moved away below.
  s.shortHash = StringToHash(name);
  s.fullHash = StringToHash(l.name + "." + name);
  s.name = std::move(name);
  s.length = length;
  l.states.push_back(std::move(s));
  // The first state of an idle layer starts playing without a call to Play.
  if (l.cur < 0) {
    l.cur = 0;
    l.curTime = 0.0f;
  }
}

// ------------------------------------------------------------- lookups

float Animator::StateLength(const State& s) const {
  // A clip's own length takes precedence over the length listed for the state.
  if (s.clip) return s.clip->Length();
  return s.length;
}

float Animator::StateSpeed(const State& s) const {
  float m = 1.0f;
  // The parameter multiplies the state's speed: speed 2 with a parameter of 0.5 plays at 1. A
  // negative product plays backward.
  if (s.speedParam >= 0 && static_cast<std::size_t>(s.speedParam) < params_.size()) m = params_[static_cast<std::size_t>(s.speedParam)].f;
  return s.speed * m;
}

// A negative layer searches them all from the base up, and the first match wins. The outputs are
// written just on success.
bool Animator::Locate(int hash, int layer, int* outLayer, int* outState) const {
  for (int li = 0; li < layerCount(); ++li) {
    if (layer >= 0 && li != layer) continue;
    const Layer& l = layers_[static_cast<std::size_t>(li)];
    for (std::size_t si = 0; si < l.states.size(); ++si)
      if (l.states[si].shortHash == hash || l.states[si].fullHash == hash) {
        *outLayer = li;
        *outState = static_cast<int>(si);
        return true;
      }
  }
  return false;
}

// Locate would take a negative layer as "search everywhere", so it is refused first.
bool Animator::HasState(int layer, int stateHash) const {
  int l = 0, s = 0;
  return layer >= 0 && Locate(stateHash, layer, &l, &s);
}

AnimatorStateInfo Animator::Info(const Layer& l, int state, float time) const {
  AnimatorStateInfo info;
  if (state < 0 || static_cast<std::size_t>(state) >= l.states.size()) return info;
  const State& s = l.states[static_cast<std::size_t>(state)];
  info.name = s.name;
  info.length = StateLength(s);
  // Not wrapped: 5 seconds into a 2-second loop gives 2.5, two full rounds and a half. A state
  // without length counts as finished, at 1.
  info.normalizedTime = info.length > 0.0f ? time / info.length : 1.0f;
  info.speed = s.speed;
  info.speedMultiplier = s.speedParam >= 0 ? params_[static_cast<std::size_t>(s.speedParam)].f : 1.0f;
  info.shortNameHash = s.shortHash;
  info.fullPathHash = s.fullHash;
  info.loop = s.clip && s.clip->isLooping();
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  const Layer& l = layers_[static_cast<std::size_t>(layer)];
  return Info(l, l.cur, l.curTime);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  const Layer& l = layers_[static_cast<std::size_t>(layer)];
  // Outside a fade the info is empty, so its IsName matches nothing.
  return l.next >= 0 ? Info(l, l.next, l.nextTime) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < layerCount() && layers_[static_cast<std::size_t>(layer)].next >= 0;
}

std::string Animator::GetLayerName(int layer) const {
  return layer >= 0 && layer < layerCount() ? layers_[static_cast<std::size_t>(layer)].name : std::string();
}

int Animator::GetLayerIndex(std::string_view name) const {
  for (int i = 0; i < layerCount(); ++i)
    if (layers_[static_cast<std::size_t>(i)].name == name) return i;
  return -1;
}

float Animator::GetLayerWeight(int layer) const {
  return layer >= 0 && layer < layerCount() ? layers_[static_cast<std::size_t>(layer)].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
  // Layer 0 is left out because Evaluate applies it at full weight in any case.
  if (layer > 0 && layer < layerCount()) layers_[static_cast<std::size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

// ------------------------------------------------------------- playing

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  // Looked up here first so that a miss is logged by name. The layer found is passed on, which
  // keeps the second lookup in that layer.
  int li = 0, si = 0;
  if (!Locate(StringToHash(stateName), layer, &li, &si)) {
    Debug::LogWarning(Describe() + ": state " + std::string(stateName) + " could not be found");
    return;
  }
  Play(layers_[static_cast<std::size_t>(li)].states[static_cast<std::size_t>(si)].shortHash, li, normalizedTime);
}

void Animator::Play(int stateNameHash, int layer, float normalizedTime) {
  int li = 0, si = 0;
  if (!Locate(stateNameHash, layer, &li, &si)) {
    Debug::LogWarning(Describe() + ": state hash " + std::to_string(stateNameHash) + " could not be found");
    return;
  }
  Layer& l = layers_[static_cast<std::size_t>(li)];
  // Has to be read before cur and next are overwritten. A non-finite normalizedTime means "no time
  // given": a state already playing alone goes on from where it is, and another one starts at 0.
  const bool same = l.cur == si && l.next < 0;
  const float len = StateLength(l.states[static_cast<std::size_t>(si)]);
  l.cur = si;
  l.next = -1;
  if (std::isfinite(normalizedTime))
    l.curTime = normalizedTime * len;
  else if (!same)
    l.curTime = 0.0f;
  // Shows the new pose now instead of at the next Update. The jump itself fires no clip events.
  Evaluate();
}

void Animator::StartFade(Layer& l, int dest, float seconds, float destTime) {
  // Written as a negated test so that NaN also counts as no time.
  if (!(seconds > 0.0f) || l.cur < 0) {
    // No time to fade: the new state plays at once.
    l.cur = dest;
    l.curTime = destTime;
    l.next = -1;
    return;
  }
  // A fade already under way is replaced: its destination is dropped and the layer fades from cur
  // again.
  l.next = dest;
  l.nextTime = destTime;
  l.fadeElapsed = 0.0f;
  l.fadeDuration = seconds;
}

void Animator::CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset) {
  int li = 0, si = 0;
  if (!Locate(StringToHash(stateName), layer, &li, &si)) {
    Debug::LogWarning(Describe() + ": state " + std::string(stateName) + " could not be found");
    return;
  }
  CrossFade(layers_[static_cast<std::size_t>(li)].states[static_cast<std::size_t>(si)].shortHash,
            normalizedTransitionDuration, li, normalizedTimeOffset);
}

void Animator::CrossFade(int stateNameHash, float normalizedTransitionDuration, int layer, float normalizedTimeOffset) {
  int li = 0, si = 0;
  if (!Locate(stateNameHash, layer, &li, &si)) {
    Debug::LogWarning(Describe() + ": state hash " + std::to_string(stateNameHash) + " could not be found");
    return;
  }
  Layer& l = layers_[static_cast<std::size_t>(li)];
  // The duration is measured in lengths of the current state and the offset in lengths of the new
  // one. From a 2-second state, 0.25 fades for 0.5 seconds; an offset of 0.5 enters a 4-second
  // state at 2 seconds. A current state without length makes the change immediate.
  const float from = l.cur >= 0 ? StateLength(l.states[static_cast<std::size_t>(l.cur)]) : 0.0f;
  const float to = StateLength(l.states[static_cast<std::size_t>(si)]);
  const float offset = std::isfinite(normalizedTimeOffset) ? normalizedTimeOffset : 0.0f;
  StartFade(l, si, normalizedTransitionDuration * from, offset * to);
  Evaluate();
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float fixedTransitionDuration, int layer,
                                    float fixedTimeOffset) {
  int li = 0, si = 0;
  if (!Locate(StringToHash(stateName), layer, &li, &si)) {
    Debug::LogWarning(Describe() + ": state " + std::string(stateName) + " could not be found");
    return;
  }
  CrossFadeInFixedTime(layers_[static_cast<std::size_t>(li)].states[static_cast<std::size_t>(si)].shortHash,
                       fixedTransitionDuration, li, fixedTimeOffset);
}

void Animator::CrossFadeInFixedTime(int stateNameHash, float fixedTransitionDuration, int layer,
                                    float fixedTimeOffset) {
  int li = 0, si = 0;
  if (!Locate(stateNameHash, layer, &li, &si)) {
    Debug::LogWarning(Describe() + ": state hash " + std::to_string(stateNameHash) + " could not be found");
    return;
  }
  Layer& l = layers_[static_cast<std::size_t>(li)];
  // Both numbers are already seconds here, so no state length comes in.
  StartFade(l, si, fixedTransitionDuration, std::isfinite(fixedTimeOffset) ? fixedTimeOffset : 0.0f);
  Evaluate();
}

// ------------------------------------------------------------- parameters

const Animator::Param* Animator::FindParam(int hash, AnimatorControllerParameterType type, const char* op) const {
  for (const Param& p : params_)
    if (p.hash == hash) {
      if (p.def.type == type) return &p;
      Debug::LogWarning(Describe() + ": " + op + " on parameter '" + p.def.name + "', which is of another type");
      return nullptr;
    }
  Debug::LogWarning(Describe() + ": " + op + ": no parameter with hash " + std::to_string(hash));
  return nullptr;
}

Animator::Param* Animator::FindParam(int hash, AnimatorControllerParameterType type, const char* op) {
  // The cast is sound because this overload runs on a non-const animator, whose params_ are
  // therefore not const.
  return const_cast<Param*>(static_cast<const Animator*>(this)->FindParam(hash, type, op));
}

namespace {
// Names come through the hash; a name no parameter has is said by name.
template <class A>
bool Known(const A& params, std::string_view name) {
  for (const auto& p : params)
    if (p.def.name == name) return true;
  return false;
}
}  // namespace

void Animator::SetTrigger(std::string_view name) {
  if (!Known(params_, name)) {
    Debug::LogWarning(Describe() + ": parameter '" + std::string(name) + "' does not exist.");
    return;
  }
  SetTrigger(StringToHash(name));
}
void Animator::SetTrigger(int hash) {
  // The flag stays up across updates until a transition that tests it is taken, ResetTrigger
  // clears it or the run is reset.
  if (Param* p = FindParam(hash, AnimatorControllerParameterType::Trigger, "SetTrigger")) p->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (!Known(params_, name)) {
    Debug::LogWarning(Describe() + ": parameter '" + std::string(name) + "' does not exist.");
    return;
  }
  ResetTrigger(StringToHash(name));
}
void Animator::ResetTrigger(int hash) {
  if (Param* p = FindParam(hash, AnimatorControllerParameterType::Trigger, "ResetTrigger")) p->b = false;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (!Known(params_, name)) {
    Debug::LogWarning(Describe() + ": parameter '" + std::string(name) + "' does not exist.");
    return;
  }
  SetBool(StringToHash(name), value);
}
void Animator::SetBool(int hash, bool value) {
  if (Param* p = FindParam(hash, AnimatorControllerParameterType::Bool, "SetBool")) p->b = value;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (!Known(params_, name)) {
    Debug::LogWarning(Describe() + ": parameter '" + std::string(name) + "' does not exist.");
    return;
  }
  SetInteger(StringToHash(name), value);
}
void Animator::SetInteger(int hash, int value) {
  if (Param* p = FindParam(hash, AnimatorControllerParameterType::Int, "SetInteger")) p->i = value;
}
void Animator::SetFloat(std::string_view name, float value) {
  if (!Known(params_, name)) {
    Debug::LogWarning(Describe() + ": parameter '" + std::string(name) + "' does not exist.");
    return;
  }
  SetFloat(StringToHash(name), value);
}
void Animator::SetFloat(int hash, float value) {
  if (Param* p = FindParam(hash, AnimatorControllerParameterType::Float, "SetFloat")) p->f = value;
}
// By name, an unknown parameter quietly reads as false, while the hash form logs it. GetInteger
// and GetFloat do the same with 0.
bool Animator::GetBool(std::string_view name) const { return Known(params_, name) && GetBool(StringToHash(name)); }
bool Animator::GetBool(int hash) const {
  const Param* p = FindParam(hash, AnimatorControllerParameterType::Bool, "GetBool");
  return p && p->b;
}
int Animator::GetInteger(std::string_view name) const { return Known(params_, name) ? GetInteger(StringToHash(name)) : 0; }
int Animator::GetInteger(int hash) const {
  const Param* p = FindParam(hash, AnimatorControllerParameterType::Int, "GetInteger");
  return p ? p->i : 0;
}
float Animator::GetFloat(std::string_view name) const { return Known(params_, name) ? GetFloat(StringToHash(name)) : 0.0f; }
float Animator::GetFloat(int hash) const {
  const Param* p = FindParam(hash, AnimatorControllerParameterType::Float, "GetFloat");
  return p ? p->f : 0.0f;
}

// The copies carry the current values in their default fields, so they show the running state and
// not the controller's defaults.
std::vector<AnimatorControllerParameter> Animator::parameters() const {
  std::vector<AnimatorControllerParameter> out;
  for (const Param& p : params_) {
    AnimatorControllerParameter d = p.def;
    d.defaultFloat = p.f;
    d.defaultInt = p.i;
    d.defaultBool = p.b;
    out.push_back(std::move(d));
  }
  return out;
}

// ------------------------------------------------------------- updating

bool Animator::Passes(const Transition& t, float prevN, float newN) const {
  for (const Condition& c : t.conditions) {
    const Param& p = params_[static_cast<std::size_t>(c.param)];
    // Bools and triggers become 1 or 0, so one set of comparisons serves the four types. The
    // conditions are joined by "and": the first that fails ends the test.
    float value = p.def.type == AnimatorControllerParameterType::Float ? p.f
                  : p.def.type == AnimatorControllerParameterType::Int ? static_cast<float>(p.i)
                                                                      : (p.b ? 1.0f : 0.0f);
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: ok = value != 0.0f; break;
      case AnimatorConditionMode::IfNot: ok = value == 0.0f; break;
      case AnimatorConditionMode::Greater: ok = value > c.threshold; break;
      case AnimatorConditionMode::Less: ok = value < c.threshold; break;
      case AnimatorConditionMode::Equals: ok = value == c.threshold; break;
      case AnimatorConditionMode::NotEqual: ok = value != c.threshold; break;
    }
    if (!ok) return false;
  }
  if (!t.hasExitTime) return !t.conditions.empty();  // a transition without either never fires
  // From 1 up it is a single threshold that stays passed, so a condition that comes true late can
  // still let the transition through.
  if (t.exitTime >= 1.0f) return newN >= t.exitTime;
  // Below 1 the exit time comes round once per loop: newN passed k + exitTime.
  const float e = std::max(t.exitTime, 0.0f);
  // With exitTime 0.75, going from 1.70 to 1.80 gives floor(1.05) = 1 against floor(0.95) = 0 and
  // fires; 1.80 to 1.90 gives 1 against 1 and doesn't. Playing backward can't raise the floor, so
  // it doesn't fire.
  return std::floor(newN - e) > std::floor(prevN - e);
}

// Clears just the triggers this transition tested; others stay set for later.
void Animator::Consume(const Transition& t) {
  for (const Condition& c : t.conditions) {
    Param& p = params_[static_cast<std::size_t>(c.param)];
    if (p.def.type == AnimatorControllerParameterType::Trigger) p.b = false;
  }
}

void Animator::Update(float deltaTime) {
  if (!std::isfinite(deltaTime)) return;
  // Lets the loop find out, after a receiver has run, whether this animator still exists.
  Ref<Animator> self(this);
  for (std::size_t li = 0; li < layers_.size(); ++li) {
    Layer& l = layers_[li];
    if (l.cur < 0) continue;
    const State& cur = l.states[static_cast<std::size_t>(l.cur)];
    const float len = StateLength(cur);
    const float prevTime = l.curTime;
    // The time runs on past the clip's length. Events and exit times need to see whole loops go
    // by, and SampleState wraps it when sampling.
    l.curTime += deltaTime * speed * StateSpeed(cur);
    float prevNext = 0.0f;
    if (l.next >= 0) {
      const State& nx = l.states[static_cast<std::size_t>(l.next)];
      prevNext = l.nextTime;
      l.nextTime += deltaTime * speed * StateSpeed(nx);
      // The fade counts elapsed time without sign, so it also completes in backward play. The
      // animator's speed scales it, the states' own speeds don't, and speed 0 holds it.
      l.fadeElapsed += std::abs(deltaTime * speed);
    }
    // Events, then the transition bookkeeping (a receiver may change the animator).
    // A receiver may destroy the animator or rebuild its states: then this update ends.
    const int curState = l.cur, nextState = l.next, generation = generation_;
    // Taken before the events run, since a receiver may change the layer's states.
    const Ref<AnimationClip> nextClip = nextState >= 0 ? l.states[static_cast<std::size_t>(nextState)].clip : nullptr;
    if (cur.clip && gameObject()) FireClipEvents(cur.clip.get(), prevTime, l.curTime, gameObject(), "Animator");
    // self is tested first because generation_ is a member and can't be read once the animator is
    // gone. After a rebuild, l and cur would refer to replaced states.
    if (!self || generation != generation_) return;
    // A receiver of the first events may have ended or redirected the fade; the old destination's
    // events are then skipped.
    if (nextClip && l.next == nextState && gameObject()) {
      FireClipEvents(nextClip.get(), prevNext, l.nextTime, gameObject(), "Animator");
      if (!self || generation != generation_) return;
    }
    // cur, len and prevTime describe the state before the events, so they can't be used to choose
    // a transition for another one.
    if (l.cur != curState) continue;  // an event played another state
    if (l.next >= 0) {
      if (l.fadeElapsed >= l.fadeDuration) {
        // The new state keeps the time it gathered while fading in, so its motion goes on without
        // a jump.
        l.cur = l.next;
        l.curTime = l.nextTime;
        l.next = -1;
      }
      // During a fade no transition is tested, not even those from any state, and the update that
      // ends it tests none either.
      continue;
    }
    // A state without length sits at 1: an exit time of 1 passes at once, while one below 1 sees
    // no crossing and doesn't fire.
    const float prevN = len > 0.0f ? prevTime / len : 1.0f;
    const float newN = len > 0.0f ? l.curTime / len : 1.0f;
    const Transition* chosen = nullptr;
    // Transitions from any state come before the state's own, and the first that passes wins.
    // Without canTransitionToSelf the current state isn't entered again, which would restart it
    // while the condition holds.
    for (const Transition& t : l.any)
      if ((t.canTransitionToSelf || t.dest != l.cur) && Passes(t, prevN, newN)) {
        chosen = &t;
        break;
      }
    if (!chosen)
      for (const Transition& t : cur.transitions)
        if (Passes(t, prevN, newN)) {
          chosen = &t;
          break;
        }
    if (!chosen) continue;
    // Consumed at once, so a higher layer testing the same trigger later in this update finds it
    // cleared.
    Consume(*chosen);
    // Unless fixed, the duration is a share of the current state's length: 0.25 of 2 seconds is
    // 0.5 seconds.
    const float seconds = chosen->hasFixedDuration ? chosen->duration : chosen->duration * len;
    const float destLen = StateLength(l.states[static_cast<std::size_t>(chosen->dest)]);
    StartFade(l, chosen->dest, seconds, chosen->offset * destLen);
  }
  // One evaluation after the layer loop, so the pose reflects the new states of the whole stack.
  Evaluate();
}

void Animator::Update() { Update(Time::deltaTime()); }

void Animator::SampleState(const State& s, float time, AnimationPose& pose) {
  // Rest values go in first, so properties the clip doesn't drive have a defined value and a state
  // without a clip shows the rest pose.
  bindings_.RestPose(pose);
  if (!s.clip) return;
  bindings_.Sample(s.clip.get(), s.clip->WrapTime(time), pose);
  // Mirroring comes after sampling because it swaps values between left and right counterparts,
  // and both sides have to be there.
  if (s.mirrorParam >= 0 && params_[static_cast<std::size_t>(s.mirrorParam)].b) bindings_.Mirror(pose);
}

void Animator::Evaluate() {
  // Without bound properties there is no pose to build; hand-listed states still keep time and
  // take part in transitions.
  if (bindings_.size() == 0) return;
  // Starting from rest, not from the last result, keeps blends from piling up from one evaluation
  // to the next.
  bindings_.RestPose(pose_);
  for (std::size_t li = 0; li < layers_.size(); ++li) {
    Layer& l = layers_[li];
    if (l.cur < 0) continue;
    const State& cur = l.states[static_cast<std::size_t>(l.cur)];
    SampleState(cur, l.curTime, layerPose_);
    if (l.next >= 0) {
      SampleState(l.states[static_cast<std::size_t>(l.next)], l.nextTime, fadePose_);
      // Properties only the new state moves fade in from rest.
      for (std::size_t i = 0; i < fadePose_.touched.size(); ++i)
        if (layerPose_.touched[i]) fadePose_.touched[i] = 1;
      // Blend passes over what fadePose_ hasn't touched. The marks set above therefore make a
      // property that just the old state moves fade back to rest instead of holding until the fade
      // ends. 0.1 seconds into a 0.4-second fade the weight is 0.25.
      bindings_.Blend(layerPose_, fadePose_, l.fadeDuration > 0.0f ? l.fadeElapsed / l.fadeDuration : 1.0f);
    }
    // Higher layers are laid over the result so far by their weight, and just for the properties
    // they touch, so the order of layers_ matters.
    bindings_.Blend(pose_, layerPose_, li == 0 ? 1.0f : l.weight);
  }
  // Targets are written once, after the blending, so they don't pass through the intermediate
  // poses.
  bindings_.Apply(pose_);
}

}  // namespace engine
