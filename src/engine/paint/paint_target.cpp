/*
 * Holds the textures painted onto one renderer and applies brush stamps to them. Activate builds
 * one layer per entry of paintTextures, in the same order, and that shared index ties settings to
 * layer everywhere else. A stamp picks the layers of its group, changes texels through BlendTexel,
 * gathers their rectangle, and ends in Commit, which refreshes normals, dirty area and texture.
 * Sphere stamps find texels through maps cached by texture size; disc stamps work directly in
 * texture space. Active targets are also kept in one list shared by the whole program.
 */
#include "engine/paint/paint_target.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/material.h"
#include "engine/data/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {
namespace {

// Holds plain pointers without ownership, so a target must take itself out before it dies.
std::vector<PaintTarget*>& Registry() {
  static std::vector<PaintTarget*> targets;
  return targets;
}

// heights returns a reference, so a bad index needs an empty buffer that outlives the call.
const std::vector<float> kNoHeights;

}  // namespace

// Copies the settings only. Layers, maps and the activated and registered flags start fresh, so a
// copy makes its own textures instead of painting into those of the original.
PaintTarget::PaintTarget(const PaintTarget& other)
    : Behaviour(other), paintTextures(other.paintTextures), cloneMaterials(other.cloneMaterials) {}

// Repeats the removal done in OnDisable, so no dangling pointer stays listed if that was not
// called; removing an absent entry does nothing.
PaintTarget::~PaintTarget() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<PaintTarget*>& PaintTarget::ActiveTargets() { return Registry(); }

PaintTarget* PaintTarget::FindOn(GameObject* object, bool includeInactive) {
  return object ? object->GetComponentInChildren<PaintTarget>(includeInactive) : nullptr;
}

// The target is listed even when Activate fails, and registered_ stops a second entry.
void PaintTarget::OnEnable() {
  Activate();
  if (!registered_) {
    Registry().push_back(this);
    registered_ = true;
  }
}

void PaintTarget::OnDisable() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
  registered_ = false;
}

void PaintTarget::OnDestroy() {
  for (Layer& layer : layers_)
    if (Texture2D* t = layer.texture.get()) Object::DestroyImmediate(t);
  layers_.clear();
  maps_.clear();
}

// insert reports whether the text is new, so the exact wording is the key: the same problem with
// another size or slot number is logged again.
void PaintTarget::Problem(const std::string& problem) {
  if (!logged_.insert(problem).second) return;
  Debug::LogError("PaintTarget on '" + (gameObject() ? gameObject()->name() : std::string("?")) + "': " + problem);
}

Renderer* PaintTarget::TargetRenderer() const { return gameObject() ? gameObject()->GetComponent<Renderer>() : nullptr; }

// A mesh filter wins, but one without a mesh falls through to the skinned renderer.
Mesh* PaintTarget::PaintMesh() const {
  if (!gameObject()) return nullptr;
  if (auto* filter = gameObject()->GetComponent<MeshFilter>())
    if (Mesh* m = filter->sharedMesh()) return m;
  if (auto* skinned = gameObject()->GetComponent<SkinnedMeshRenderer>()) return skinned->sharedMesh();
  return nullptr;
}

