/*
 * Deforms a mesh on the CPU, first by blend shapes and then by bones. Pose does the work: it
 * copies the mesh data, adds the weighted shape deltas in mesh space, then moves each vertex by
 * its blended bone matrix, or by the renderer's own transform when no bone applies.
 * GetRenderGeometry keeps the world-space result in posed_ for the pipeline, bounds() poses into a
 * temporary unless a local box was set, and BakeMesh poses relative to the renderer and fills
 * another mesh.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Lets the box loops skip NaN and infinite vertices, which would otherwise spoil the whole box.
bool Finite(const Vector3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Adds `t` times the frame delta of channel `pick` to `target`.
template <class Pick, class Add>
void AddShape(const BlendShape& shape, float weight, std::size_t n, Pick pick, Add add) {
  const auto& frames = shape.frames;
  if (frames.empty() || weight == 0.0f) return;
  // Weights below the first frame lead up to it from nothing; between frames
  // they interpolate; above the last they carry on along the last two.
  std::size_t hi = 0;
  while (hi < frames.size() && frames[hi].weight < weight) ++hi;
  // A null a stands for a starting point of weight 0 without deltas.
  const BlendShapeFrame* a = nullptr;
  const BlendShapeFrame* b = nullptr;
  float wa = 0.0f, wb = 0.0f;
  // At or below the first frame: weight 30 against a frame at 100 gives t = 0.3.
  if (hi == 0) {
    b = &frames[0];
    wb = b->weight;
  } else if (hi < frames.size()) {
    a = &frames[hi - 1];
    b = &frames[hi];
    wa = a->weight;
    wb = b->weight;
  } else if (frames.size() == 1) {
    // A lone frame carries on from zero: weight 100 past a frame at 50 gives t = 2, twice its
    // deltas.
    b = &frames[0];
    wb = b->weight;
  } else {
    // Past the last of several frames: with frames at 50 and 80, weight 90 gives t = 40 / 30,
    // about 1.33, beyond the last shape.
    a = &frames[frames.size() - 2];
    b = &frames[frames.size() - 1];
    wa = a->weight;
    wb = b->weight;
  }
  const float t = (weight - wa) / (wb - wa);
  const std::vector<glm::vec3>* da = a ? &pick(*a) : nullptr;
  const std::vector<glm::vec3>& db = pick(*b);
  for (std::size_t v = 0; v < n; ++v) {
    // A delta list whose length differs from the vertex count is read as all zero, so a frame
    // without normal or tangent deltas is never indexed out of range.
    Vector3 from = (da && da->size() == n) ? (*da)[v] : Vector3(0.0f);
    Vector3 to = db.size() == n ? db[v] : Vector3(0.0f);
    add(v, from + (to - from) * t);
  }
}

}  // namespace

// posed_ is left out because GetRenderGeometry rebuilds it on each call.
SkinnedMeshRenderer::SkinnedMeshRenderer(const SkinnedMeshRenderer& other)
    : Renderer(other),
      sharedMesh_(other.sharedMesh_),
      bones_(other.bones_),
      rootBone_(other.rootBone_),
      blendShapeWeights_(other.blendShapeWeights_),
      updateWhenOffscreen_(other.updateWhenOffscreen_),
      localBoundsSet_(other.localBoundsSet_),
      localBounds_(other.localBounds_) {}

std::string SkinnedMeshRenderer::Describe() const {
  return std::string("SkinnedMeshRenderer on '") + (gameObject() ? gameObject()->name() : std::string()) + "'";
}

std::vector<Transform*> SkinnedMeshRenderer::bones() const {
  std::vector<Transform*> out;
  out.reserve(bones_.size());
  for (const auto& b : bones_) out.push_back(b.get());
  return out;
}

void SkinnedMeshRenderer::set_bones(const std::vector<Transform*>& bones) {
  bones_.clear();
  for (Transform* b : bones) bones_.emplace_back(b);
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  Mesh* mesh = sharedMesh_.get();
  int count = mesh ? mesh->blendShapeCount() : 0;
  if (index < 0 || index >= count) {
    Debug::LogError(Describe() + ": blend shape " + std::to_string(index) + " is out of range (" +
                    std::to_string(count) + " shapes)");
    return 0.0f;
  }
  // The mesh decides which indices are valid; the stored list may be shorter, and a weight that
  // was never set reads as 0.
  return static_cast<std::size_t>(index) < blendShapeWeights_.size() ? blendShapeWeights_[static_cast<std::size_t>(index)]
                                                                     : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  Mesh* mesh = sharedMesh_.get();
  int count = mesh ? mesh->blendShapeCount() : 0;
  if (index < 0 || index >= count) {
    Debug::LogError(Describe() + ": blend shape " + std::to_string(index) + " is out of range (" +
                    std::to_string(count) + " shapes)");
    return;
  }
  if (!std::isfinite(weight)) {
    Debug::LogError(Describe() + ": blend shape weight must be finite; refused");
    return;
  }
  // Grows just far enough: setting index 3 on an empty list stores four weights, the first three
  // 0.
  if (blendShapeWeights_.size() <= static_cast<std::size_t>(index))
    blendShapeWeights_.resize(static_cast<std::size_t>(index) + 1, 0.0f);
  blendShapeWeights_[static_cast<std::size_t>(index)] = weight;
}

Bounds SkinnedMeshRenderer::localBounds() const {
  if (localBoundsSet_) return localBounds_;
  Mesh* mesh = sharedMesh_.get();
  return mesh ? mesh->bounds() : Bounds();
}

void SkinnedMeshRenderer::set_localBounds(const Bounds& bounds) {
  localBounds_ = bounds;
  localBoundsSet_ = true;
}

Bounds SkinnedMeshRenderer::bounds() const {
  if (localBoundsSet_) {
    // A set box follows the root bone, or this object without one, and needs no vertex to be
    // posed.
    Transform* root = rootBone_.get() ? rootBone_.get() : transform();
    return TransformBounds(localBounds_, root ? root->localToWorldMatrix() : Mat4::Identity());
  }
  // Without a set box, each call poses the whole mesh, so its cost grows with the vertex count.
  MeshData posed;
  Bounds b;
  // With no mesh, or no finite vertex, the result is an otherwise default box at the object's
  // position.
  b.center = transform() ? transform()->position() : Vector3(0.0f);
  if (!Pose(Mat4::Identity(), posed)) return b;
  bool any = false;
  Vector3 lo(0.0f), hi(0.0f);
  for (const Vector3& p : posed.positions) {
    if (!Finite(p)) continue;
    // The first finite vertex seeds both corners; starting from zero would pull the world origin
    // into the box.
    lo = any ? glm::min(lo, p) : p;
    hi = any ? glm::max(hi, p) : p;
    any = true;
  }
  if (any) b.SetMinMax(lo, hi);
  return b;
}

namespace {
// Vec3::Normalized, inlined for the vertex loop: zero at 1e-5 or shorter.
inline Vector3 UnitOrZero(const Vector3& v) {
  const float m = glm::length(v);
  return m > 1e-5f ? v / m : Vector3(0.0f);
}
}  // namespace

// World positions are carried on by toSpace, so identity leaves them in world space and a
// world-to-local matrix brings them back to the object. Returns false before writing to out when
// there is no mesh or it has no vertices.
bool SkinnedMeshRenderer::Pose(const Matrix4x4& toSpace, MeshData& out) const {
  Mesh* mesh = sharedMesh_.get();
  if (!mesh || mesh->vertexCount() == 0) return false;
  const MeshData& d = mesh->data();
  const std::size_t n = d.positions.size();
  out.name = d.name;
  out.positions = d.positions;
  out.normals = d.normals;
  out.tangents = d.tangents;
  out.colors = d.colors;
  out.uv0 = d.uv0;
  out.uv1 = d.uv1;
  out.subMeshes = d.subMeshes;
  // The output is already deformed, so the data that would deform it again is emptied; out may
  // also be a buffer reused from an earlier call.
  out.boneWeights.clear();
  out.bindPoses.clear();
  out.blendShapes.clear();

  // The weight list and the mesh's shapes can differ in length; shapes without a stored weight
  // count as 0, and surplus weights are ignored.
  for (std::size_t s = 0; s < d.blendShapes.size() && s < blendShapeWeights_.size(); ++s) {
    // Clamping happens here, not in the setter: a stored 150 still reads back as 150 but deforms
    // as 100.
    float w = std::clamp(blendShapeWeights_[s], 0.0f, 100.0f);
    if (w == 0.0f) continue;
    const BlendShape& shape = d.blendShapes[s];
    AddShape(shape, w, n, [](const BlendShapeFrame& f) -> const std::vector<glm::vec3>& { return f.deltaVertices; },
             [&](std::size_t v, const Vector3& delta) { out.positions[v] += delta; });
    if (out.normals.size() == n)
      AddShape(shape, w, n, [](const BlendShapeFrame& f) -> const std::vector<glm::vec3>& { return f.deltaNormals; },
               [&](std::size_t v, const Vector3& delta) { out.normals[v] += delta; });
    if (out.tangents.size() == n)
      AddShape(shape, w, n, [](const BlendShapeFrame& f) -> const std::vector<glm::vec3>& { return f.deltaTangents; },
               [&](std::size_t v, const Vector3& delta) {
                 // The delta has w = 0, so the tangent's handedness in w is kept.
                 out.tangents[v] += Vector4(delta, 0.0f);
               });
  }

  // Used for the whole mesh when it isn't skinned, and for single vertices that have no usable
  // bone.
  const Matrix4x4 rigid = toSpace * localToWorldMatrix();
  // Skinning needs one weight entry per vertex; otherwise the mesh moves rigidly.
  const bool skinned = !d.bindPoses.empty() && d.boneWeights.size() == n;
  std::vector<Matrix4x4> boneMatrices;
  std::vector<unsigned char> boneValid;
  if (skinned) {
    boneMatrices.resize(d.bindPoses.size(), Matrix4x4(1.0f));
    // Stays 0 for a missing bone and for bind poses beyond the end of bones_, so the vertex loop
    // leaves their weights out.
    boneValid.resize(d.bindPoses.size(), 0);
    // Each bone's world matrix from its parent's when the parent is a bone
    // met before (skeletons list parents first), so a deep chain costs one
    // product per bone rather than one per ancestor.
    std::vector<Matrix4x4> world(boneMatrices.size());
    std::vector<const Transform*> seen(boneMatrices.size(), nullptr);
    for (std::size_t i = 0; i < d.bindPoses.size() && i < bones_.size(); ++i)
      if (Transform* bone = bones_[i].get()) {
        const Transform* parent = bone->parent();
        // p == i means that no earlier bone is the parent; the bone then takes its full
        // localToWorldMatrix. If bone 2's parent is bone 1, p is 1 and world[2] is world[1] times
        // bone 2's local matrix.
        std::size_t p = i;
        if (parent)
          for (std::size_t j = i; j-- > 0;)
            if (seen[j] == parent) {
              p = j;
              break;
            }
        world[i] = p < i ? world[p] * Mat4::TRS(bone->localPosition(), bone->localRotation(), bone->localScale())
                         : bone->localToWorldMatrix();
        seen[i] = bone;
        // Read from right to left: the bind pose takes a mesh-space vertex into the bone's space,
        // world[i] takes it to where the bone is now, and toSpace to the output space. The
        // renderer's own transform has no part in it, so skinned vertices follow only their bones.
        boneMatrices[i] = toSpace * world[i] * d.bindPoses[i];
        boneValid[i] = 1;
      }
  }
  const bool hasNormals = out.normals.size() == n;
  const bool hasTangents = out.tangents.size() == n;
  for (std::size_t v = 0; v < n; ++v) {
    Matrix4x4 m = rigid;
    if (skinned) {
      const BoneWeight& bw = d.boneWeights[v];
      Matrix4x4 sum(0.0f);
      float total = 0.0f;
      for (int k = 0; k < 4; ++k) {
        float w = bw.weight[static_cast<std::size_t>(k)];
        int bone = bw.boneIndex[static_cast<std::size_t>(k)];
        // The negated comparison drops NaN weights along with zero and negative ones.
        if (!(w > 0.0f) || bone < 0 || static_cast<std::size_t>(bone) >= boneMatrices.size() ||
            !boneValid[static_cast<std::size_t>(bone)])
          continue;
        sum += boneMatrices[static_cast<std::size_t>(bone)] * w;
        total += w;
      }
      // Dividing by the weight actually used makes up for skipped bones: 0.6 and 0.2 left after
      // losing 0.2 become 0.75 and 0.25. Without it the vertex would be drawn towards the origin
      // of the output space. With no weight left, m stays rigid.
      if (total > 0.0f) m = sum * (1.0f / total);
    }
    out.positions[v] = Vector3(m * Vector4(out.positions[v], 1.0f));
    // The 3x3 part has no translation, which must not shift directions.
    glm::mat3 linear(m);
    if (hasNormals) out.normals[v] = UnitOrZero(linear * out.normals[v]);
    if (hasTangents) {
      Vector3 t = UnitOrZero(linear * Vector3(out.tangents[v]));
      out.tangents[v] = Vector4(t, out.tangents[v].w);
    }
  }
  return true;
}

bool SkinnedMeshRenderer::BakeMesh(Mesh* mesh, bool useScale) const {
  if (!mesh) {
    Debug::LogError(Describe() + ": BakeMesh into no mesh");
    return false;
  }
  // Without useScale the inverse leaves scale out, so the object's scale ends up in the vertices:
  // for an unskinned, parentless object scaled by 2, a vertex at x = 1 bakes to 2, and with
  // useScale to 1.
  Matrix4x4 toSpace = Mat4::Identity();
  if (Transform* t = transform())
    toSpace = useScale ? t->worldToLocalMatrix() : Mat4::Inverse(Mat4::TRS(t->position(), t->rotation(), Vec3::one));
  MeshData posed;
  if (!Pose(toSpace, posed)) {
    // A failed pose empties the target, so it doesn't keep an older bake.
    mesh->Clear();
    return false;
  }
  mesh->Clear();
  mesh->set_vertices(std::move(posed.positions));
  mesh->set_normals(std::move(posed.normals));
  mesh->set_tangents(std::move(posed.tangents));
  mesh->set_uv(std::move(posed.uv0));
  mesh->set_uv2(std::move(posed.uv1));
  std::vector<Color> colors;
  colors.reserve(posed.colors.size());
  for (const glm::vec4& c : posed.colors) colors.emplace_back(c);
  mesh->set_colors(colors);
  // The sub-meshes must exist before SetTriangles fills them by index.
  mesh->set_subMeshCount(static_cast<int>(posed.subMeshes.size()));
  for (std::size_t s = 0; s < posed.subMeshes.size(); ++s) {
    std::vector<int> tris(posed.subMeshes[s].begin(), posed.subMeshes[s].end());
    mesh->SetTriangles(tris, static_cast<int>(s), false);
  }
  mesh->RecalculateBounds();
  return true;
}

bool SkinnedMeshRenderer::GetRenderGeometry(RenderGeometry& out) {
  // The pose goes into a member because out keeps a pointer to it; the next call overwrites that
  // data.
  if (!Pose(Mat4::Identity(), posed_) || posed_.subMeshes.empty()) return false;
  out.mesh = &posed_;
  // The vertices are in world space already; the renderer's matrix here would move them twice.
  out.localToWorld = Mat4::Identity();
  bool any = false;
  Vector3 lo(0.0f), hi(0.0f);
  for (const Vector3& p : posed_.positions) {
    if (!Finite(p)) continue;
    lo = any ? glm::min(lo, p) : p;
    hi = any ? glm::max(hi, p) : p;
    any = true;
  }
  out.worldBounds = Bounds();
  if (any) out.worldBounds.SetMinMax(lo, hi);
  // A pose without a single finite vertex counts as nothing to draw, even though out has been
  // filled in.
  return any;
}

}  // namespace engine
