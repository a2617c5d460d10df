// PolaroidsManager: keeps a picture of every finished level ("pol_<level>.jpg"
// in the persistent folder) with its stars ("nst_<level>" in the
// preferences). A picture is written to a temporary file and renamed, so a
// kill never leaves half a picture.
#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/data/texture2d.h"
#include "engine/render/render_texture.h"

class PolaroidsManager : public engine::Behaviour {
  ENGINE_COMPONENT(PolaroidsManager)
  ENGINE_FIELDS(PolaroidsManager, FIELD(polaroidJpgQuality))

 public:
  static engine::Ref<PolaroidsManager> inst;

  int polaroidJpgQuality = 80;

  PolaroidsManager() = default;
  PolaroidsManager(const PolaroidsManager& other) = default;

  // Stores the stars (flushed), then the picture of `renderTexture`. False
  // (logged) when the picture could not be written; the stars stay.
  bool SavePolaroid(engine::RenderTexture* renderTexture, int level, int numStars);
  // The picture (a new texture the caller owns; null without one) and the stars.
  engine::Texture2D* LoadPolaroid(int level, int& numStars);
  bool HasPolaroid(int level) const;
  // Deletes the pictures of levels 0 to numLevels - 1; the stars stay.
  void DeleteAll(int numLevels);

  static std::string GetSaveKey(int level);
  std::string GetPolaroidJpgFilename(int level) const;

  void Awake() override;
  void OnDestroy() override;
};
