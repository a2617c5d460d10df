/*
 * Decides whether a mesh's arrays agree with one another, stopping at the first fault and
 * describing it in `problem`. The position count is the reference: channels, triangle indices and
 * blend shape deltas are measured against it, while bone indices are measured against the bind
 * poses. The mesh itself is not modified.
 */
#include "engine/data/mesh_data.h"

#include <cmath>
#include <unordered_set>

namespace engine {
namespace {

// An empty channel passes as absent. `problem` is written only on a mismatch, so calls can be
// chained with || and the first message is the one kept.
template <typename T>
bool ChannelFits(const std::vector<T>& channel, size_t vertexCount, const char* what, std::string& problem) {
  if (channel.empty() || channel.size() == vertexCount) return true;
  problem = std::string(what) + " has " + std::to_string(channel.size()) + " entries for " +
            std::to_string(vertexCount) + " vertices";
  return false;
}

}  // namespace

bool MeshData::Validate(std::string& problem) const {
  const size_t n = positions.size();
  if (!ChannelFits(normals, n, "normals", problem) || !ChannelFits(tangents, n, "tangents", problem) ||
      !ChannelFits(colors, n, "colors", problem) || !ChannelFits(uv0, n, "uv0", problem) ||
      !ChannelFits(uv1, n, "uv1", problem) || !ChannelFits(boneWeights, n, "bone weights", problem))
    return false;

  for (size_t v = 0; v < n; ++v) {
    const glm::vec3& p = positions[v];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      problem = "position " + std::to_string(v) + " is not finite";
      return false;
    }
  }

  for (size_t s = 0; s < subMeshes.size(); ++s) {
    const std::vector<uint32_t>& indices = subMeshes[s];
    // Seven indices (7 % 3 = 1) are refused, while an empty sub-mesh passes.
    if (indices.size() % 3 != 0) {
      problem = "sub-mesh " + std::to_string(s) + " has " + std::to_string(indices.size()) +
                " indices, not a multiple of 3";
      return false;
    }
    for (uint32_t index : indices) {
      // With n = 4 the highest usable index is 3.
      if (index >= n) {
        problem = "sub-mesh " + std::to_string(s) + " uses vertex " + std::to_string(index) + " of " +
                  std::to_string(n);
        return false;
      }
    }
  }

  for (size_t v = 0; v < boneWeights.size(); ++v) {
    const BoneWeight& b = boneWeights[v];
    for (int k = 0; k < 4; ++k) {
      if (!std::isfinite(b.weight[k]) || b.weight[k] < 0.0f) {
        problem = "bone weight " + std::to_string(k) + " of vertex " + std::to_string(v) + " is not a finite, "
                  "non-negative number";
        return false;
      }
      // The sign is tested first because the cast to size_t would turn -1 into a huge number. The
      // upper bound applies only to slots with weight, so default slots (bone 0, weight 0) pass
      // even when there are no bind poses.
      if (b.boneIndex[k] < 0 || (b.weight[k] > 0.0f && static_cast<size_t>(b.boneIndex[k]) >= bindPoses.size())) {
        problem = "vertex " + std::to_string(v) + " names bone " + std::to_string(b.boneIndex[k]) + " of " +
                  std::to_string(bindPoses.size());
        return false;
      }
    }
  }

  std::unordered_set<std::string> shapeNames;
  for (const BlendShape& shape : blendShapes) {
    if (shape.name.empty()) {
      problem = "a blend shape has no name";
      return false;
    }
    if (!shapeNames.insert(shape.name).second) {
      problem = "blend shape '" + shape.name + "' appears twice";
      return false;
    }
    if (shape.frames.empty()) {
      problem = "blend shape '" + shape.name + "' has no frame";
      return false;
    }
    float previous = 0.0f;
    for (size_t f = 0; f < shape.frames.size(); ++f) {
      const BlendShapeFrame& frame = shape.frames[f];
      const std::string where = "blend shape '" + shape.name + "' frame " + std::to_string(f);
      // The negated form also refuses NaN, for which both comparisons are false. Starting from 0,
      // weights 50 then 100 pass, while 50 then 50 fails on the second frame.
      if (!(frame.weight > previous && frame.weight <= 100.0f)) {
        problem = where + " has weight " + std::to_string(frame.weight) + " (weights must rise within (0, 100])";
        return false;
      }
      previous = frame.weight;
      if (frame.deltaVertices.size() != n) {
        problem = where + " has " + std::to_string(frame.deltaVertices.size()) + " position deltas for " +
                  std::to_string(n) + " vertices";
        return false;
      }
      if (!ChannelFits(frame.deltaNormals, n, (where + " normal deltas").c_str(), problem) ||
          !ChannelFits(frame.deltaTangents, n, (where + " tangent deltas").c_str(), problem))
        return false;
    }
  }
  // Success clears whatever message the caller's string held before.
  problem.clear();
  return true;
}

}  // namespace engine
