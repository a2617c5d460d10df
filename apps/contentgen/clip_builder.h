// Procedural animation clips of the generated models, written both as glTF
// animations (inside the .glb) and as JSON clip records (docs/animation.md)
// from the same keys, so that the two forms show the same motion.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "glb_writer.h"

namespace contentgen {

struct ProcCurve {
  int node = -1;
  std::string property;  // localPosition, localRotation or localScale
  std::vector<float> times;
  std::vector<float> values;  // engine space; rotations (x, y, z, w)
};

struct ProcClip {
  std::string name;  // the state it plays ("Walking")
  bool loop = true;
  float length = 1.0f;
  std::vector<ProcCurve> curves;
  std::vector<std::pair<float, std::string>> events;  // time, method
};

// Engine rotations: z, then x, then y degrees.
glm::quat EulerDegrees(float x, float y, float z);

// A rotation curve through Euler-degree keys; a position curve through
// offsets added to `rest`.
ProcCurve RotationCurve(int node, const std::vector<float>& times, const std::vector<glm::vec3>& euler);
ProcCurve OffsetCurve(int node, const glm::vec3& rest, const std::vector<float>& times,
                      const std::vector<glm::vec3>& offsets);

// The node's path below the model's root ("Hips/Spine").
std::string NodePath(const GlbModel& model, int node);
int NodeIndex(const GlbModel& model, const std::string& name);

GlbAnimation ToGlbAnimation(const ProcClip& clip);
// The clip's JSON record, named `assetName` (empty: after its file).
std::string ClipRecord(const ProcClip& clip, const GlbModel& model, const std::string& assetName);

}  // namespace contentgen
