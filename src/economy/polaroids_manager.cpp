/*
 * Keeps each level's stars in the preferences and its picture as a JPEG file, both found through
 * the level number. Saving writes the stars first, then reads the render texture back, encodes it
 * and replaces the file. Loading goes the other way and hands a new texture to the caller. The two
 * halves are independent, so stars can exist without a picture. The latest manager to wake is
 * reachable through `inst`.
 */
#include "economy/polaroids_manager.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/atomic_file.h"
#include "engine/data/player_prefs.h"

engine::Ref<PolaroidsManager> PolaroidsManager::inst;

namespace {

// 32 MiB, the most LoadPolaroid will read from one file.
constexpr std::size_t kMaxPictureBytes = 32u << 20;

}  // namespace

void PolaroidsManager::Awake() {
  if (inst && inst.get() != this) {
    engine::Debug::LogError("There is another PolaroidsManager in the scene!");
    // The newcomer wins. The old manager goes before `inst` is reassigned, so its OnDestroy cannot
    // clear the new pointer.
    engine::Object::DestroyImmediate(inst.get());
  }
  inst = this;
}

void PolaroidsManager::OnDestroy() {
  // A manager that has already been replaced must leave its successor's pointer alone.
  if (inst.get() == this) inst = nullptr;
}

std::string PolaroidsManager::GetSaveKey(int level) { return "nst_" + std::to_string(level); }

std::string PolaroidsManager::GetPolaroidJpgFilename(int level) const {
  return (std::filesystem::path(engine::Application::persistentDataPath()) / ("pol_" + std::to_string(level) + ".jpg"))
      .string();
}

// Looks for the stars, not the file, so a level whose picture failed to save still counts;
// LoadPolaroid then returns null for it.
bool PolaroidsManager::HasPolaroid(int level) const { return engine::PlayerPrefs::HasKey(GetSaveKey(level)); }

bool PolaroidsManager::SavePolaroid(engine::RenderTexture* renderTexture, int level, int numStars) {
  // Stored and flushed before any step that can fail, so a lost picture does not cost the player
  // the stars.
  engine::PlayerPrefs::SetInt(GetSaveKey(level), numStars);
  engine::PlayerPrefs::Save();
  const std::string path = GetPolaroidJpgFilename(level);
  if (!renderTexture) {
    engine::Debug::LogError("Couldn't save polaroid " + path + ": no picture to save");
    return false;
  }
  const int width = renderTexture->width();
  const int height = renderTexture->height();
  engine::Texture2D picture(width, height, engine::TextureFormat::RGB24, false);
  // ReadPixels takes its pixels from the active render texture, so this one is made active for the
  // read only.
  engine::RenderTexture* previous = engine::RenderTexture::active();
  engine::RenderTexture::set_active(renderTexture);
  const bool read =
      picture.ReadPixels(engine::Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)), 0, 0);
  // Restored before the result is checked, so the failure path also leaves the previous target
  // active.
  engine::RenderTexture::set_active(previous);
  if (!read) {
    engine::Debug::LogError("Couldn't save polaroid " + path + ": the picture could not be read");
    return false;
  }
  picture.Apply();
  const std::vector<std::uint8_t> bytes = picture.EncodeToJPG(polaroidJpgQuality);
  if (bytes.empty()) {
    engine::Debug::LogError("Couldn't save polaroid " + path + ": JPEG encoding failed");
    return false;
  }
  std::error_code ec;
  // An error here is not reported on its own; if the folder is unusable, the write below fails and
  // logs it.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string error;
  if (!engine::ReplaceFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                     "", nullptr, &error)) {
    engine::Debug::LogError("Couldn't save polaroid " + path + ": " + error);
    return false;
  }
  engine::Debug::Log("Polaroid saved: " + std::filesystem::path(path).filename().string() + " with " +
                     std::to_string(numStars) + " stars");
  return true;
}

engine::Texture2D* PolaroidsManager::LoadPolaroid(int level, int& numStars) {
  // Set before the file is touched, so the caller gets the stars even when the result is null.
  numStars = engine::PlayerPrefs::GetInt(GetSaveKey(level), 0);
  const std::string path = GetPolaroidJpgFilename(level);
  std::string bytes, error;
  const engine::ReadStatus status = engine::ReadWholeFile(path, kMaxPictureBytes, &bytes, &error);
  // No file is an ordinary case and is not logged, unlike a failed read.
  if (status == engine::ReadStatus::Missing) return nullptr;
  if (status != engine::ReadStatus::Ok) {
    engine::Debug::LogError("Couldn't load polaroid " + path + ": " + (error.empty() ? "too large" : error));
    return nullptr;
  }
  auto* texture = engine::World::Get().CreateAsset<engine::Texture2D>(2, 2, engine::TextureFormat::RGB24, false);
  texture->set_name("pol_" + std::to_string(level));
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (!texture->LoadImage(std::span<const std::uint8_t>(data, bytes.size()), true)) {
    engine::Debug::LogError("Couldn't load polaroid " + path + ": not a readable picture");
    // The caller gets null and could not free the texture, so it is destroyed here.
    engine::Object::DestroyImmediate(texture);
    return nullptr;
  }
  return texture;
}

void PolaroidsManager::DeleteAll(int numLevels) {
  for (int level = 0; level < numLevels; ++level) {
    const std::string path = GetPolaroidJpgFilename(level);
    std::error_code ec;
    // Levels without a picture are skipped; the error_code overload reports trouble without
    // throwing.
    if (!std::filesystem::exists(path, ec)) continue;
    if (!std::filesystem::remove(path, ec) || ec) {
      engine::Debug::LogError("Couldn't delete polaroid " + path + ": " + ec.message());
      return;
    }
  }
}
