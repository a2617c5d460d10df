/*
 * Keeps a history of haptic requests and plays them as rumble on one SDL game controller when one
 * is open. A request is stamped with real time and recorded first, then handed to Rumble, which
 * does nothing without a controller, so the history is the same with or without hardware. The
 * methods share the single state behind H(). A continuous vibration is known only by its end time,
 * compared with the clock when asked, so no update call is needed. OpenController must have found
 * a pad before anything can be felt.
 */
#include "engine/haptics/haptics.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {

struct HapticsState {
  std::vector<HapticRecord> record;
  // Real time at which the vibration ends; -1 lies before any time since start-up and so means
  // none.
  double continuousEnd = -1.0;
  SDL_GameController* controller = nullptr;
  // True only between a successful SDL_InitSubSystem here and its matching quit, which keeps SDL's
  // count balanced.
  bool subsystem = false;
  bool toldNoController = false;
};

// Created on first use. Access isn't locked, so calls from several threads must not overlap.
HapticsState& H() {
  static HapticsState state;
  return state;
}

double Now() { return Time::realtimeSinceStartupAsDouble(); }

void Add(HapticRecord r) {
  HapticsState& h = H();
  // Half the record goes at once, so the costly shift to the front happens once in 2048 additions:
  // at 4096 records, 2048 are dropped and the new one makes 2049.
  if (h.record.size() >= Haptics::kMaxRecords)
    h.record.erase(h.record.begin(), h.record.begin() + Haptics::kMaxRecords / 2);
  h.record.push_back(r);
}

std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// Strength (0 to 1) and length in milliseconds of a one-shot on a controller.
struct Pulse {
  float low, high;
  Uint32 ms;
};

// A value outside the listed kinds falls through to a silent pulse of zero length.
Pulse PulseOf(HapticKind kind) {
  switch (kind) {
    case HapticKind::Selection: return {0.0f, 0.25f, 20};
    case HapticKind::Success: return {0.4f, 0.6f, 120};
    case HapticKind::Warning: return {0.6f, 0.5f, 150};
    case HapticKind::Failure: return {0.9f, 0.6f, 220};
    case HapticKind::LightImpact: return {0.2f, 0.35f, 30};
    case HapticKind::MediumImpact: return {0.45f, 0.5f, 40};
    case HapticKind::HeavyImpact: return {0.9f, 0.7f, 60};
    case HapticKind::RigidImpact: return {0.3f, 0.8f, 25};
    case HapticKind::SoftImpact: return {0.35f, 0.1f, 50};
  }
  return {0.0f, 0.0f, 0};
}

// Each SDL rumble call replaces the one before, which is why a call with zero strengths stops the
// motors. Levels map to the 16-bit range: 0.5 gives 32767.5, rounded to 32768.
void Rumble(float low, float high, Uint32 ms) {
  HapticsState& h = H();
  if (!h.controller) return;
  auto level = [](float v) { return static_cast<Uint16>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f)); };
  SDL_GameControllerRumble(h.controller, level(low), level(high), ms);
}

// NaN would pass through std::clamp unchanged, so it is caught first; infinity becomes 0 too, not
// 1.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

const char* HapticKindName(HapticKind kind) {
  switch (kind) {
    case HapticKind::Selection: return "selection";
    case HapticKind::Success: return "success";
    case HapticKind::Warning: return "warning";
    case HapticKind::Failure: return "failure";
    case HapticKind::LightImpact: return "light impact";
    case HapticKind::MediumImpact: return "medium impact";
    case HapticKind::HeavyImpact: return "heavy impact";
    case HapticKind::RigidImpact: return "rigid impact";
    case HapticKind::SoftImpact: return "soft impact";
  }
  return "unknown";
}

void Haptics::PlayOneShot(HapticKind kind) {
  HapticRecord r;
  r.type = HapticRecord::Type::OneShot;
  r.kind = kind;
  r.time = Now();
  Add(r);
  Debug::Log(std::string("Haptic: ") + HapticKindName(kind));
  const Pulse p = PulseOf(kind);
  Rumble(p.low, p.high, p.ms);
}