bool PaintTarget::Activate() {
  if (activated_) return !layers_.empty();
  // Set before anything can fail, so a failed attempt is not repeated on each stamp; later calls
  // just report whether there are layers.
  activated_ = true;
  Renderer* renderer = TargetRenderer();
  if (!renderer) {
    Problem("there is no renderer to paint");
    return false;
  }
  std::vector<Material*> materials = cloneMaterials ? renderer->materials() : renderer->sharedMaterials();
  for (const PaintTexture& settings : paintTextures) {
    Layer layer;
    if (settings.width <= 0 || settings.height <= 0 || settings.width > 8192 || settings.height > 8192) {
      Problem("the paint texture '" + settings.propertyName + "' has a size of " + std::to_string(settings.width) +
              "x" + std::to_string(settings.height) + "; it is not painted");
      // An empty layer still takes its place, because layers_[i] must stay paired with
      // paintTextures[i].
      layers_.push_back(std::move(layer));
      continue;
    }
    Texture2D* texture = World::Get().CreateAsset<Texture2D>(settings.width, settings.height);
    texture->set_name(gameObject()->name() + settings.propertyName);
    texture->set_wrapMode(TextureWrapMode::Clamp);
    layer.texture = texture;
    if (settings.normalMap) layer.height.assign(static_cast<std::size_t>(settings.width) * settings.height, 0.0f);
    // The new texture gets its starting colour before it is bound to a material.
    Fill(layer, settings);
    // A bad slot only skips the binding. The layer is still added, so it can be painted and read
    // back.
    if (settings.materialIndex < 0 || settings.materialIndex >= static_cast<int>(materials.size()) ||
        !materials[static_cast<std::size_t>(settings.materialIndex)])
      Problem("no material in slot " + std::to_string(settings.materialIndex) + " for '" + settings.propertyName + "'");
    else
      materials[static_cast<std::size_t>(settings.materialIndex)]->SetTexture(settings.propertyName, texture);
    layers_.push_back(std::move(layer));
  }
  return true;
}

void PaintTarget::Fill(Layer& layer, const PaintTexture& settings) {
  Texture2D* texture = layer.texture.get();
  if (!texture) return;
  std::span<Color32> texels = texture->GetRawPixels();
  // 128, 128, 255 is what UpdateNormals writes for level ground, so a cleared normal map matches a
  // computed flat one.
  const Color32 fill = settings.normalMap ? Color32(128, 128, 255, 255) : Color32(settings.defaultColor);
  std::fill(texels.begin(), texels.end(), fill);
  std::fill(layer.height.begin(), layer.height.end(), 0.0f);
  // Replaces any smaller pending rectangle, since the whole texture has changed.
  layer.dirty = TexelRect{0, 0, texture->width(), texture->height()};
  texture->Apply();
}

void PaintTarget::Clear() {
  for (int i = 0; i < textureCount(); ++i) ClearTexture(i);
}

void PaintTarget::ClearTexture(int index) {
  if (index < 0 || index >= textureCount()) return;
  Fill(layers_[static_cast<std::size_t>(index)], paintTextures[static_cast<std::size_t>(index)]);
}

Texture2D* PaintTarget::GetPaintTexture(int index) const {
  if (index < 0 || index >= textureCount()) return nullptr;
  return layers_[static_cast<std::size_t>(index)].texture.get();
}

Texture2D* PaintTarget::FindPaintTexture(std::string_view propertyName) const {
  for (std::size_t i = 0; i < layers_.size() && i < paintTextures.size(); ++i)
    if (paintTextures[i].propertyName == propertyName && layers_[i].texture) return layers_[i].texture.get();
  return nullptr;
}

TexelRect PaintTarget::TakeDirtyRect(int index) {
  if (index < 0 || index >= textureCount()) return {};
  TexelRect r = layers_[static_cast<std::size_t>(index)].dirty;
  // Reading resets the rectangle, so each change is handed out once; two callers for one texture
  // would each see only part of the changes.
  layers_[static_cast<std::size_t>(index)].dirty = {};
  return r;
}

const std::vector<float>& PaintTarget::heights(int index) const {
  if (index < 0 || index >= textureCount()) return kNoHeights;
  return layers_[static_cast<std::size_t>(index)].height;
}

const TexelMap* PaintTarget::GetTexelMap(int index) {
  // Layers exist only after activation, so asking for a map early makes them first.
  Activate();
  if (index < 0 || index >= textureCount()) return nullptr;
  return MapFor(layers_[static_cast<std::size_t>(index)]);
}

