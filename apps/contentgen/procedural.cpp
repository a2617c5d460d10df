/*
 * Builds meshes, pictures and sound samples from plain formulas, with no random input, so equal
 * arguments give equal results. The two model makers list vertices first and then index them
 * through AddTriangle, which reads the stored positions to pick the winding and appends to the
 * last submesh, so both must exist by then. The picture makers append pixels row by row, rounding
 * colours with Channel, and MakeTone works one sample at a time.
 */
#include "procedural.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace contentgen {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// Adds triangle (a, b, c) ordered so that its front (clockwise, the
// engine's convention: cross(b - a, c - a)) faces `outward`; a triangle
// without area is left out.
void AddTriangle(engine::MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, const glm::vec3& outward) {
  const glm::vec3 n = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
  // At a pole a whole ring shrinks to a point, so one triangle of each quad there has two corners
  // that coincide or nearly so, and is dropped here. The limit applies to the squared length.
  if (glm::dot(n, n) < 1e-12f) return;
  std::vector<std::uint32_t>& list = mesh.subMeshes.back();
  if (glm::dot(n, outward) >= 0.0f)
    list.insert(list.end(), {a, b, c});
  else
    list.insert(list.end(), {a, c, b});
}

float SmoothStep(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

std::uint8_t Channel(float v) { return static_cast<std::uint8_t>(std::lrint(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

GlbModel MakeBlobModel(const BlobOptions& o) {
  engine::MeshData mesh;
  mesh.name = o.name;
  const int rings = std::max(o.rings, 2);
  const int segments = std::max(o.segments, 3);
  for (int r = 0; r <= rings; ++r) {
    const float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);  // 0 at the bottom
    // The last column repeats the first one's place at u = 1; without it the last quad's u would
    // run back from nearly 1 to 0.
    for (int s = 0; s <= segments; ++s) {
      const float theta = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const glm::vec3 n(std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta));
      mesh.positions.push_back(n * o.radius);
      mesh.normals.push_back(n);
      const glm::vec3 along(-std::sin(theta), 0.0f, std::cos(theta));  // increasing u
      const glm::vec3 up(std::cos(phi) * std::cos(theta), std::sin(phi), std::cos(phi) * std::sin(theta));  // increasing v
      // On the equator at theta 0, n is +x and along is +z, so their cross product is -y while up
      // is +y, and w is -1.
      const float w = glm::dot(glm::cross(n, along), up) >= 0.0f ? 1.0f : -1.0f;
      mesh.tangents.emplace_back(along, w);
      mesh.uv0.emplace_back(static_cast<float>(s) / static_cast<float>(segments),
                            static_cast<float>(r) / static_cast<float>(rings));
    }
  }
  mesh.subMeshes.emplace_back();
  const auto at = [&](int r, int s) { return static_cast<std::uint32_t>(r * (segments + 1) + s); };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const std::uint32_t a = at(r, s), b = at(r, s + 1), c = at(r + 1, s), d = at(r + 1, s + 1);
      // The sphere surrounds the origin, so the middle of a quad also serves as its outward
      // direction.
      const glm::vec3 centre = (mesh.positions[a] + mesh.positions[b] + mesh.positions[c] + mesh.positions[d]) * 0.25f;
      AddTriangle(mesh, a, c, b, centre);
      AddTriangle(mesh, b, c, d, centre);
    }

  // Blend shapes: flattened and drawn out.
  engine::BlendShape squash{"Squash", {engine::BlendShapeFrame{}}};
  engine::BlendShape stretch{"Stretch", {engine::BlendShapeFrame{}}};
  for (const glm::vec3& p : mesh.positions) {
    // Deltas are added to the base: at full weight x and z grow to 1.25 times and y shrinks to
    // 0.65.
    squash.frames[0].deltaVertices.emplace_back(p.x * 0.25f, -p.y * 0.35f, p.z * 0.25f);
    stretch.frames[0].deltaVertices.emplace_back(-p.x * 0.2f, p.y * 0.5f, -p.z * 0.2f);
  }
  mesh.blendShapes = {squash, stretch};

  // Two bones: Root at the centre, Top half a radius above it.
  const float topHeight = 0.5f * o.radius;
  for (const glm::vec3& p : mesh.positions) {
    // Top's share is 0 below -0.3 radius, 0.5 at the middle and 1 above 0.3 radius; Root takes the
    // rest, so the weights sum to 1.
    const float top = SmoothStep(-0.3f * o.radius, 0.3f * o.radius, p.y);
    engine::BoneWeight w;
    w.boneIndex = {0, 1, 0, 0};
    w.weight = {1.0f - top, top, 0.0f, 0.0f};
    mesh.boneWeights.push_back(w);
  }
  glm::mat4 topBind(1.0f);
  // Undoes Top's rest translation, so the unposed skin leaves the mesh as it is; with radius 0.5,
  // Top sits at 0.25 and this shifts by -0.25.
  topBind[3] = glm::vec4(0.0f, -topHeight, 0.0f, 1.0f);
  mesh.bindPoses = {glm::mat4(1.0f), topBind};

  GlbModel model;
  model.meshes.push_back(std::move(mesh));
  model.materials.push_back({o.name, o.color, false});
  model.subMeshMaterials = {{0}};
  GlbNode body;
  body.name = "Body";
  body.mesh = 0;
  body.skin = 0;
  GlbNode root;
  root.name = "Root";
  root.children = {2};
  GlbNode top;
  top.name = "Top";
  top.translation = {0.0f, topHeight, 0.0f};
  // Children, skin and roots refer to nodes by their place in this list, so a new order means
  // changing those numbers too. Top is not among the roots because it hangs under Root.
  model.nodes = {body, root, top};
  model.skins.push_back({"Armature", {1, 2}, 1, 0});
  model.roots = {0, 1};
  return model;
}

GlbModel MakeBoxModel(const BoxOptions& o) {
  engine::MeshData mesh;
  mesh.name = o.name;
  mesh.subMeshes.emplace_back();
  const glm::vec3 h = o.size * 0.5f;
  const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {1.0f, -1.0f}) {
      const glm::vec3 n = axes[axis] * sign;
      const glm::vec3 u = axes[(axis + 1) % 3];
      const glm::vec3 v = glm::cross(n, u);
      const auto base = static_cast<std::uint32_t>(mesh.positions.size());
      for (int corner = 0; corner < 4; ++corner) {
        const float cu = (corner & 1) ? 1.0f : -1.0f;
        const float cv = (corner & 2) ? 1.0f : -1.0f;
        // n, u and v span a cube from -1 to 1, which the half sizes scale per axis. Faces share no
        // vertices, so each keeps its own flat normal and uv.
        mesh.positions.push_back((n + u * cu + v * cv) * h);
        mesh.normals.push_back(n);
        const float w = glm::dot(glm::cross(n, u), v) >= 0.0f ? 1.0f : -1.0f;
        mesh.tangents.emplace_back(u, w);
        mesh.uv0.emplace_back((cu + 1.0f) * 0.5f, (cv + 1.0f) * 0.5f);
      }
      AddTriangle(mesh, base, base + 1, base + 2, n);
      AddTriangle(mesh, base + 1, base + 3, base + 2, n);
    }
  return OneMeshModel(std::move(mesh), o.name, o.name, o.color);
}

