/*
 * Finds world boxes and centres by pushing vertices through local-to-world matrices, and poses
 * skinned vertices by blending one matrix per bone. GetPosedVertices is the shared core:
 * GetPosedMesh wraps its result in a new mesh, and GetBoundsSLOW calls it when baking is asked
 * for. Its positions are in the renderer's local space, so the renderer's own matrix must still be
 * applied to reach the world.
 */
#include "sculpt/mesh_helper.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"

using engine::Bounds;
using engine::Matrix4x4;
using engine::Mesh;
using engine::Vector3;

namespace {

// Influences no larger than this are skipped before their bone index is checked, so an unused slot
// with a meaningless index is neither applied nor reported.
constexpr float kMinInfluence = 0.0001f;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string NameOf(const engine::Component* c) {
  return c && c->gameObject() ? "'" + c->gameObject()->name() + "'" : std::string("(none)");
}

// The mesh a renderer contributes to GetBoundsSLOW, or null when it counts
// for nothing.
const Mesh* CountedMesh(const engine::Renderer* r) {
  if (auto* skin = dynamic_cast<const engine::SkinnedMeshRenderer*>(r)) {
    const Mesh* m = skin->sharedMesh();
    return m && m->isReadable() ? m : nullptr;
  }
  if (dynamic_cast<const engine::MeshRenderer*>(r)) {
    const engine::MeshFilter* filter = r->GetComponent<engine::MeshFilter>();
    const Mesh* m = filter ? filter->sharedMesh() : nullptr;
    return m && m->isReadable() ? m : nullptr;
  }
  return nullptr;
}

}  // namespace

Vector3 MeshHelper::GetMeshWorldCenter(const Mesh* mesh, const engine::Transform* transform) {
  if (!transform) return Vector3(0.0f);
  if (!mesh) return transform->position();
  const std::vector<Vector3>& vertices = mesh->vertices();
  const Matrix4x4 toWorld = transform->localToWorldMatrix();
  // The corners start inverted, so the first finite point replaces both of them.
  Vector3 lo = maxVector, hi = minVector;
  bool any = false;
  for (const Vector3& p : vertices) {
    const Vector3 w = engine::Mat4::MultiplyPoint3x4(toWorld, p);
    if (!Finite(w)) continue;
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
    any = true;
  }
  // The middle of the box, not the average of the vertices: x values 0, 1 and 9 give 4.5.
  return any ? (lo + hi) * 0.5f : transform->position();
}

bool MeshHelper::GetPosedVertices(const engine::SkinnedMeshRenderer* skin, std::vector<Vector3>& out) {
  if (!skin) {
    engine::Debug::LogError("MeshHelper.GetPosedMesh: no skinned mesh renderer given");
    return false;
  }
  const Mesh* shared = skin->sharedMesh();
  if (!shared) {
    engine::Debug::LogError("MeshHelper.GetPosedMesh: skinned mesh renderer " + NameOf(skin) + " has no mesh");
    return false;
  }
  if (!shared->isReadable()) {
    engine::Debug::LogError("MeshHelper.GetPosedMesh: the mesh '" + shared->name() + "' of " + NameOf(skin) +
                            " is not readable");
    return false;
  }
  const std::vector<Vector3>& vertices = shared->vertices();
  const std::vector<Matrix4x4>& bindposes = shared->bindposes();
  const std::vector<engine::BoneWeight>& weights = shared->boneWeights();
  const std::vector<engine::Transform*> bones = skin->bones();
  if (bindposes.empty() || weights.empty() || bones.empty()) {
    out = vertices;
    return true;
  }

  // Bind pose, then the bone's current pose, then into the renderer's space,
  // as one matrix per bone. A missing bone leaves its influences out.
  const Matrix4x4 toLocal = skin->transform()->worldToLocalMatrix();
  // A usable bone needs both a transform entry and a bind pose, so the shorter list sets the valid
  // range: 5 bones with 4 bind poses leave indices 0 to 3.
  const std::size_t boneCount = std::min(bones.size(), bindposes.size());
  std::vector<Matrix4x4> skinning(boneCount, Matrix4x4(1.0f));
  std::vector<bool> present(boneCount, false);
  for (std::size_t b = 0; b < boneCount; ++b)
    if (bones[b]) {
      skinning[b] = toLocal * bones[b]->localToWorldMatrix() * bindposes[b];
      present[b] = true;
    }

  int unknownBones = 0;
  out.assign(vertices.size(), Vector3(0.0f));
  for (std::size_t v = 0; v < vertices.size() && v < weights.size(); ++v) {
    const engine::BoneWeight& bw = weights[v];
    Vector3 sum(0.0f);
    for (int k = 0; k < 4; ++k) {
      const float w = bw.weight[k];
      // The negated comparison also skips a NaN weight, which a plain "less or equal" test would
      // let through.
      if (!(std::fabs(w) > kMinInfluence)) continue;
      const int b = bw.boneIndex[k];
      if (b < 0 || static_cast<std::size_t>(b) >= boneCount) {
        ++unknownBones;
        continue;
      }
      if (!present[static_cast<std::size_t>(b)]) continue;
      // Weights 0.75 and 0.25 on bones that put the vertex at x = 0 and x = 4 give x = 1. The
      // weights are used as stored, without being rescaled to a sum of 1.
      sum += engine::Mat4::MultiplyPoint3x4(skinning[static_cast<std::size_t>(b)], vertices[v]) * w;
    }
    out[v] = sum;
  }
  // The loop only counts bad indices, so a faulty mesh costs one message per call instead of one
  // per influence.
  if (unknownBones > 0)
    engine::Debug::LogError("MeshHelper.GetPosedMesh: " + std::to_string(unknownBones) + " bone influences of '" +
                            shared->name() + "' in " + NameOf(skin) +
                            " name a bone or bind pose that does not exist; they were left out");
  return true;
}

