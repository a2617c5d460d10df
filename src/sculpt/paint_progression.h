// PaintProgression: how much of the area meant to be painted has been
// painted on one model renderer. The vertices whose mask texel (first UV
// set) has alpha 16 or more are paintable; the measure is the share of them
// whose paint texel has alpha above 3. Textures are read in place.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math/color.h"
#include "engine/data/fields.h"
#include "engine/data/material.h"
#include "engine/data/texture.h"
#include "engine/render/renderer.h"

class PaintProgression : public engine::Behaviour {
  ENGINE_COMPONENT(PaintProgression)
  ENGINE_FIELDS(PaintProgression, FIELD(maskTextureName), FIELD(paintTextureName))

 public:
  std::string maskTextureName = "_Mask";
  std::string paintTextureName = "_Paint";

  engine::Ref<engine::Renderer> rend;
  engine::Ref<engine::Material> mat;
  std::vector<bool> paintableVertex;
  int numPaintableVertices = 0;
  bool initialized = false;

  // The painted share, 0 to 1; 0 when nothing is paintable (logged once).
  float ComputeProgressSUPERMEGASLOW();
  // Builds the paintable vertex set from the mask (once).
  void Initialize();

  // The texels of a plain or render texture, row 0 at the bottom, read in
  // place (the active render target is left as it was); empty for none.
  static std::span<const engine::Color32> GetPixels32FromTexture(const engine::Texture* texture);
  // The texel nearest (u, v), halves to the even texel, clamped to the
  // texture; transparent black when the pixels don't hold it.
  static engine::Color32 GetTexturePixel(std::span<const engine::Color32> pixels, int width, int height, float u,
                                         float v);

  void Awake() override;

 private:
  const std::vector<engine::Vector2>* MeshUVs() const;
  void ReportDesign(const std::string& problem);

  bool designLogged_ = false;
};
