// AnimationBindings: the properties that a set of clips animates under one
// object, found once (by child path, component and property name), with
// their rest values; poses sampled from clips, blended, and written back.
// The Animator, the legacy Animation and the timeline share it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class AnimationClip;
class Behaviour;
class Component;
class GameObject;
class Renderer;
class SkinnedMeshRenderer;
struct FieldInfo;

// Values of every bound property, four numbers each, and which of them the
// sampled clips touched.
struct AnimationPose {
  std::vector<float> values;
  std::vector<char> touched;
};

class AnimationBindings {
 public:
  enum class Kind { Position, Rotation, Euler, Scale, Active, BlendShape, MaterialFloat, MaterialColor, Field };

  // Forgets every binding (targets keep their current values).
  void Clear();
  // Binds the usable curves of `clip` under `root`; curve i of the clip
  // drives property map[i] (-1 for none). A path naming no child, or a
  // property the target lacks, is logged once (naming `owner`, the clip and
  // the curve) and left out. Binding the same clip again returns its map.
  const std::vector<int>& Bind(GameObject* root, const AnimationClip* clip, const std::string& owner);
  int size() const { return static_cast<int>(props_.size()); }

  // A pose of the rest values (as found when each property was bound).
  void RestPose(AnimationPose& pose) const;
  // Samples `clip` at `time` (seconds, already wrapped) into `pose`.
  void Sample(const AnimationClip* clip, float time, AnimationPose& pose);
  // pose = pose blended toward `other` by `weight`, for the properties that
  // `other` touched (rotations along the shorter arc, the active flag and
  // other steps switch at half weight).
  void Blend(AnimationPose& pose, const AnimationPose& other, float weight) const;
  // Mirrors the pose left to right, as the animated object's body sees it:
  // each property takes its counterpart's value (the path with the words
  // "L" and "R", or "Left" and "Right", swapped; itself without one),
  // reflected across the object's YZ plane: positions (-x, y, z), rotations
  // (x, -y, -z, w), Euler angles (x, -y, -z).
  void Mirror(AnimationPose& pose) const;
  // The path with its left and right words swapped (itself without any).
  static std::string MirroredPath(const std::string& path);
  // Writes the pose to the targets that still exist.
  void Apply(const AnimationPose& pose);
  // Puts the rest values back.
  void RestoreRest();

 private:
  struct Prop {
    Kind kind = Kind::Position;
    std::string key;  // path + '|' + property
    Ref<Transform> transform;
    Ref<SkinnedMeshRenderer> skin;
    int blendShape = -1;
    Ref<Renderer> renderer;
    std::string name;  // material property or field name
    Ref<Component> component;
    float rest[4] = {0, 0, 0, 0};
    int mirror = -1;  // the counterpart's index (its own without one)
  };
  struct ClipMap {
    const AnimationClip* clip;
    Ref<Object> alive;
    std::vector<int> map;
  };
  // The property's index, bound now if need be; -1 (logged unless `quiet`) when it can't be.
  int Find(GameObject* root, const std::string& path, const std::string& property, int dimension,
           const std::string& where, bool quiet = false);
  void Read(const Prop& p, float* out) const;
  void Write(Prop& p, const float* v);

  std::vector<Prop> props_;
  std::vector<ClipMap> clips_;
  std::vector<std::string> failed_;  // keys already logged
  std::vector<float> scratch_;
};

}  // namespace engine