void Haptics::PlayContinuous(float intensity, float sharpness, float duration) {
  // NaN needs its own test, since it compares false with `<= 0`. A refused request is neither
  // recorded nor logged.
  if (!std::isfinite(duration) || duration <= 0.0f) return;
  HapticRecord r;
  r.type = HapticRecord::Type::Continuous;
  r.intensity = Clamp01(intensity);
  r.sharpness = Clamp01(sharpness);
  r.duration = duration;
  r.time = Now();
  Add(r);
  // A new vibration replaces the end time of the one before, even when it ends sooner. With
  // intensity 0.8 and sharpness 0.5, the rumble below gets 0.8 * 0.75 = 0.6 on the heavy motor and
  // 0.8 * 0.5 = 0.4 on the light one.
  H().continuousEnd = r.time + duration;
  Debug::Log("Haptic: continuous, intensity " + Number(r.intensity) + ", sharpness " + Number(r.sharpness) + ", " +
             Number(duration) + " s");
  // The heavy motor carries the intensity, the light one the sharp part of it.
  Rumble(r.intensity * (1.0f - 0.5f * r.sharpness), r.intensity * r.sharpness,
         static_cast<Uint32>(std::min(duration, 60.0f) * 1000.0f));
}

void Haptics::StopContinuous() {
  HapticsState& h = H();
  HapticRecord r;
  r.type = HapticRecord::Type::Stop;
  r.time = Now();
  Add(r);
  // Must be asked before the end time is cleared. A stop is recorded in any case, but the motors
  // are silenced only if a continuous vibration was running, so a stray stop doesn't cut off a
  // one-shot.
  const bool wasPlaying = continuousPlaying();
  h.continuousEnd = -1.0;
  if (wasPlaying) {
    Debug::Log("Haptic: stop");
    Rumble(0.0f, 0.0f, 0);
  }
}

bool Haptics::continuousPlaying() { return H().continuousEnd > Now(); }

std::vector<HapticRecord> Haptics::record() { return H().record; }
void Haptics::ClearRecord() { H().record.clear(); }

void Haptics::OpenController() {
  HapticsState& h = H();
  if (h.controller) return;
  if (!h.subsystem) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      if (!h.toldNoController)
        Debug::Log(std::string("Haptics: no game controller support (") + SDL_GetError() +
                   "); haptics are recorded and logged only");
      h.toldNoController = true;
      return;
    }
    // Stays up even when no pad is found below, so a later call goes straight to the search.
    h.subsystem = true;
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* c = SDL_GameControllerOpen(i);
    if (!c) continue;
    // Rumble support can be asked only of an opened controller, so each candidate is opened and
    // closed again if it has none. The first that can rumble is kept.
    if (SDL_GameControllerHasRumble(c)) {
      h.controller = c;
      const char* name = SDL_GameControllerName(c);
      Debug::Log(std::string("Haptics: rumble on the game controller ") + (name ? name : "(unnamed)"));
      return;
    }
    SDL_GameControllerClose(c);
  }
  if (!h.toldNoController) Debug::Log("Haptics: no game controller that can rumble; haptics are recorded and logged only");
  h.toldNoController = true;
}

void Haptics::CloseController() {
  HapticsState& h = H();
  // The controller is closed before the subsystem it belongs to is shut down. Both steps are
  // skipped when not needed, so repeated calls do no harm.
  if (h.controller) SDL_GameControllerClose(h.controller);
  h.controller = nullptr;
  if (h.subsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  h.subsystem = false;
}

bool Haptics::hasController() { return H().controller != nullptr; }

// The controller, the subsystem and the flag for the once-only message are left as they are.
void Haptics::Reset() {
  HapticsState& h = H();
  h.record.clear();
  h.continuousEnd = -1.0;
}

}  // namespace engine