// Layers of equal size share one map. A stored map is rebuilt in place when the mesh's id or
// version differs from the one it was built for. Returns null when the layer has no texture, there
// is no mesh, or the map came out empty.
TexelMap* PaintTarget::MapFor(Layer& layer) {
  Texture2D* texture = layer.texture.get();
  if (!texture) return nullptr;
  Mesh* mesh = PaintMesh();
  if (!mesh) {
    Problem("there is no mesh to paint");
    return nullptr;
  }
  // The step through 32 unsigned bits keeps a negative id from being sign-extended to 64 bits.
  const auto id = static_cast<std::uint64_t>(static_cast<std::uint32_t>(mesh->GetInstanceID()));
  for (MapEntry& e : maps_)
    if (e.map->width() == texture->width() && e.map->height() == texture->height()) {
      if (e.meshId != id || e.meshVersion != mesh->version()) {
        std::string problem;
        ++mapBuilds_;
        if (!e.map->Build(mesh->data(), texture->width(), texture->height(), &problem))
          Problem("mesh '" + mesh->name() + "': " + problem + "; nothing is painted");
        // Recorded even when the build failed, so an unusable mesh is not built again for each
        // stamp until it changes.
        e.meshId = id;
        e.meshVersion = mesh->version();
      }
      layer.map = e.map;
      return e.map->empty() ? nullptr : e.map.get();
    }
  MapEntry entry{std::make_shared<TexelMap>(), id, mesh->version()};
  std::string problem;
  ++mapBuilds_;
  if (!entry.map->Build(mesh->data(), texture->width(), texture->height(), &problem))
    Problem("mesh '" + mesh->name() + "': " + problem + "; nothing is painted");
  maps_.push_back(entry);
  layer.map = entry.map;
  return entry.map->empty() ? nullptr : entry.map.get();
}

int PaintTarget::PaintSphere(const PaintBrush& brush, const Vector3& worldCentre, int group, float pressure) {
  // Negated comparisons also turn away a NaN radius or pressure.
  if (!Activate() || !(brush.radius > 0.0f) || !(pressure > 0.0f)) return 0;
  const Matrix4x4 m = transform()->localToWorldMatrix();
  const glm::mat3 linear(m);
  const Vector3 centre = Vector3(glm::inverse(m) * Vector4(worldCentre, 1.0f));
  // A matrix that cannot be inverted gives infinite or NaN values, and the sum carries either into
  // this one test.
  if (!std::isfinite(centre.x + centre.y + centre.z)) return 0;
  // The columns are the local axes in world space. Dividing by the shortest makes the local search
  // wide enough under uneven scale without shear: scale (2, 0.5, 4) and radius 1 search a local
  // radius of 2. The world-space distance test below then drops the surplus.
  const float shortest = std::min({glm::length(linear[0]), glm::length(linear[1]), glm::length(linear[2])});
  if (!(shortest > 0.0f)) return 0;
  const float localRadius = brush.radius / shortest;
  const float r2 = brush.radius * brush.radius;
  const float strength = std::clamp(brush.opacity, 0.0f, 1.0f) * std::min(pressure, 1.0f);
  int changed = 0;
  ForEachLayerOf(group, [&](Layer& layer, const PaintTexture& settings) {
    TexelMap* map = MapFor(layer);
    if (!map) return;
    std::span<Color32> texels = layer.texture->GetRawPixels();
    const int w = map->width();
    TexelRect rect;
    map->ForEachNear(centre, localRadius, [&](const TexelMap::Texel& t) {
      // Measured in world units, so the stamp stays round on an unevenly scaled object.
      const Vector3 d = linear * (t.position - centre);
      const float d2 = glm::dot(d, d);
      if (!(d2 < r2)) return;
      const float k = brush.Falloff(std::sqrt(d2)) * strength;
      // Texels the brush would not affect stay out of both the count and the rectangle.
      if (!(k > 0.0f)) return;
      BlendTexel(layer, settings, brush, texels, t.index, k);
      rect.Add(static_cast<int>(t.index % static_cast<std::uint32_t>(w)),
               static_cast<int>(t.index / static_cast<std::uint32_t>(w)));
      ++changed;
    });
    Commit(layer, settings, rect);
  });
  return changed;
}

