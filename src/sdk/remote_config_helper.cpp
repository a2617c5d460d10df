#include "sdk/remote_config_helper.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/data/player_prefs.h"
#include "sdk/vrk_core.h"

RemoteConfigHelper::ReadyNotice RemoteConfigHelper::OnRemoteReady;

namespace {

struct WaitState {
  bool waiting = false;  // between StartWaiting and both the values and the time-out
  bool valuesIn = false;
  bool timedOut = false;
  double startedAt = 0.0;
};

WaitState& W() {
  static WaitState state;
  return state;
}

bool ParseInt(std::string_view text, long long* out) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (*first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, *out);
  return ec == std::errc() && ptr == last;
}

bool ParseFloat(std::string_view text, double* out) {
  if (text.empty()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(*out);
}

// Writes the "Remote_" preferences the SDK keeps for the game, as the values come in.
void WriteRemotePrefs() {
  for (const auto& [key, text] : VrkCore::settings().remotePrefs) {
    long long whole = 0;
    double real = 0.0;
    if (ParseInt(text, &whole)) {
      engine::PlayerPrefs::SetInt(key, static_cast<int>(whole));
    } else if (ParseFloat(text, &real)) {
      engine::PlayerPrefs::SetFloat(key, static_cast<float>(real));
    } else if (text == "true" || text == "false") {
      engine::PlayerPrefs::SetInt(key, text == "true" ? 1 : 0);
    } else {
      engine::PlayerPrefs::SetString(key, text);
    }
  }
}

void PumpOnce() { RemoteConfigHelper::Pump(); }

// Pumps the wait once a frame, after Update. Adding the same function again
// keeps one handler, so this is safe to call whenever the pump is needed.
void InstallPump() { engine::World::Get().onAfterUpdate.Add(&PumpOnce); }

}  // namespace

// --- ReadyNotice ---

engine::Event<bool>& RemoteConfigHelper::ReadyNotice::Late() {
  if (!late_) late_ = std::make_unique<engine::Event<bool>>();
  InstallPump();
  return *late_;
}

void RemoteConfigHelper::ReadyNotice::Add(void (*function)(bool)) {
  if (!function) return;
  event_.Add(function);
  if (raised_) Late().Add(function);
}

void RemoteConfigHelper::ReadyNotice::Remove(void (*function)(bool)) {
  event_.Remove(function);
  if (late_) late_->Remove(function);
}

engine::EventToken RemoteConfigHelper::ReadyNotice::Add(std::function<void(bool)> handler,
                                                        const engine::Object* owner) {
  if (!handler) return 0;
  engine::EventToken token = event_.Add(handler, owner);
  if (raised_) lateTokens_[token] = Late().Add(std::move(handler), owner);
  return token;
}

void RemoteConfigHelper::ReadyNotice::Remove(engine::EventToken token) {
  event_.Remove(token);
  auto it = lateTokens_.find(token);
  if (it == lateTokens_.end()) return;
  if (late_) late_->Remove(it->second);
  lateTokens_.erase(it);
}

void RemoteConfigHelper::ReadyNotice::Raise(bool ready) {
  raised_ = true;
  value_ = ready;
  // Everyone listening hears this one, so nobody is owed a replay any more.
  late_.reset();
  lateTokens_.clear();
  event_.Raise(ready);
}

void RemoteConfigHelper::ReadyNotice::ReplayToLateListeners() {
  if (!late_) return;
  // Listeners that arrive during the replay get their own in the next frame.
  std::unique_ptr<engine::Event<bool>> late = std::move(late_);
  lateTokens_.clear();
  late->Raise(value_);
}

void RemoteConfigHelper::ReadyNotice::ResetForTests() {
  event_.Clear();
  late_.reset();
  lateTokens_.clear();
  raised_ = false;
  value_ = false;
}

// --- RemoteConfigHelper ---

int RemoteConfigHelper::GetInt(const std::string& key, int def) {
  if (!W().valuesIn) return def;
  const auto& values = VrkCore::settings().remoteValues;
  auto it = values.find(key);
  long long value = 0;
  if (it == values.end() || !ParseInt(it->second, &value)) return def;
  if (value < INT32_MIN || value > INT32_MAX) return def;
  return static_cast<int>(value);
}

bool RemoteConfigHelper::GetBool(const std::string& key, bool def) {
  if (!W().valuesIn) return def;
  const auto& values = VrkCore::settings().remoteValues;
  auto it = values.find(key);
  if (it == values.end()) return def;
  if (it->second == "true" || it->second == "1") return true;
  if (it->second == "false" || it->second == "0") return false;
  return def;
}

bool RemoteConfigHelper::hasRemoteValues() { return W().valuesIn; }

void RemoteConfigHelper::StartWaiting() {
  WaitState& w = W();
  w.waiting = true;
  w.valuesIn = false;
  w.timedOut = false;
  w.startedAt = engine::Time::realtimeSinceStartupAsDouble();
  InstallPump();
}

void RemoteConfigHelper::Pump() {
  WaitState& w = W();
  // Replays first: a listener that came after an earlier notice hears that
  // one before any new one.
  OnRemoteReady.ReplayToLateListeners();
  if (!w.waiting) return;
  const VrkCore::Settings& settings = VrkCore::settings();
  const double elapsed = engine::Time::realtimeSinceStartupAsDouble() - w.startedAt;
  if (!w.valuesIn && settings.remoteConfigDelay >= 0.0f && elapsed >= settings.remoteConfigDelay) {
    w.valuesIn = true;
    WriteRemotePrefs();
    const bool first = !w.timedOut;
    w.timedOut = true;  // the wait is over either way
    w.waiting = false;
    if (first || settings.reportLateValues) OnRemoteReady.Raise(true);
    return;
  }
  if (!w.timedOut && elapsed >= settings.remoteConfigTimeout) {
    w.timedOut = true;
    // Late values may still come (and be reported) when a delay is set.
    w.waiting = settings.remoteConfigDelay >= 0.0f;
    OnRemoteReady.Raise(false);
  }
}

void RemoteConfigHelper::ResetForTests() {
  OnRemoteReady.ResetForTests();
  W() = WaitState{};
}
