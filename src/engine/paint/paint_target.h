// PaintTarget: makes the renderer on its object paintable. It holds one or
// more paint textures (RGBA8, default colour (1, 1, 1, 0)), each bound to a
// material slot and texture property of the renderer's own material copies
// and belonging to a paint group, so that a painter paints only its group's
// textures. A texture marked as a normal map keeps a height buffer that
// stamps raise or lower and turns the changed rectangles into tangent-space
// normals. Stamps find the texels they touch through a texel map of the
// mesh, rebuilt only when the mesh changes.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "engine/data/texture2d.h"
#include "engine/paint/paint_brush.h"
#include "engine/paint/texel_map.h"

namespace engine {

class Mesh;
class Renderer;

// Whole texels, half-open: x0 <= x < x1, y0 <= y < y1.
struct TexelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  void Add(int x, int y) {
    if (empty()) {
      *this = TexelRect{x, y, x + 1, y + 1};
      return;
    }
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x + 1);
    y1 = std::max(y1, y + 1);
  }
  void Add(const TexelRect& r) {
    if (r.empty()) return;
    if (empty()) {
      *this = r;
      return;
    }
    x0 = std::min(x0, r.x0);
    y0 = std::min(y0, r.y0);
    x1 = std::max(x1, r.x1);
    y1 = std::max(y1, r.y1);
  }
};

// One paintable texture of a target, as set in the scene.
struct PaintTexture {
  ENGINE_FIELDS(PaintTexture, FIELD(materialIndex), FIELD(propertyName), FIELD(group), FIELD(width), FIELD(height),
                FIELD(defaultColor), FIELD(normalMap), FIELD(bumpStrength))
 public:
  // The normal-map painters' group.
  static constexpr int kNormalMapGroup = 10;

  int materialIndex = 0;
  std::string propertyName = "_Paint";
  int group = 0;
  int width = 512;
  int height = 512;
  Color defaultColor{1.0f, 1.0f, 1.0f, 0.0f};
  // Painted as heights and shown as a tangent-space normal map.
  bool normalMap = false;
  // Slope of the normals: texels of height difference per unit of height.
  float bumpStrength = 8.0f;
};

class PaintTarget : public Behaviour {
  ENGINE_COMPONENT(PaintTarget)
  ENGINE_FIELDS(PaintTarget, FIELD(paintTextures), FIELD(cloneMaterials))

 public:
  std::vector<PaintTexture> paintTextures{PaintTexture{}};
  // Paint through the renderer's own copies of its materials, so that other
  // renderers sharing them stay unpainted.
  bool cloneMaterials = true;

  PaintTarget() = default;
  PaintTarget(const PaintTarget& other);
  ~PaintTarget() override;

  // Makes the textures and binds them (once; also done when enabled).
  // False, logged once with the object's name, when nothing can be painted.
  bool Activate();
  bool activated() const { return activated_; }

  // Paints a sphere at a world point on the textures of `group`; returns
  // the number of texels changed.
  int PaintSphere(const PaintBrush& brush, const Vector3& worldCentre, int group, float pressure = 1.0f);
  // Paints a disc at texture coordinates `uv` (radius as a fraction of each
  // texture's width).
  int PaintDisc(const PaintBrush& brush, const Vector2& uv, int group, float pressure = 1.0f);

  // Back to the default colour (and flat normals).
  void Clear();
  void ClearTexture(int index);

  int textureCount() const { return static_cast<int>(layers_.size()); }
  Texture2D* GetPaintTexture(int index) const;
  // The first texture bound to `propertyName` (null when none).
  Texture2D* FindPaintTexture(std::string_view propertyName) const;
  // The rectangle changed since the last TakeDirtyRect (for uploads).
  TexelRect TakeDirtyRect(int index);
  // The height buffer of a normal-map texture (empty for others).
  const std::vector<float>& heights(int index) const;
  // The texel map used for texture `index` (built on demand; null when the
  // mesh can't be mapped).
  const TexelMap* GetTexelMap(int index);
  // How often a texel map was built (rebuilds happen only on mesh changes).
  int texelMapBuilds() const { return mapBuilds_; }

  // Active targets, in creation order, for painters that search the scene.
  static const std::vector<PaintTarget*>& ActiveTargets();
  // The first paint target on `object` or its children (active ones only
  // unless asked), or null.
  static PaintTarget* FindOn(GameObject* object, bool includeInactive = false);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Layer {
    Ref<Texture2D> texture;
    std::vector<float> height;
    TexelRect dirty;     // since TakeDirtyRect
    std::shared_ptr<TexelMap> map;
  };
  struct MapEntry {
    std::shared_ptr<TexelMap> map;
    std::uint64_t meshId = 0;
    std::uint64_t meshVersion = 0;
  };

  Mesh* PaintMesh() const;
  Renderer* TargetRenderer() const;
  TexelMap* MapFor(Layer& layer);
  // Normal-map layers: recompute the normals of `rect` (plus a border).
  void UpdateNormals(Layer& layer, const PaintTexture& settings, TexelRect rect);
  void Fill(Layer& layer, const PaintTexture& settings);
  // Calls paint(layer, settings) for each texture of `group`.
  template <class F>
  void ForEachLayerOf(int group, F&& paint) {
    for (std::size_t i = 0; i < layers_.size() && i < paintTextures.size(); ++i)
      if (paintTextures[i].group == group) paint(layers_[i], paintTextures[i]);
  }
  // One texel of a stamp: colour, or height for normal maps.
  static void BlendTexel(Layer& layer, const PaintTexture& settings, const PaintBrush& brush, std::span<Color32> texels,
                         std::size_t index, float k);
  // After a stamp: normals for normal maps, the dirty rectangle, the upload.
  void Commit(Layer& layer, const PaintTexture& settings, const TexelRect& rect);
  // Logs `problem` once per target and problem.
  void Problem(const std::string& problem);

  std::vector<Layer> layers_;
  std::vector<MapEntry> maps_;
  std::set<std::string> logged_;
  bool activated_ = false;
  bool registered_ = false;
  int mapBuilds_ = 0;
};

}  // namespace engine
