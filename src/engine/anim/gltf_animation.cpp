/*
 * Copies each animation of a glTF model into an AnimationClip, channel by channel. A channel's
 * node index becomes a slash-separated path and its target a property name, while times and values
 * pass over unchanged. Weights channels take a branch of their own, because they hold several
 * blend shapes in one array.
 */
#include "engine/anim/gltf_animation.h"

namespace engine {
namespace {

// An unnamed node 3 becomes "Node 3". The index must lie within model.nodes, which the loop in
// GltfNodePath tests before calling.
std::string NodeName(const GltfModel& model, int node) {
  const std::string& n = model.nodes[static_cast<std::size_t>(node)].name;
  return n.empty() ? "Node " + std::to_string(node) : n;
}

ClipInterpolation Interpolation(GltfInterpolation i) {
  switch (i) {
    case GltfInterpolation::Step: return ClipInterpolation::Step;
    case GltfInterpolation::CubicSpline: return ClipInterpolation::CubicSpline;
    default: return ClipInterpolation::Linear;
  }
}

}  // namespace

std::string GltfNodePath(const GltfModel& model, int node) {
  std::string path;
  // Climbs from the node to its root, putting each parent's name in front. A node index out of
  // range gives an empty path, and the depth limit ends the climb if the parent links form a ring.
  for (int at = node, depth = 0; at >= 0 && static_cast<std::size_t>(at) < model.nodes.size() && depth < 4096;
       at = model.nodes[static_cast<std::size_t>(at)].parent, ++depth)
    path = path.empty() ? NodeName(model, at) : NodeName(model, at) + "/" + path;
  return path;
}

std::vector<std::unique_ptr<AnimationClip>> ClipsFromGltf(const GltfModel& model, const std::string& modelName) {
  std::vector<std::unique_ptr<AnimationClip>> out;
  for (std::size_t a = 0; a < model.animations.size(); ++a) {
    const GltfAnimation& src = model.animations[a];
    auto clip = std::make_unique<AnimationClip>();
    clip->set_name(src.name.empty() ? modelName + "_clip" + std::to_string(a) : src.name);
    for (const GltfAnimationChannel& ch : src.channels) {
      const std::string path = GltfNodePath(model, ch.node);
      if (ch.path == GltfAnimationPath::Weights) {
        // One curve per blend shape, taken out of the interleaved weights.
        const GltfNode& node = model.nodes[static_cast<std::size_t>(ch.node)];
        const std::size_t count = static_cast<std::size_t>(ch.components);
        // Each row holds one weight per shape: 6 values for 2 shapes make 3 rows, and shape 1
        // takes values 1, 3 and 5. Rows are counted from the values, not the times, so several
        // rows per key, as in a cubic spline, all come over.
        const std::size_t rows = count ? ch.values.size() / count : 0;
        for (std::size_t s = 0; s < count; ++s) {
          ClipCurve c;
          c.path = path;
          std::string shape = "shape" + std::to_string(s);
          if (node.mesh >= 0 && static_cast<std::size_t>(node.mesh) < model.meshes.size()) {
            const auto& shapes = model.meshes[static_cast<std::size_t>(node.mesh)].data.blendShapes;
            if (s < shapes.size()) shape = shapes[s].name;
          }
          c.property = "blendShape." + shape;
          c.interpolation = Interpolation(ch.interpolation);
          c.times = ch.times;
          for (std::size_t r = 0; r < rows; ++r) c.values.push_back(ch.values[r * count + s]);
          clip->curves.push_back(std::move(c));
        }
        continue;
      }
      ClipCurve c;
      c.path = path;
      c.property = ch.path == GltfAnimationPath::Translation ? "localPosition"
                   : ch.path == GltfAnimationPath::Rotation  ? "localRotation"
                                                             : "localScale";
      c.interpolation = Interpolation(ch.interpolation);
      c.times = ch.times;
      c.values = ch.values;
      clip->curves.push_back(std::move(c));
    }
    out.push_back(std::move(clip));
  }
  return out;
}

}  // namespace engine