Mesh* MeshHelper::GetPosedMesh(const engine::SkinnedMeshRenderer* skin) {
  std::vector<Vector3> posed;
  // Failure leaves before an asset is created, with the error already logged. Success also proves
  // that the shared mesh exists, which the lines below rely on.
  if (!GetPosedVertices(skin, posed)) return nullptr;
  const Mesh* shared = skin->sharedMesh();
  Mesh* mesh = engine::World::Get().CreateAsset<Mesh>(shared->name() + " (posed)");
  mesh->set_vertices(std::move(posed));
  mesh->set_subMeshCount(shared->subMeshCount());
  // Posing keeps the number and order of the vertices, so the shared triangle indices still fit.
  // The bounds are computed once, after the loop.
  for (int s = 0; s < shared->subMeshCount(); ++s) mesh->SetTriangles(shared->GetTriangles(s), s, false);
  mesh->RecalculateBounds();
  return mesh;
}

Bounds MeshHelper::GetBoundsSLOW(std::span<engine::Renderer* const> renderers, bool bakeSkinnedMeshes,
                                 engine::LayerMask layers) {
  if (renderers.empty()) return Bounds();
  Vector3 lo = maxVector, hi = minVector;
  std::vector<Vector3> posed;
  const engine::Renderer* first = nullptr;
  for (const engine::Renderer* r : renderers) {
    if (!r) continue;
    // Taken before the layer and mesh tests, so the fallback position may come from a renderer
    // those tests reject.
    if (!first) first = r;
    if (!layers.Contains(r->gameObject()->layer())) continue;
    const Mesh* mesh = CountedMesh(r);
    // Missing and unreadable meshes stop here, so posing below does not log errors for them.
    if (!mesh) continue;
    const std::vector<Vector3>* vertices = &mesh->vertices();
    if (bakeSkinnedMeshes)
      if (auto* skin = dynamic_cast<const engine::SkinnedMeshRenderer*>(r)) {
        if (!GetPosedVertices(skin, posed)) continue;
        // Points into the buffer that the next posed renderer overwrites, so it must not be kept
        // beyond this iteration.
        vertices = &posed;
      }
    const Matrix4x4 toWorld = r->transform()->localToWorldMatrix();
    for (const Vector3& p : *vertices) {
      const Vector3 w = engine::Mat4::MultiplyPoint3x4(toWorld, p);
      if (!Finite(w)) continue;
      lo = glm::min(lo, w);
      hi = glm::max(hi, w);
    }
  }
  // The first finite vertex moves both corners off their starting values, so this tells whether
  // anything counted. Corners at 2 and 6 give centre 4 and size 4 on that axis.
  if (lo != maxVector && hi != minVector) return Bounds((lo + hi) * 0.5f, hi - lo);
  // Nothing counted: a point at the first renderer there is (the list may
  // start with a missing entry), or empty bounds when every entry is missing.
  return first ? Bounds(first->transform()->position(), Vector3(0.0f)) : Bounds();
}

// Forwards to the pointer overload through a temporary list that lives only for the call, so both
// overloads filter and fall back in the same way.
Bounds MeshHelper::GetBoundsSLOW(std::span<const engine::Ref<engine::Renderer>> renderers, bool bakeSkinnedMeshes,
                                 engine::LayerMask layers) {
  std::vector<engine::Renderer*> raw;
  raw.reserve(renderers.size());
  for (const auto& r : renderers) raw.push_back(r.get());
  return GetBoundsSLOW(std::span<engine::Renderer* const>(raw), bakeSkinnedMeshes, layers);
}

void MeshHelper::CleanupMesh(Mesh* mesh, bool removeSkin, bool removeBlendShapes, bool removeTangents, bool removeUV2,
                             bool removeColors) {
  if (!mesh) return;
  // The bone indices in the weights also select bind poses, so the two are cleared together.
  if (removeSkin) {
    mesh->set_boneWeights({});
    mesh->set_bindposes({});
  }
  if (removeBlendShapes) mesh->ClearBlendShapes();
  if (removeTangents) mesh->set_tangents({});
  if (removeUV2) mesh->set_uv2({});
  if (removeColors) mesh->set_colors(std::span<const engine::Color>());
}
