/*
 * Connects the curves of clips to properties of a hierarchy and moves values between them through
 * poses. Bind resolves each curve to an index into props_, shared by all clips bound here;
 * RestPose, Sample, Blend and Mirror then work on a pose alone, and Apply writes it to the
 * objects. A pose has four floats per property in the order of props_, so one made before more
 * properties were bound no longer fits and is reset or ignored, except as the source of a Blend.
 */
#include "engine/anim/animation_bindings.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math/quaternion.h"
#include "engine/data/material.h"
#include "engine/data/mesh.h"
#include "engine/data/type_registry.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {
namespace {

int Dims(AnimationBindings::Kind k) {
  using K = AnimationBindings::Kind;
  switch (k) {
    case K::Position:
    case K::Euler:
    case K::Scale: return 3;
    case K::Rotation:
    case K::MaterialColor: return 4;
    default: return 1;
  }
}

// The float field `name` of a component, through its registered field list.
float* FloatField(Component* c, const std::string& name) {
  if (!c) return nullptr;
  const RegisteredType* type = TypeRegistry::FindFor(*c);
  if (!type || !type->fields) return nullptr;
  void* owner = type->fieldsOwner(c);
  const FieldInfo* field = type->fields->Find(name, &owner);
  // The cast below is valid just for a single-precision field, so doubles and other kinds count as
  // not found.
  if (!field || field->type->kind != FieldKind::Float || field->type->isDouble) return nullptr;
  return static_cast<float*>(field->Get(owner));
}

}  // namespace

void AnimationBindings::Clear() {
  // The maps in clips_ hold indexes into props_, so the two must be emptied together. The objects
  // keep their current values; RestoreRest has to come first if they should go back.
  props_.clear();
  clips_.clear();
  failed_.clear();
}

int AnimationBindings::Find(GameObject* root, const std::string& path, const std::string& property, int dimension,
                            const std::string& where, bool quiet) {
  const std::string key = path + "|" + property;
  for (std::size_t i = 0; i < props_.size(); ++i)
    if (props_[i].key == key) return static_cast<int>(i);
  if (std::find(failed_.begin(), failed_.end(), key) != failed_.end()) return -1;
  // A failure is remembered so that it is logged once. A quiet one is not, so a later curve that
  // names the property directly still reports it.
  auto fail = [&](const std::string& why) {
    if (quiet) return -1;
    failed_.push_back(key);
    Debug::LogError(where + ": " + why);
    return -1;
  };
  Transform* t = path.empty() ? root->transform() : root->transform()->Find(path);
  if (!t) return fail("the path '" + path + "' names no child of " + root->name());
  GameObject* go = t->gameObject();
  Prop p;
  p.key = key;
  p.transform = t;
  if (property == "localPosition") {
    p.kind = Kind::Position;
  } else if (property == "localRotation") {
    p.kind = Kind::Rotation;
  } else if (property == "localEulerAngles") {
    p.kind = Kind::Euler;
  } else if (property == "localScale") {
    p.kind = Kind::Scale;
  } else if (property == "active") {
    p.kind = Kind::Active;
  } else if (property.starts_with("blendShape.")) {
    p.kind = Kind::BlendShape;
    // Past the 11 characters of the prefix: blendShape.Smile gives Smile.
    p.name = property.substr(11);
    auto* skin = go->GetComponent<SkinnedMeshRenderer>();
    const int index = skin && skin->sharedMesh() ? skin->sharedMesh()->GetBlendShapeIndex(p.name) : -1;
    if (index < 0) return fail("'" + path + "' has no blend shape '" + p.name + "'");
    p.skin = skin;
    p.blendShape = index;
  } else if (property.starts_with("material.")) {
    p.kind = dimension == 4 ? Kind::MaterialColor : Kind::MaterialFloat;
    p.name = property.substr(9);
    auto* renderer = go->GetComponent<Renderer>();
    if (!renderer) return fail("'" + path + "' has no renderer for " + property);
    p.renderer = renderer;
  } else {
    p.kind = Kind::Field;
    // Split at the first dot: Lamp.glow looks for a component of type Lamp with a float field
    // glow.
    const std::size_t dot = property.find('.');
    const std::string type = property.substr(0, dot);
    p.name = property.substr(dot + 1);
    for (const auto& c : go->components())
      if (type == c->TypeName() && FloatField(c.get(), p.name)) {
        p.component = c.get();
        break;
      }
    if (!p.component) return fail("'" + path + "' has no " + type + " with a float field '" + p.name + "'");
  }
  // The rest value is read once, when the property is first bound and before these bindings have
  // written to it.
  Read(p, p.rest);
  props_.push_back(std::move(p));
  return static_cast<int>(props_.size()) - 1;
}

