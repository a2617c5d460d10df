/*
 * Rebuilds a world-space mesh from the live particles of the system on the same object whenever
 * render geometry is asked for. GetRenderGeometry first checks that there are particles and that
 * the material, sheet texture and mesh they need exist; Build then orders the particles and writes
 * quads or mesh copies, and after them the trail ribbons, into data_. The bounds come out of the
 * same pass, so bounds() answers with the box of the last build. A missing asset makes the request
 * fail and is logged once per kind.
 */
#include "engine/anim/particle_system_renderer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/anim/particle_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math/mathf.h"
#include "engine/core/math/matrix.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/effect_shaders.h"
#include "engine/render/ribbon.h"

namespace engine {
namespace {

// One bit per kind of problem, so that reported_ can remember them independently of each other.
enum Report : unsigned { kNoMaterial = 1u, kNoSheet = 2u, kNoMesh = 4u };

}  // namespace

ParticleSystemRenderer::ParticleSystemRenderer() { set_sharedMaterial(DefaultMaterial()); }

// The built mesh, the bounds and the reported problems are not copied: a copy builds its own
// geometry and logs its own errors.
ParticleSystemRenderer::ParticleSystemRenderer(const ParticleSystemRenderer& other)
    : Renderer(other),
      renderMode(other.renderMode),
      sortMode(other.sortMode),
      mesh(other.mesh),
      lengthScale(other.lengthScale),
      velocityScale(other.velocityScale) {}

Material* ParticleSystemRenderer::DefaultMaterial() { return DefaultEffectMaterial(); }

Material* ParticleSystemRenderer::trailMaterial() const {
  auto all = sharedMaterials();
  return all.size() > 1 ? all[1] : nullptr;
}

// Works on a copy of the material list and hands it back at the end. An empty list first gets a
// null slot 0, so the trail material lands in slot 1 and can't be taken for the particle material.
void ParticleSystemRenderer::set_trailMaterial(Material* material) {
  auto all = sharedMaterials();
  if (all.empty()) all.push_back(nullptr);
  if (all.size() < 2) all.resize(2, nullptr);
  all[1] = material;
  set_sharedMaterials(all);
}

Bounds ParticleSystemRenderer::bounds() const { return bounds_; }

// The bit stays set after the first message, which keeps a problem that recurs with each request
// from flooding the log.
void ParticleSystemRenderer::ReportOnce(unsigned kind, const std::string& problem) {
  if (reported_ & kind) return;
  reported_ |= kind;
  Debug::LogError("ParticleSystemRenderer '" + (gameObject() ? gameObject()->name() : name()) + "': " + problem +
                  "; nothing is drawn");
}

// False means there is nothing to draw. On success out.mesh points at data_, which the next Build
// overwrites, so the caller must not keep it beyond that.
bool ParticleSystemRenderer::GetRenderGeometry(RenderGeometry& out) {
  ParticleSystem* ps = gameObject() ? gameObject()->GetComponent<ParticleSystem>() : nullptr;
  if (!ps || ps->particleCount() == 0) return false;
  Material* m = sharedMaterial();
  if (!m || !m->shader()) {
    ReportOnce(kNoMaterial, "the particle material is missing");
    return false;
  }
  if (ps->textureSheetAnimation.enabled) {
    Texture* sheet = nullptr;
    if (!m->TryGetTexture("_MainTex", sheet) || !sheet) {
      ReportOnce(kNoSheet, "the texture sheet animation has no texture in the material");
      return false;
    }
  }
  if (renderMode == ParticleSystemRenderMode::Mesh && (!mesh || mesh->data().subMeshes.empty())) {
    ReportOnce(kNoMesh, "the particle mesh is missing");
    return false;
  }
  Build(*ps);
  // Particles can exist and still give no vertices, for example when their sizes are all zero and
  // there are no trails.
  if (data_.positions.empty()) return false;
  out.mesh = &data_;
  // Build has already moved the vertices to world space; the object's own matrix would move them a
  // second time.
  out.localToWorld = Mat4::Identity();
  out.worldBounds = bounds_;
  return true;
}

void ParticleSystemRenderer::Build(ParticleSystem& ps) {
  // Kept between calls to reuse its memory, and one per thread so that builds on different threads
  // don't share it.
  static thread_local std::vector<Particle> live;
  live.clear();
  ps.GetParticles(live);
  live.resize(static_cast<std::size_t>(ps.particleCount()));
  const Matrix4x4 toWorld = ps.SimulationToWorld();
  Camera* cam = FacingCamera();
  // Without a camera the quads face a viewer at z = -10 that looks along +z.
  Vector3 camPos(0.0f, 0.0f, -10.0f), camRight(1, 0, 0), camUp(0, 1, 0), camFwd(0, 0, 1);
  if (cam) {
    Transform* t = cam->transform();
    camPos = t->position();
    camRight = t->right();
    camUp = t->up();
    camFwd = t->forward();
  }
  const bool ortho = cam && cam->orthographic();
  std::vector<Vector3> world(live.size());
  for (std::size_t i = 0; i < live.size(); ++i) world[i] = Mat4::MultiplyPoint3x4(toWorld, live[i].position);

  // Indices are sorted rather than the particles, because the trail loop below still needs live in
  // its original order to match GetTrailPoints(i).
  std::vector<std::uint32_t> order(live.size());
  std::iota(order.begin(), order.end(), 0u);
  switch (sortMode) {
    case ParticleSystemSortMode::None:
      break;
    case ParticleSystemSortMode::Distance: {
      // Farthest first, so nearer particles blend over farther ones. An orthographic view measures
      // depth along its forward axis; otherwise the squared distance gives the same order as the
      // distance without a square root.
      std::vector<float> depth(live.size());
      for (std::size_t i = 0; i < live.size(); ++i)
        depth[i] = ortho ? glm::dot(world[i] - camPos, camFwd) : Vec3::SqrMagnitude(world[i] - camPos);
      std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return depth[a] > depth[b]; });
      break;
    }
    case ParticleSystemSortMode::OldestInFront:
      // What is drawn last lies in front, so ascending age puts the oldest on top. The stable sort
      // keeps particles of equal age in their list order, which avoids flicker between frames.
      std::stable_sort(order.begin(), order.end(),
                       [&](std::uint32_t a, std::uint32_t b) { return live[a].age() < live[b].age(); });
      break;
    case ParticleSystemSortMode::YoungestInFront:
      std::stable_sort(order.begin(), order.end(),
                       [&](std::uint32_t a, std::uint32_t b) { return live[a].age() > live[b].age(); });
      break;
  }

  data_.positions.clear();
  data_.normals.clear();
  data_.colors.clear();
  data_.uv0.clear();
  data_.subMeshes.assign(1, {});
  auto& tris = data_.subMeshes[0];
  // Starts inside out, so the first point passed to grow sets both corners.
  Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  auto grow = [&](const Vector3& p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  };
  const MeshData* shape = renderMode == ParticleSystemRenderMode::Mesh && mesh ? &mesh->data() : nullptr;
  for (std::uint32_t idx : order) {
    const Particle& p = live[idx];
    const float size = ps.GetCurrentSize(p);
    // Written as a negated test so that a NaN size is skipped along with zero and negative ones.
    if (!(size > 0.0f)) continue;
    const Vector4 color = ps.GetCurrentColor(p).ToVector4();
    const Vector4 uv = ps.GetTextureSheetRect(p);
    const Vector3 c = world[idx];
    // Index of this particle's first vertex. After two quads it is 8, and the next quad's
    // triangles are 8, 9, 10 and 8, 10, 11.
    const std::uint32_t base = static_cast<std::uint32_t>(data_.positions.size());
    if (shape) {
      // Mesh copies turn about the z axis by the particle's rotation and don't face the camera.
      Quaternion q = Quat::Euler(0.0f, 0.0f, p.rotation);
      Matrix4x4 m = Mat4::TRS(c, q, Vector3(size));
      for (std::size_t v = 0; v < shape->positions.size(); ++v) {
        Vector3 wp = Mat4::MultiplyPoint3x4(m, shape->positions[v]);
        data_.positions.push_back(wp);
        // Normals, colours and texture coordinates are used when there is one per position;
        // otherwise a fallback stands in, so a partly filled mesh can't be read past its end.
        data_.normals.push_back(shape->normals.size() == shape->positions.size()
                                    ? Vec3::Normalized(Mat4::MultiplyVector(m, shape->normals[v]))
                                    : -camFwd);
        data_.colors.push_back(shape->colors.size() == shape->positions.size() ? shape->colors[v] * color : color);
        Vector2 suv = shape->uv0.size() == shape->positions.size() ? shape->uv0[v] : Vector2(0.0f);
        // uv holds the sheet cell's offset in x, y and its size in z, w. With (0.5, 0, 0.5, 0.5)
        // the mesh's corner (1, 1) maps to (1, 0.5).
        data_.uv0.push_back(Vector2(uv.x + suv.x * uv.z, uv.y + suv.y * uv.w));
        grow(wp);
      }
      // The mesh's sub-meshes are merged into sub-mesh 0, since sub-mesh 1 belongs to the trails.
      for (const auto& sm : shape->subMeshes)
        for (std::uint32_t i : sm) tris.push_back(base + i);
      continue;
    }
    Vector3 right = camRight, up = camUp;
    Vector3 normal = -camFwd;
    float halfW = size * 0.5f, halfH = size * 0.5f;
    switch (renderMode) {
      case ParticleSystemRenderMode::HorizontalBillboard:
        right = Vector3(1, 0, 0);
        up = Vector3(0, 0, 1);
        normal = Vector3(0, 1, 0);
        break;
      case ParticleSystemRenderMode::VerticalBillboard: {
        Vector3 flat(camFwd.x, 0.0f, camFwd.z);
        // A camera looking straight up or down has no horizontal direction to normalize, so world
        // forward takes its place.
        if (Vec3::SqrMagnitude(flat) < 1e-8f) flat = Vector3(0, 0, 1);
        flat = Vec3::Normalized(flat);
        up = Vector3(0, 1, 0);
        right = glm::cross(up, flat);
        normal = -flat;
        break;
      }
      case ParticleSystemRenderMode::Stretch: {
        Vector3 v = Mat4::MultiplyVector(toWorld, p.velocity);
        // Removes the part of the velocity along the view, leaving the direction in which the
        // particle crosses the screen. If almost nothing is left, the quad keeps the camera's
        // axes.
        Vector3 across = v - camFwd * glm::dot(v, camFwd);
        float speed = glm::length(v);
        if (Vec3::SqrMagnitude(across) > 1e-10f) {
          up = Vec3::Normalized(across);
          right = glm::cross(up, camFwd);
        }
        // Half the length, using the full speed including motion toward the camera. Size 1,
        // lengthScale 2, speed 4 and velocityScale 0.5 give 0.5 * (2 + 2) = 2, a quad 4 long.
        halfH = 0.5f * (size * lengthScale + speed * velocityScale);
        break;
      }
      default:
        break;
    }
    // A stretched quad is already aligned with its velocity, so rotation is left out there. For
    // the others, 90 degrees turns right into up and up into -right.
    if (renderMode != ParticleSystemRenderMode::Stretch && p.rotation != 0.0f) {
      float a = p.rotation * Mathf::Deg2Rad;
      float cs = std::cos(a), sn = std::sin(a);
      Vector3 r2 = right * cs + up * sn;
      Vector3 u2 = up * cs - right * sn;
      right = r2;
      up = u2;
    }
    Vector3 rx = right * halfW, uy = up * halfH;
    // Bottom left, top left, top right, bottom right; uvs must keep the same order.
    const Vector3 corners[4] = {c - rx - uy, c - rx + uy, c + rx + uy, c + rx - uy};
    const Vector2 uvs[4] = {Vector2(uv.x, uv.y), Vector2(uv.x, uv.y + uv.w), Vector2(uv.x + uv.z, uv.y + uv.w),
                            Vector2(uv.x + uv.z, uv.y)};
    for (int k = 0; k < 4; ++k) {
      data_.positions.push_back(corners[k]);
      data_.normals.push_back(normal);
      data_.colors.push_back(color);
      data_.uv0.push_back(uvs[k]);
      grow(corners[k]);
    }
    tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }

  // Trails: ribbons facing the camera, head to tail, in sub-mesh 1.
  // A second material always gets its own (maybe empty) sub-mesh, so it
  // never draws the particles again.
  if (ps.trails.enabled || materialSlots().size() > 1) data_.subMeshes.emplace_back();
  if (ps.trails.enabled) {
    std::vector<Vector3> points;
    for (int i = 0; i < static_cast<int>(live.size()); ++i) {
      // A ribbon needs at least two points to have a length.
      if (ps.GetTrailPoints(i, points) < 2) continue;
      const Particle& p = live[static_cast<std::size_t>(i)];
      const float size = ps.GetCurrentSize(p);
      const Color pc = ps.GetCurrentColor(p);
      const auto& module = ps.trails;
      RibbonStyle style;
      style.viewer = camPos;
      // The curve scales the particle's current size: size 2 with a curve value of 0.5 gives a
      // width of 1.
      style.width = [&](float t) { return size * module.widthOverTrail.Evaluate(t, 0.5f); };
      style.color = [&](float t) {
        Color tc = module.colorOverTrail.Evaluate(t, 0.5f);
        return module.inheritParticleColor ? Color(tc.r * pc.r, tc.g * pc.g, tc.b * pc.b, tc.a * pc.a) : tc;
      };
      // lo and hi are passed along because the bounds are computed after the trails.
      AppendRibbon(points, style, data_, 1, lo, hi);
    }
  }
  // With no points lo and hi are still inside out, so an empty box at the object's position is
  // used instead.
  if (data_.positions.empty()) {
    bounds_ = Bounds();
    bounds_.center = transform() ? transform()->position() : Vector3(0.0f);
    return;
  }
  bounds_.center = (lo + hi) * 0.5f;
  bounds_.extents = (hi - lo) * 0.5f;
}

}  // namespace engine
