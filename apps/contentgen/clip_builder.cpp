/*
 * Packs Euler-angle and offset keys into flat curve arrays, then turns a clip of such curves into
 * a glTF animation or a JSON record. ToGlbAnimation and ClipRecord both read the same ProcClip and
 * leave it unchanged. Curves name their node by index, which ClipRecord resolves to a
 * slash-separated path through NodePath, so the clip and the model passed to it must belong
 * together.
 */
#include "clip_builder.h"

#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace contentgen {

glm::quat EulerDegrees(float x, float y, float z) {
  const glm::quat qx = glm::angleAxis(glm::radians(x), glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(glm::radians(y), glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(glm::radians(z), glm::vec3(0, 0, 1));
  // In a quaternion product the rightmost factor acts first, so swapping factors changes each pose
  // that turns about more than one axis.
  return qy * qx * qz;
}

ProcCurve RotationCurve(int node, const std::vector<float>& times, const std::vector<glm::vec3>& euler) {
  ProcCurve c;
  c.node = node;
  c.property = "localRotation";
  c.times = times;
  for (const glm::vec3& e : euler) {
    const glm::quat q = EulerDegrees(e.x, e.y, e.z);
    // Four floats per key: three keys give twelve values. `euler` needs one entry for each time.
    c.values.insert(c.values.end(), {q.x, q.y, q.z, q.w});
  }
  return c;
}

ProcCurve OffsetCurve(int node, const glm::vec3& rest, const std::vector<float>& times,
                      const std::vector<glm::vec3>& offsets) {
  ProcCurve c;
  c.node = node;
  c.property = "localPosition";
  c.times = times;
  for (const glm::vec3& o : offsets) {
    // The curve holds absolute local positions, so the rest offset goes into each key: a rest
    // height of 0.95 with an offset of 0.04 gives 0.99.
    const glm::vec3 p = rest + o;
    c.values.insert(c.values.end(), {p.x, p.y, p.z});
  }
  return c;
}

int NodeIndex(const GlbModel& model, const std::string& name) {
  for (std::size_t i = 0; i < model.nodes.size(); ++i)
    if (model.nodes[i].name == name) return static_cast<int>(i);
  return -1;
}

std::string NodePath(const GlbModel& model, int node) {
  // Parents are found through the children lists.
  std::string path = model.nodes[static_cast<std::size_t>(node)].name;
  // Climbs one parent per pass; the guard ends the climb after 256 levels should the children
  // lists form a loop.
  for (int at = node, guard = 0; guard < 256; ++guard) {
    int parent = -1;
    for (std::size_t i = 0; i < model.nodes.size() && parent < 0; ++i)
      for (int c : model.nodes[i].children)
        if (c == at) parent = static_cast<int>(i);
    if (parent < 0) break;
    path = model.nodes[static_cast<std::size_t>(parent)].name + "/" + path;
    at = parent;
  }
  return path;
}

GlbAnimation ToGlbAnimation(const ProcClip& clip) {
  GlbAnimation a;
  a.name = clip.name;
  for (const ProcCurve& c : clip.curves) {
    GlbChannel ch;
    ch.node = c.node;
    // Any property other than the two tested here becomes a translation. The clip's loop flag,
    // length and events stay out of the glTF form.
    ch.path = c.property == "localRotation" ? "rotation" : c.property == "localScale" ? "scale" : "translation";
    ch.times = c.times;
    ch.values = c.values;
    a.channels.push_back(std::move(ch));
  }
  return a;
}

namespace {
// Floats as the shortest decimal that reads back as the same float.
std::vector<double> Decimals(const std::vector<float>& values) {
  std::vector<double> out;
  for (float v : values) {
    char text[32];
    // Nine significant digits identify any finite float, so the loop ends there at the latest.
    // 0.1f already matches at six digits and is stored as 0.1, not 0.10000000149.
    for (int digits = 6; digits <= 9; ++digits) {
      std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(v));
      if (std::strtof(text, nullptr) == v) break;
    }
    out.push_back(std::strtod(text, nullptr));
  }
  return out;
}
}  // namespace

std::string ClipRecord(const ProcClip& clip, const GlbModel& model, const std::string& assetName) {
  nlohmann::ordered_json curves = nlohmann::ordered_json::array();
  for (const ProcCurve& c : clip.curves)
    curves.push_back({{"path", NodePath(model, c.node)},
                      {"property", c.property},
                      {"interpolation", "Linear"},
                      {"times", Decimals(c.times)},
                      {"values", Decimals(c.values)}});
  nlohmann::ordered_json events = nlohmann::ordered_json::array();
  for (const auto& [time, method] : clip.events) events.push_back({{"time", Decimals({time})[0]}, {"functionName", method}});
  nlohmann::ordered_json record = {{"type", "AnimationClip"}};
  if (!assetName.empty()) record["name"] = assetName;
  record["fields"] = {
      {"length", Decimals({clip.length})[0]}, {"wrapMode", clip.loop ? "Loop" : "Clamp"}, {"curves", curves}, {"events", events}};
  return record.dump(1) + "\n";
}

}  // namespace contentgen
