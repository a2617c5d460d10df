/*
 * Builds the outline shell on the CPU whenever its geometry is asked for. Init collects the mesh
 * renderers below the object once; GetRenderGeometry then takes each one's current geometry, moves
 * its vertices outwards in world space by a width worked out from the facing camera, and merges
 * the results into data_ as one sub-mesh. Meshes added later are not outlined until Init is called
 * again.
 */
#include "engine/render/mesh_outline.h"

#include <cmath>
#include <map>
#include <tuple>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/game_shaders.h"
#include "engine/render/ribbon.h"

namespace engine {
namespace {

Material* OutlineMaterial() {
  static Ref<Material> shared;
  if (!shared) {
    RegisterGameShaders();
    Shader* shader = Shader::Find("Custom/Outline");
    if (!shader) return nullptr;
    Material* m = World::Get().CreateAsset<Material>(shader);
    m->set_name("Outline");
    shared = m;
  }
  return shared.get();
}

}  // namespace

MeshOutline::MeshOutline() { set_sharedMaterial(OutlineMaterial()); }

// sources_ and initialised_ are not copied, so the copy collects the renderers under its own
// object on first use instead of outlining those of `other`.
MeshOutline::MeshOutline(const MeshOutline& other)
    : Renderer(other), outlineColor_(other.outlineColor_), outlineWidth_(other.outlineWidth_) {}

void MeshOutline::set_outlineColor(const Color& c) { outlineColor_ = c; }

void MeshOutline::Init() {
  sources_.clear();
  initialised_ = true;
  if (!gameObject()) return;
  gameObject()->VisitTree(
      [&](GameObject* go) {
        for (const auto& c : go->components()) {
          auto* r = dynamic_cast<Renderer*>(c.get());
          if (!r || r == this || dynamic_cast<MeshOutline*>(r)) continue;
          // Meshes only: sprites, particles and ribbons have no outline.
          if (std::string_view(r->TypeName()) != "MeshRenderer" &&
              std::string_view(r->TypeName()) != "SkinnedMeshRenderer")
            continue;
          sources_.emplace_back(r);
        }
      },
      false);
}

bool MeshOutline::GetRenderGeometry(RenderGeometry& out) {
  if (!initialised_) Init();
  const float widthPx = std::isfinite(outlineWidth_) ? std::max(outlineWidth_, 0.0f) : 0.0f;
  if (widthPx <= 0.0f || !gameObject()) return false;
  Camera* cam = FacingCamera();
  const Vector3 eye = cam ? cam->transform()->position() : Vector3(0.0f, 0.0f, -10.0f);
  const float pixels = cam ? static_cast<float>(std::max(cam->pixelHeight(), 1)) : 1080.0f;
  // World units per pixel: at distance d for perspective, flat for orthographic.
  const bool ortho = cam && cam->orthographic();
  // A 60 degree view 1080 pixels high gives 2 * tan(30) / 1080 = 0.00107 units per pixel at
  // distance 1, so 4 pixels at distance 10 are about 0.043 units.
  const float perPixelAtOne =
      cam ? (ortho ? 2.0f * cam->orthographicSize() / pixels
                   : 2.0f * std::tan(cam->fieldOfView() * 0.5f * 3.14159265f / 180.0f) / pixels)
          : 0.002f;
  data_ = MeshData();
  data_.subMeshes.assign(1, {});
  Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  const Vector4 color = outlineColor_.ToVector4();
  for (const Ref<Renderer>& ref : sources_) {
    Renderer* r = ref.get();
    // Checked on each call, so a source that is switched off or gone drops out without a new Init.
    if (!r || !r->enabled() || !r->gameObject() || !r->gameObject()->activeInHierarchy()) continue;
    RenderGeometry g;
    if (!r->GetRenderGeometry(g) || !g.mesh) continue;
    const MeshData& m = *g.mesh;
    const std::size_t n = m.positions.size();
    std::vector<Vector3> world(n), normal(n, Vector3(0.0f));
    // The inverse transpose keeps normals perpendicular to their faces under uneven scale.
    const Matrix4x4 normalMatrix = glm::transpose(glm::inverse(g.localToWorld));
    for (std::size_t i = 0; i < n; ++i) world[i] = Mat4::MultiplyPoint3x4(g.localToWorld, m.positions[i]);
    // Normals averaged over vertices that share a place, so hard edges
    // don't open gaps in the shell.
    std::map<std::tuple<int, int, int>, Vector3> shared;
    // Places are matched on a grid of 0.0001 units, as exact float equality could split vertices
    // that should meet.
    auto key = [](const Vector3& p) {
      return std::make_tuple(static_cast<int>(std::lround(p.x * 1e4f)), static_cast<int>(std::lround(p.y * 1e4f)),
                             static_cast<int>(std::lround(p.z * 1e4f)));
    };
    for (std::size_t i = 0; i < n; ++i) {
      Vector3 nw = m.normals.size() == n ? Vector3(normalMatrix * Vector4(m.normals[i], 0.0f)) : Vector3(0.0f);
      float l2 = glm::dot(nw, nw);
      if (l2 > 0.0f) nw *= 1.0f / std::sqrt(l2);
      normal[i] = nw;
      shared[key(world[i])] += nw;
    }
    const std::uint32_t base = static_cast<std::uint32_t>(data_.positions.size());
    for (std::size_t i = 0; i < n; ++i) {
      Vector3 sn = shared[key(world[i])];
      float l2 = glm::dot(sn, sn);
      // Opposite normals can cancel to zero; the vertex then keeps its own.
      sn = l2 > 0.0f ? sn * (1.0f / std::sqrt(l2)) : normal[i];
      float distance = ortho ? 1.0f : std::max(glm::length(world[i] - eye), 1e-3f);
      // Scaled so that each face moves out by the full width.
      float along = std::max(glm::dot(sn, normal[i]), 0.25f);
      // At a cube's corner sn is the diagonal and its dot with each face normal is 0.577, so the
      // vertex moves 1.73 widths to shift each face by one. The 0.25 floor caps this at 4 widths
      // on sharp edges.
      Vector3 p = world[i] + sn * (widthPx * perPixelAtOne * distance / along);
      data_.positions.push_back(p);
      data_.normals.push_back(sn);
      data_.colors.push_back(color);
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    for (const auto& sm : m.subMeshes)
      for (std::uint32_t i : sm)
        if (i < n) data_.subMeshes[0].push_back(base + i);
  }
  // Leaves before lo and hi, which may still hold their starting extremes, are used for the
  // bounds.
  if (data_.subMeshes[0].empty()) return false;
  bounds_ = Bounds((lo + hi) * 0.5f, hi - lo);
  out.mesh = &data_;
  out.localToWorld = Mat4::Identity();
  out.worldBounds = bounds_;
  return true;
}

}  // namespace engine