engine::ImageData MakeChecker(int size, int cells, const glm::vec4& a, const glm::vec4& b) {
  engine::ImageData image;
  image.width = image.height = size;
  image.rgba.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Multiplying before the integer division spreads an uneven size: 10 pixels with 4 cells
      // give widths of 3, 2, 3 and 2.
      const bool odd = ((x * cells / size) + (y * cells / size)) % 2 != 0;
      const glm::vec4& c = odd ? b : a;
      image.rgba.insert(image.rgba.end(), {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)});
    }
  return image;
}

engine::ImageData MakeRadialMask(int size, float inner, float outer) {
  engine::ImageData image;
  image.width = image.height = size;
  image.rgba.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
  const float half = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f - half) / half;
      const float dy = (static_cast<float>(y) + 0.5f - half) / half;
      const float d = std::sqrt(dx * dx + dy * dy);
      const std::uint8_t v = Channel(1.0f - SmoothStep(inner, outer, d));
      image.rgba.insert(image.rgba.end(), {v, v, v, 255});
    }
  return image;
}

std::vector<float> MakeTone(float frequency, float seconds, int sampleRate, float amplitude) {
  const auto count = static_cast<std::size_t>(std::lrint(seconds * static_cast<float>(sampleRate)));
  std::vector<float> samples(count);
  const double attack = 0.005;
  // After five decay times the tone is down to e^-5, about 0.7 percent, so it ends nearly silent.
  // The floor keeps the divisor above zero when the length is zero.
  const double decay = std::max(static_cast<double>(seconds) / 5.0, 1e-3);
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    const double envelope = std::min(t / attack, 1.0) * std::exp(-t / decay);
    samples[i] = static_cast<float>(amplitude * envelope * std::sin(2.0 * 3.14159265358979323846 * frequency * t));
  }
  return samples;
}

}  // namespace contentgen
