// Animator: plays the state machine of an AnimatorController on its object:
// each layer plays a state (a clip at a speed) and cross-fades to the next
// one when a transition's conditions hold or when asked (Play, CrossFade);
// parameters steer the transitions. Each update it samples the clips,
// blends the poses of a cross-fade and of the layers, writes them to the
// bound objects (bones included, so skinned meshes follow), and calls the
// clips' events on the object's behaviours. It advances with the frame's
// scaled time times `speed` while enabled, or by hand with Update(dt).
// Without a controller, AddState lists clip-less states with a length.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_bindings.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/behaviour.h"
#include "engine/core/math/mathf.h"
#include "engine/data/fields.h"

namespace engine {

enum class AnimatorCullingMode { AlwaysAnimate = 0, CullUpdateTransforms = 1, CullCompletely = 2 };
ENGINE_ENUM(AnimatorCullingMode, AlwaysAnimate, CullUpdateTransforms, CullCompletely)

// What a layer plays (or fades to).
struct AnimatorStateInfo {
  std::string name;  // empty when the layer plays nothing
  float normalizedTime = 0.0f;  // whole loops plus the fraction of the current one
  float length = 0.0f;          // seconds at speed 1
  float speed = 1.0f;           // the state's speed
  float speedMultiplier = 1.0f; // its speed parameter's value (1 without one)
  int shortNameHash = 0;        // StringToHash(name)
  int fullPathHash = 0;         // StringToHash(layer name + "." + name)
  bool loop = false;
  // True for the state's name or its full path ("Base Layer.Idle").
  bool IsName(std::string_view n) const;
};

class Animator : public Behaviour {
  ENGINE_COMPONENT(Animator)
  ENGINE_FIELDS(Animator, FIELD_AS("controller", controller_), FIELD(avatar), FIELD(applyRootMotion), FIELD(speed),
                FIELD(cullingMode))

 public:
  Animator() = default;
  Animator(const Animator& other);

  Ref<Avatar> avatar;
  // Kept for the rigs that ask for it; clips move the root like any bone.
  bool applyRootMotion = false;
  float speed = 1.0f;
  AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;

  static int StringToHash(std::string_view name);

  AnimatorController* runtimeAnimatorController() const { return controller_.get(); }
  // Takes the controller: parameters go to their defaults and each layer
  // starts its default state.
  void set_runtimeAnimatorController(AnimatorController* controller);

  // Lists a state without a clip (replacing one of the same name and
  // layer); the first state of a layer starts playing at once.
  void AddState(std::string name, float length = 1.0f, int layer = 0);

  // Plays a state at once on `layer` (-1: the first layer that has it) from
  // `normalizedTime`; NegativeInfinity keeps the time of a state already
  // playing and starts another at 0. An unknown state is logged and ignored.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = Mathf::NegativeInfinity);
  void Play(int stateNameHash, int layer = -1, float normalizedTime = Mathf::NegativeInfinity);
  // Cross-fades over a share of the current state's length, from a
  // normalized time of the new state (NegativeInfinity: 0).
  void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = -1,
                 float normalizedTimeOffset = Mathf::NegativeInfinity);
  void CrossFade(int stateNameHash, float normalizedTransitionDuration, int layer = -1,
                 float normalizedTimeOffset = Mathf::NegativeInfinity);
  // Cross-fades over seconds, from a time in seconds of the new state.
  void CrossFadeInFixedTime(std::string_view stateName, float fixedTransitionDuration, int layer = -1,
                            float fixedTimeOffset = 0.0f);
  void CrossFadeInFixedTime(int stateNameHash, float fixedTransitionDuration, int layer = -1,
                            float fixedTimeOffset = 0.0f);

  // Parameters by name or hash. An unknown name, or one of another type,
  // logs a warning and changes nothing (getters give 0 or false).
  void SetTrigger(std::string_view name);
  void SetTrigger(int hash);
  void ResetTrigger(std::string_view name);
  void ResetTrigger(int hash);
  void SetBool(std::string_view name, bool value);
  void SetBool(int hash, bool value);
  void SetInteger(std::string_view name, int value);
  void SetInteger(int hash, int value);
  void SetFloat(std::string_view name, float value);
  void SetFloat(int hash, float value);
  bool GetBool(std::string_view name) const;
  bool GetBool(int hash) const;
  int GetInteger(std::string_view name) const;
  int GetInteger(int hash) const;
  float GetFloat(std::string_view name) const;
  float GetFloat(int hash) const;
  std::vector<AnimatorControllerParameter> parameters() const;
  int parameterCount() const { return static_cast<int>(params_.size()); }

  int layerCount() const { return static_cast<int>(layers_.size()); }
  std::string GetLayerName(int layer) const;
  int GetLayerIndex(std::string_view name) const;
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);

  // True when the layer has a state of that short name or full-path hash.
  bool HasState(int layer, int stateHash) const;
  // Empty infos for a layer out of range (and for the next state outside a transition).
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;

  // Advances every layer by deltaTime * speed seconds, takes transitions,
  // fires events and writes the pose (also on a disabled animator).
  void Update(float deltaTime);
  void Update() override;
  void Awake() override;
  // Puts the bound properties back to their rest values, finds the bound
  // objects again and restarts the state machine from its defaults.
  void Rebind();

 private:
  struct Condition {
    int param = -1;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
  };
  struct Transition {
    int dest = -1;
    std::vector<Condition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    bool hasFixedDuration = true;
    float duration = 0.0f;
    float offset = 0.0f;
    bool canTransitionToSelf = true;
  };
  struct State {
    std::string name;
    int shortHash = 0;
    int fullHash = 0;
    Ref<AnimationClip> clip;
    float length = 1.0f;
    float speed = 1.0f;
    int speedParam = -1;
    int mirrorParam = -1;
    std::vector<Transition> transitions;
  };
  struct Layer {
    std::string name;
    float weight = 1.0f;
    int defaultState = 0;
    std::vector<State> states;
    std::vector<Transition> any;
    int cur = -1;
    float curTime = 0.0f;  // seconds, unwrapped
    int next = -1;
    float nextTime = 0.0f;
    float fadeElapsed = 0.0f;
    float fadeDuration = 0.0f;
  };
  struct Param {
    AnimatorControllerParameter def;
    int hash = 0;
    float f = 0.0f;
    int i = 0;
    bool b = false;
  };

  void Build();
  void ResetRun();
  std::string Describe() const;
  float StateLength(const State& s) const;
  float StateSpeed(const State& s) const;
  AnimatorStateInfo Info(const Layer& l, int state, float time) const;
  // The layer and state of a name or hash; false when none (logged when `what` is given).
  bool Locate(int hash, int layer, int* outLayer, int* outState) const;
  void StartFade(Layer& l, int dest, float seconds, float destTime);
  bool Passes(const Transition& t, float prevN, float newN) const;
  void Consume(const Transition& t);
  Param* FindParam(int hash, AnimatorControllerParameterType type, const char* op);
  const Param* FindParam(int hash, AnimatorControllerParameterType type, const char* op) const;
  void Evaluate();
  // Samples a state's clip (mirrored when its mirror parameter is set) into `pose`.
  void SampleState(const State& s, float time, AnimationPose& pose);

  Ref<AnimatorController> controller_;
  Ref<AnimatorController> built_;
  bool builtOnce_ = false;
  int generation_ = 0;  // changes whenever the layers and states are rebuilt
  std::vector<Layer> layers_;
  std::vector<Param> params_;
  AnimationBindings bindings_;
  AnimationPose pose_, layerPose_, fadePose_;
};

}  // namespace engine
