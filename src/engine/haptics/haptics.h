// Haptics: the phone's vibration. One-shot kinds (selection, notifications,
// impacts), a continuous vibration with an intensity and a sharpness for a
// time, and a stop. Every request is recorded (for tests) and logged at info
// level; on the desktop a game controller's rumble plays it when SDL2 finds
// one.
#pragma once

#include <string>
#include <vector>

namespace engine {

enum class HapticKind {
  Selection,
  Success,
  Warning,
  Failure,
  LightImpact,
  MediumImpact,
  HeavyImpact,
  RigidImpact,
  SoftImpact,
};

// "selection", "light impact", ...
const char* HapticKindName(HapticKind kind);

struct HapticRecord {
  enum class Type { OneShot, Continuous, Stop };
  Type type = Type::OneShot;
  HapticKind kind = HapticKind::Selection;  // one-shots
  float intensity = 0.0f;                   // continuous, 0 to 1
  float sharpness = 0.0f;                   // continuous, 0 to 1
  float duration = 0.0f;                    // continuous, seconds
  double time = 0.0;                        // real time since start-up
};

class Haptics {
 public:
  static void PlayOneShot(HapticKind kind);
  // Intensity and sharpness are clamped to [0, 1]; a duration of 0 or less
  // plays nothing.
  static void PlayContinuous(float intensity, float sharpness, float duration);
  static void StopContinuous();
  // A continuous vibration still runs (by real time).
  static bool continuousPlaying();

  // What was asked, oldest first (the oldest are dropped past kMaxRecords).
  static std::vector<HapticRecord> record();
  static void ClearRecord();
  static constexpr std::size_t kMaxRecords = 4096;

  // Looks for a game controller that can rumble (SDL2); says once, at info
  // level, when there is none. Called again when a controller is plugged in.
  static void OpenController();
  static void CloseController();
  static bool hasController();

  // Forgets the record and the continuous vibration.
  static void Reset();
};

}  // namespace engine
