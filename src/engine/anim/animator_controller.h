// AnimatorController: the state machine asset an Animator plays: parameters
// (float, int, bool, trigger), layers with weights, states with a clip and a
// speed, transitions with conditions, exit times and cross-fade durations,
// and transitions from any state. A data asset; docs/animation.md gives the
// JSON record. Avatar: the data reference an Animator carries for a rig.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/object.h"
#include "engine/data/data_asset.h"
#include "engine/data/fields.h"

namespace engine {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };
ENGINE_ENUM(AnimatorControllerParameterType, Float, Int, Bool, Trigger)

enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };
ENGINE_ENUM(AnimatorConditionMode, If, IfNot, Greater, Less, Equals, NotEqual)

struct AnimatorControllerParameter {
  ENGINE_FIELDS(AnimatorControllerParameter, FIELD(name), FIELD(type), FIELD(defaultFloat), FIELD(defaultInt),
                FIELD(defaultBool))

 public:
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
  int nameHash() const;
};

// Trigger and bool parameters use If / IfNot; int parameters Greater, Less,
// Equals, NotEqual; float parameters Greater and Less.
struct AnimatorCondition {
  ENGINE_FIELDS(AnimatorCondition, FIELD(parameter), FIELD(mode), FIELD(threshold))

 public:
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0.0f;
};

struct AnimatorStateTransition {
  ENGINE_FIELDS(AnimatorStateTransition, FIELD(destinationState), FIELD(conditions), FIELD(hasExitTime),
                FIELD(exitTime), FIELD(hasFixedDuration), FIELD(duration), FIELD(offset),
                FIELD(canTransitionToSelf))

 public:
  std::string destinationState;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;         // normalized time of the source state
  bool hasFixedDuration = true;  // duration in seconds, else in the source state's lengths
  float duration = 0.25f;
  float offset = 0.0f;           // normalized start time of the destination
  bool canTransitionToSelf = true;  // any-state transitions only
};

struct AnimatorState {
  ENGINE_FIELDS(AnimatorState, FIELD(name), FIELD(clip), FIELD(length), FIELD(speed), FIELD(speedParameter),
                FIELD(mirrorParameter), FIELD(transitions))

 public:
  std::string name;
  Ref<AnimationClip> clip;
  float length = 1.0f;  // seconds, for a state without a clip
  float speed = 1.0f;
  std::string speedParameter;  // a float parameter multiplying the speed; empty for none
  std::string mirrorParameter;  // a bool parameter that plays the clip mirrored left to right; empty for none
  std::vector<AnimatorStateTransition> transitions;
};

struct AnimatorControllerLayer {
  ENGINE_FIELDS(AnimatorControllerLayer, FIELD(name), FIELD(defaultWeight), FIELD(defaultState), FIELD(states),
                FIELD(anyStateTransitions))

 public:
  std::string name = "Base Layer";
  float defaultWeight = 1.0f;  // the first layer always weighs 1
  std::string defaultState;    // empty: the first state
  std::vector<AnimatorState> states;
  std::vector<AnimatorStateTransition> anyStateTransitions;
};

class AnimatorController : public DataAsset {
  ENGINE_DATA_ASSET(AnimatorController)
  ENGINE_FIELDS(AnimatorController, FIELD(parameters), FIELD(layers))

 public:
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorControllerLayer> layers;
};

class Avatar : public DataAsset {
  ENGINE_DATA_ASSET(Avatar)
  ENGINE_FIELDS(Avatar, FIELD(isHuman), FIELD(rootBone))

 public:
  bool isHuman = false;
  std::string rootBone;  // path of the rig's root below the animated object
};

}  // namespace engine