// Returns, for each curve of the clip, its index into props_ or -1. The reference points into
// clips_, so use it before the next Bind or Clear, which may erase entries.
const std::vector<int>& AnimationBindings::Bind(GameObject* root, const AnimationClip* clip, const std::string& owner) {
  // The liveness test matters because a new clip can be allocated at the address of a destroyed
  // one.
  for (ClipMap& m : clips_)
    if (m.clip == clip && m.alive) return m.map;
  std::erase_if(clips_, [](const ClipMap& m) { return !m.alive; });
  ClipMap m{clip, Ref<Object>(const_cast<AnimationClip*>(clip)), {}};
  const std::vector<char>& usable = clip->usable();
  m.map.assign(clip->curves.size(), -1);
  for (std::size_t i = 0; i < clip->curves.size(); ++i) {
    if (!usable[i] || !root) continue;
    const ClipCurve& c = clip->curves[i];
    m.map[i] = Find(root, c.path, c.property, AnimationClip::Dimension(c),
                    owner + ", clip '" + clip->name() + "', curve " + std::to_string(i));
    // The counterpart of a left or right property, bound too so that a
    // mirrored pose can move it.
    if (m.map[i] < 0) continue;
    const std::string other = MirroredPath(c.path);
    if (other == c.path) continue;
    // This call may grow props_ and move its elements, so the links between the two sides are
    // indexes, not pointers.
    const int j = Find(root, other, c.property, AnimationClip::Dimension(c), owner, true);
    if (j >= 0) {
      props_[static_cast<std::size_t>(m.map[i])].mirror = j;
      props_[static_cast<std::size_t>(j)].mirror = m.map[i];
    }
  }
  clips_.push_back(std::move(m));
  return clips_.back().map;
}

void AnimationBindings::RestPose(AnimationPose& pose) const {
  // Property i occupies values[4i] to values[4i + 3]; touched starts at 0 and marks what a clip
  // has set.
  pose.values.resize(props_.size() * 4);
  pose.touched.assign(props_.size(), 0);
  for (std::size_t i = 0; i < props_.size(); ++i) std::copy_n(props_[i].rest, 4, &pose.values[i * 4]);
}

// Overwrites the bound values with the clip's at `time`, so of two clips sampled into one pose the
// later wins. A clip that was not bound sets no value.
void AnimationBindings::Sample(const AnimationClip* clip, float time, AnimationPose& pose) {
  if (pose.values.size() != props_.size() * 4) RestPose(pose);
  const std::vector<int>* map = nullptr;
  for (const ClipMap& m : clips_)
    if (m.clip == clip) map = &m.map;
  if (!map) return;
  for (std::size_t i = 0; i < map->size() && i < clip->curves.size(); ++i) {
    const int p = (*map)[i];
    if (p < 0) continue;
    float v[4] = {0, 0, 0, 0};
    AnimationClip::Evaluate(clip->curves[i], time, v);
    std::copy_n(v, 4, &pose.values[static_cast<std::size_t>(p) * 4]);
    pose.touched[static_cast<std::size_t>(p)] = 1;
  }
}

void AnimationBindings::Blend(AnimationPose& pose, const AnimationPose& other, float weight) const {
  if (pose.values.size() != props_.size() * 4) RestPose(pose);
  const float w = std::clamp(weight, 0.0f, 1.0f);
  for (std::size_t i = 0; i < props_.size() && i < other.touched.size(); ++i) {
    // What the other pose does not drive keeps its value instead of being drawn toward rest.
    if (!other.touched[i]) continue;
    float* a = &pose.values[i * 4];
    const float* b = &other.values[i * 4];
    pose.touched[i] = 1;
    switch (props_[i].kind) {
      case Kind::Rotation: {
        // The pose stores x, y, z, w, while the Quaternion constructor takes w first.
        const Quaternion q = Quat::Lerp(Quaternion(a[3], a[0], a[1], a[2]), Quaternion(b[3], b[0], b[1], b[2]), w);
        a[0] = q.x, a[1] = q.y, a[2] = q.z, a[3] = q.w;
        break;
      }
      case Kind::Active:
        // An on/off state has no midpoint: weight 0.4 keeps the old state, 0.5 takes the new.
        if (w >= 0.5f) a[0] = b[0];
        break;
      default:
        for (int k = 0; k < Dims(props_[i].kind); ++k) a[k] += (b[k] - a[k]) * w;
    }
  }
}

std::string AnimationBindings::MirroredPath(const std::string& path) {
  // Word by word: words end at '/', ' ', '_' and '.'.
  std::string out;
  std::size_t start = 0;
  // Runs one step past the end so that the last word is flushed too. Arm_L/Hand becomes
  // Arm_R/Hand, while LeftArm stays, since Left is not a whole word there.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/' && path[i] != ' ' && path[i] != '_' && path[i] != '.') continue;
    const std::string word = path.substr(start, i - start);
    out += word == "L" ? "R" : word == "R" ? "L" : word == "Left" ? "Right" : word == "Right" ? "Left" : word;
    if (i < path.size()) out += path[i];
    start = i + 1;
  }
  return out;
}