// Needs neither mesh nor texel map. The radius is a fraction of the width on both axes, so the
// disc is round in texels: radius 0.1 on a 512 by 256 texture reaches 51.2 texels each way.
int PaintTarget::PaintDisc(const PaintBrush& brush, const Vector2& uv, int group, float pressure) {
  if (!Activate() || !(brush.radius > 0.0f) || !(pressure > 0.0f)) return 0;
  if (!std::isfinite(uv.x + uv.y)) return 0;
  const float strength = std::clamp(brush.opacity, 0.0f, 1.0f) * std::min(pressure, 1.0f);
  int changed = 0;
  ForEachLayerOf(group, [&](Layer& layer, const PaintTexture& settings) {
    Texture2D* texture = layer.texture.get();
    if (!texture) return;
    const int w = texture->width(), h = texture->height();
    const float rx = brush.radius * w;
    const float cx = uv.x * w, cy = uv.y * h;
    // The upper bounds are exclusive. A centre at 10 with a radius of 2.5 texels scans 7 to 13.
    // Clipping to the texture means a disc over an edge is cut off, not wrapped round.
    const int x0 = std::max(0, static_cast<int>(std::floor(cx - rx))), x1 = std::min(w, static_cast<int>(std::ceil(cx + rx)) + 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(cy - rx))), y1 = std::min(h, static_cast<int>(std::ceil(cy + rx)) + 1);
    std::span<Color32> texels = texture->GetRawPixels();
    TexelRect rect;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        // Distances are taken from texel centres, hence the half, and divided by the width to
        // return to the radius's units.
        const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
        const float k = brush.Falloff(std::sqrt(dx * dx + dy * dy) / w) * strength;
        if (!(k > 0.0f)) continue;
        BlendTexel(layer, settings, brush, texels, static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * w, k);
        rect.Add(x, y);
        ++changed;
      }
    Commit(layer, settings, rect);
  });
  return changed;
}

void PaintTarget::BlendTexel(Layer& layer, const PaintTexture& settings, const PaintBrush& brush,
                             std::span<Color32> texels, std::size_t index, float k) {
  // Normal maps change only the height here; their texels are written later by UpdateNormals, once
  // the whole stamp is in.
  if (settings.normalMap)
    layer.height[index] = brush.BlendHeight(layer.height[index], k);
  else
    texels[index] = brush.Blend(texels[index], k);
}

void PaintTarget::Commit(Layer& layer, const PaintTexture& settings, const TexelRect& rect) {
  if (rect.empty()) return;
  // Must come before Apply, as it writes the texels. It also adds its own wider rectangle to the
  // dirty area, so the border is included.
  if (settings.normalMap) UpdateNormals(layer, settings, rect);
  layer.dirty.Add(rect);
  layer.texture->Apply();
}

void PaintTarget::UpdateNormals(Layer& layer, const PaintTexture& settings, TexelRect rect) {
  Texture2D* texture = layer.texture.get();
  const int w = texture->width(), h = texture->height();
  // A texel's normal reads its neighbours' heights, so the border changes too.
  rect = TexelRect{std::max(0, rect.x0 - 1), std::max(0, rect.y0 - 1), std::min(w, rect.x1 + 1), std::min(h, rect.y1 + 1)};
  std::span<Color32> texels = texture->GetRawPixels();
  const std::vector<float>& hgt = layer.height;
  // Reads past an edge repeat the edge texel, so border normals need no special case.
  auto at = [&](int x, int y) {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return hgt[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * w];
  };
  const float s = settings.bumpStrength;
  for (int y = rect.y0; y < rect.y1; ++y)
    for (int x = rect.x0; x < rect.x1; ++x) {
      // Central differences; the surface leans away from higher ground.
      const float dx = (at(x + 1, y) - at(x - 1, y)) * 0.5f * s;
      const float dy = (at(x, y + 1) - at(x, y - 1)) * 0.5f * s;
      // With strength 8, ground rising 0.1 per texel along x gives dx 0.8 and a normal near
      // (-0.62, 0, 0.78), stored as 48, 128, 227.
      const Vector3 n = glm::normalize(Vector3(-dx, -dy, 1.0f));
      // Maps -1 to 1 onto 0 to 255; the added 0.5 rounds to nearest and the clamp keeps 1 at 255.
      auto enc = [](float v) { return static_cast<std::uint8_t>(std::clamp((v * 0.5f + 0.5f) * 255.0f + 0.5f, 0.0f, 255.0f)); };
      texels[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * w] = Color32(enc(n.x), enc(n.y), enc(n.z), 255);
    }
  layer.dirty.Add(rect);
}

}  // namespace engine