void AnimationBindings::Mirror(AnimationPose& pose) const {
  if (pose.values.size() != props_.size() * 4) return;
  // Paired properties swap values, so reading from the pose being written would give the second
  // one its own value back.
  const AnimationPose in = pose;
  for (std::size_t i = 0; i < props_.size(); ++i) {
    const int m = props_[i].mirror;
    const std::size_t j = m >= 0 ? static_cast<std::size_t>(m) : i;
    const float* v = &in.values[j * 4];
    float* out = &pose.values[i * 4];
    pose.touched[i] = in.touched[j];
    std::copy_n(v, 4, out);
    switch (props_[i].kind) {
      // A reflection across the plane x = 0: position (1, 2, 3) becomes (-1, 2, 3), and rotations
      // change sign in y and z but keep x.
      case Kind::Position: out[0] = -v[0]; break;
      case Kind::Rotation:
      case Kind::Euler:
        out[1] = -v[1];
        out[2] = -v[2];
        break;
      default: break;
    }
  }
}

// Fills just the slots its kind uses; with the object, renderer or material gone, `out` keeps what
// it held.
void AnimationBindings::Read(const Prop& p, float* out) const {
  Transform* t = p.transform.get();
  if (!t) return;
  switch (p.kind) {
    case Kind::Position: {
      const Vector3 v = t->localPosition();
      out[0] = v.x, out[1] = v.y, out[2] = v.z;
      break;
    }
    case Kind::Rotation: {
      const Quaternion q = t->localRotation();
      out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
      break;
    }
    case Kind::Euler: {
      const Vector3 v = t->localEulerAngles();
      out[0] = v.x, out[1] = v.y, out[2] = v.z;
      break;
    }
    case Kind::Scale: {
      const Vector3 v = t->localScale();
      out[0] = v.x, out[1] = v.y, out[2] = v.z;
      break;
    }
    case Kind::Active: out[0] = t->gameObject()->activeSelf() ? 1.0f : 0.0f; break;
    case Kind::BlendShape:
      if (p.skin) out[0] = p.skin->GetBlendShapeWeight(p.blendShape);
      break;
    case Kind::MaterialFloat:
    case Kind::MaterialColor: {
      Material* m = p.renderer ? p.renderer->sharedMaterial() : nullptr;
      if (!m) break;
      if (p.kind == Kind::MaterialFloat) {
        m->TryGetFloat(p.name, out[0]);
      } else {
        const Color c = m->GetColor(p.name);
        out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
      }
      break;
    }
    case Kind::Field:
      if (const float* f = FloatField(p.component.get(), p.name)) out[0] = *f;
      break;
  }
}

void AnimationBindings::Write(Prop& p, const float* v) {
  Transform* t = p.transform.get();
  if (!t) return;
  switch (p.kind) {
    case Kind::Position: t->set_localPosition(Vector3(v[0], v[1], v[2])); break;
    // Blended or interpolated components need not have unit length, which a rotation requires.
    case Kind::Rotation: t->set_localRotation(Quat::Normalize(Quaternion(v[3], v[0], v[1], v[2]))); break;
    case Kind::Euler: t->set_localEulerAngles(Vector3(v[0], v[1], v[2])); break;
    case Kind::Scale: t->set_localScale(Vector3(v[0], v[1], v[2])); break;
    case Kind::Active: {
      const bool on = v[0] >= 0.5f;
      // Calls SetActive on a change alone, not on each frame the curve holds its value.
      if (t->gameObject()->activeSelf() != on) t->gameObject()->SetActive(on);
      break;
    }
    case Kind::BlendShape:
      if (p.skin) p.skin->SetBlendShapeWeight(p.blendShape, v[0]);
      break;
    case Kind::MaterialFloat:
    case Kind::MaterialColor: {
      Material* m = p.renderer ? p.renderer->material() : nullptr;
      if (!m) break;
      if (p.kind == Kind::MaterialFloat)
        m->SetFloat(p.name, v[0]);
      else
        m->SetColor(p.name, Color(v[0], v[1], v[2], v[3]));
      break;
    }
    case Kind::Field:
      if (float* f = FloatField(p.component.get(), p.name)) *f = v[0];
      break;
  }
}

// Untouched properties are written too, so in a pose begun with RestPose whatever no sampled clip
// drives goes back to rest.
void AnimationBindings::Apply(const AnimationPose& pose) {
  if (pose.values.size() != props_.size() * 4) return;
  for (std::size_t i = 0; i < props_.size(); ++i) Write(props_[i], &pose.values[i * 4]);
}

// Works with no pose, from the values captured at binding; the bindings stay usable.
void AnimationBindings::RestoreRest() {
  for (Prop& p : props_) Write(p, p.rest);
}

}  // namespace engine
