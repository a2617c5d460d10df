/*
 * Keeps currency amounts in PlayerPrefs and the on-screen counters in step with them. A saved
 * counter mirrors the store, while an unsaved one holds its amount in its own memory, and the
 * static functions choose between the two by the first enabled counter of that currency. Credited
 * units enter the store at once but are held back from display until they are shown, often one per
 * landing particle. Counters join the shared list in OnEnable and leave it in OnDisable, which
 * also settles whatever is still on its way.
 */
#include "economy/currency_counter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <set>

#include "engine/anim/tween_transform.h"
#include "engine/anim/tweens.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/player_prefs.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

// Enabled counters in the order they were enabled, not owned. OnDisable must take a counter out,
// or the static functions would follow a stale pointer.
std::vector<CurrencyCounter*> CurrencyCounter::counters;

namespace {

// Credited units not shown yet, per currency (Coin, RewardedVideo).
std::array<int, 2> g_heldBack{0, 0};

// Any currency other than Coin shares the second slot. The amounts live in memory only, so after a
// restart the counters show the full stored amount.
int& HeldBack(Currency currency) { return g_heldBack[currency == Currency::Coin ? 0 : 1]; }

// Takes a long long so that callers can add two ints without overflow: INT_MAX + 5 arrives intact
// and is cut to hi.
int ClampToInt(long long v, int lo, int hi) { return static_cast<int>(std::clamp<long long>(v, lo, hi)); }

// A float with `decimals` places, whatever the device locale says.
std::string Fixed(float x, int decimals) {
  // Room enough for any float at the one or two decimals used below: the largest has 39 digits
  // before the point.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

}  // namespace

// --- the currency store ---

const char* CurrencyCounter::Key(Currency currency) { return CurrencyName(currency); }

// A missing key is a normal 0 and is not reported; damaged or negative entries read as 0 as well,
// so callers can rely on a result of 0 or more.
int CurrencyCounter::ReadStored(Currency currency) {
  const char* key = Key(currency);
  if (!engine::PlayerPrefs::HasKey(key)) return 0;
  const int stored = engine::PlayerPrefs::GetInt(key, INT_MIN);
  // Each damaged key is reported once; it reads as 0 until the next write.
  static std::set<std::string> reported;
  // Two reads with different fallbacks tell an unreadable entry from a real number. If each read
  // gives back its own fallback, there is no whole number; a stored INT_MIN would come back from
  // both and fall to the negative check.
  if (stored == INT_MIN && engine::PlayerPrefs::GetInt(key, 0) == 0) {
    if (reported.insert(key).second)
      engine::Debug::LogError(std::string("Stored amount under \"") + key + "\" is not a whole number; read as 0");
    return 0;
  }
  if (stored < 0) {
    if (reported.insert(key).second)
      engine::Debug::LogError(std::string("Stored amount under \"") + key + "\" is negative (" +
                              std::to_string(stored) + "); read as 0");
    return 0;
  }
  return stored;
}

void CurrencyCounter::WriteStored(Currency currency, int amount) {
  // Sets the value without calling Save; whether to flush is left to the callers.
  engine::PlayerPrefs::SetInt(Key(currency), std::max(0, amount));
}

// With several enabled counters of one currency, the one enabled first decides. Null sends the
// callers to the store.
CurrencyCounter* CurrencyCounter::FindCounter(Currency currency) {
  for (CurrencyCounter* counter : counters)
    if (counter->currency == currency) return counter;
  return nullptr;
}

// Held-back units are included for a saved currency: with 105 stored and 5 held back this returns
// 105 while the counter shows 100.
int CurrencyCounter::GetCurrency(Currency currency) {
  CurrencyCounter* counter = FindCounter(currency);
  if (counter && !counter->saved) return counter->numCurrencies;
  return ReadStored(currency);
}

void CurrencyCounter::SetCurrency(Currency currency, int newValue, bool updateUI, bool writeSave) {
  CurrencyCounter* counter = FindCounter(currency);
  if (counter && !counter->saved) {
    if (updateUI) counter->SetValue(newValue);
    return;
  }
  // The limit comes from the counter found; with none enabled, only the int range limits the
  // amount.
  WriteStored(currency, ClampToInt(newValue, 0, counter ? counter->maxValue : INT_MAX));
  if (updateUI) RefreshCounters(currency);
  if (writeSave) engine::PlayerPrefs::Save();
}

// With updateUI and an enabled counter, the counter does the work and raises its events. Otherwise
// the amount changes silently, in the unsaved counter's memory or in the store, and counters show
// it at their next refresh. With updateUI set but no counter enabled, the store is still written.
void CurrencyCounter::AddCurrency(Currency currency, int toAdd, bool updateUI, bool save, bool bounce) {
  CurrencyCounter* counter = FindCounter(currency);
  if (updateUI && counter) {
    counter->AddCurrency(toAdd);
    if (bounce) counter->BounceUI();
    if (save && counter->saved) engine::PlayerPrefs::Save();
    return;
  }
  if (counter && !counter->saved) {
    counter->numCurrencies = ClampToInt(static_cast<long long>(counter->numCurrencies) + toAdd, 0, counter->maxValue);
    return;
  }
  WriteStored(currency, ClampToInt(static_cast<long long>(ReadStored(currency)) + toAdd, 0, INT_MAX));
  if (save) engine::PlayerPrefs::Save();
}

bool CurrencyCounter::isAnyCurrencyAnimating() {
  for (CurrencyCounter* counter : counters)
    if (counter->currentlyAnimatingAmount > 0 || counter->inFlight > 0) return true;
  return false;
}

// Pays units into the store now and leaves showing them for later through ShowCredited or
// ReleaseHeldBack. False means nothing was credited, either because howMany is not positive or
// because an unsaved counter is in charge.
bool CurrencyCounter::Credit(Currency currency, int howMany) {
  if (howMany <= 0) return false;
  CurrencyCounter* counter = FindCounter(currency);
  if (counter && !counter->saved) return false;
  const int before = ReadStored(currency);
  const int after = ClampToInt(static_cast<long long>(before) + howMany, 0, INT_MAX);
  WriteStored(currency, after);
  // Flushed before any animation, so quitting halfway through cannot lose the units.
  engine::PlayerPrefs::Save();
  // Holds back only what fitted: with INT_MAX - 3 stored, a credit of 10 adds 3. From 100, a
  // credit of 5 stores 105 and holds 5, so the display stays at 100.
  HeldBack(currency) += after - before;
  RefreshCounters(currency);
  return true;
}

int CurrencyCounter::GetHeldBack(Currency currency) { return HeldBack(currency); }

void CurrencyCounter::ReleaseHeldBack(Currency currency, int howMany) {
  int& held = HeldBack(currency);
  // Never releases more than is held and ignores negative amounts, so the held count stays at 0 or
  // above, which the clamp itself needs.
  held -= std::clamp(howMany, 0, held);
  RefreshCounters(currency);
}

void CurrencyCounter::ShowCredited(int howMany) {
  if (howMany <= 0) return;
  // Released before the events are raised, so listeners already find the new amount. The store is
  // not written, as Credit has done that.
  ReleaseHeldBack(currency, howMany);
  Raise(howMany, true);
}

void CurrencyCounter::RefreshCounters(Currency currency) {
  for (CurrencyCounter* counter : counters)
    if (counter->currency == currency && counter->saved) {
      counter->TakeStored();
      counter->RefreshUI();
    }
}

void CurrencyCounter::TakeStored() {
  // What a saved counter shows is the stored amount minus the held-back units, kept within 0 and
  // its own maximum.
  numCurrencies = ClampToInt(static_cast<long long>(ReadStored(currency)) - HeldBack(currency), 0, maxValue);
}

// --- this counter ---

void CurrencyCounter::AddCurrency(int howMany) {
  // Work from the stored amount, not from what this counter read when it was
  // enabled: another counter or a store write may have changed it since.
  if (saved) {
    WriteStored(currency, ClampToInt(static_cast<long long>(ReadStored(currency)) + howMany, 0, maxValue));
    RefreshCounters(currency);
  } else {
    numCurrencies = ClampToInt(static_cast<long long>(numCurrencies) + howMany, 0, maxValue);
    RefreshUI();
  }
  Raise(howMany, howMany != 0);
}

// Listeners get the requested amount, not the part that fitted: adding 5 to 9 with a maximum of 10
// reports 5. An add of 0 still raises the add events but does not bounce.
void CurrencyCounter::Raise(int howMany, bool changed) {
  if (changed && bounceOnCurrencyChange) {
    BounceUI();
    OnBounceCurrency.Raise(currency);
  }
  OnAddCurrency.Raise(howMany);
  OnGlobalAddCurrency.Raise(currency, howMany);
}

void CurrencyCounter::SetValue(int newValue) {
  // Needs maxValue to be 0 or more, which Awake ensures by turning other values into INT_MAX.
  const int clamped = std::clamp(newValue, 0, maxValue);
  if (saved) {
    WriteStored(currency, clamped);
    RefreshCounters(currency);
    // A disabled counter is not in the list that RefreshCounters walks, so it has to update
    // itself.
    if (!isActiveAndEnabled()) {
      numCurrencies = clamped;
      RefreshUI();
    }
  } else {
    numCurrencies = clamped;
    RefreshUI();
  }
}

int CurrencyCounter::GetValue(bool includeAnimatingCurrencies) const {
  return includeAnimatingCurrencies ? numCurrencies + GetTotalAnimatingCurrencies() : numCurrencies;
}

bool CurrencyCounter::isMaxed(bool includeAnimatingCurrencies) const {
  // INT_MAX stands for no limit, and so does 0 or less before Awake has replaced it.
  if (maxValue <= 0 || maxValue == INT_MAX) return false;
  return GetValue(includeAnimatingCurrencies) >= maxValue;
}

int CurrencyCounter::GetTotalAnimatingCurrencies() const {
  int total = currentlyAnimatingAmount + inFlight;
  for (const AnimateEntry& entry : animateQueue) total += entry.howMany;
  return total;
}

// --- display ---

std::string CurrencyCounter::ConvertValueToString(int v) const {
  if (!formatValueWithKandM || v < 1000) return std::to_string(v);
  const float f = static_cast<float>(v);
  if (v < 1000000) {
    // Cuts down to one decimal instead of rounding: 1999 becomes 1.9k and 999,999 becomes 999.9k,
    // not 1000k. Whole values lose the decimal, so 2000 is 2k.
    const float x = std::floor(f / 100.0f) / 10.0f;
    if (x == std::floor(x)) return std::to_string(static_cast<long long>(x)) + "k";
    return Fixed(x, 1) + "k";
  }
  const float x = std::floor(f / 10000.0f) / 100.0f;
  if (x == std::floor(x)) return std::to_string(static_cast<long long>(x)) + "M";
  // The same amount cut to one decimal, to see whether the second one is needed. 1,250,000 gives x
  // = 1.25 and y = 1.2, so 1.25M; 1,200,000 gives 1.2 for both, so 1.2M and not 1.20M.
  const float y = std::floor(f / 100000.0f) / 10.0f;
  return (x > y ? Fixed(x, 2) : Fixed(y, 1)) + "M";
}

void CurrencyCounter::RefreshUI() {
  if (value) {
    value->set_text(ConvertValueToString(numCurrencies));
    // A lowValue of 0 or less switches the warning colour off.
    value->set_color(lowValue > 0 && numCurrencies <= lowValue ? colorWhenLowValue : defaultColor);
  }
  if (toEnableIfNonZero) toEnableIfNonZero->SetActive(numCurrencies > 0);
  if (prefab) {
    engine::Transform* self = transform();
    // One icon per unit, on top of the children present at Awake: 2 original children and 3 units
    // make 5.
    const int wanted = defaultChildCount + numCurrencies;
    const engine::Transform* tpl = prefab->transform();
    while (self->childCount() < wanted) {
      engine::GameObject* copy = engine::Instantiate(prefab.get(), self, false);
      // Without a new child the count would not grow and the loop would not end.
      if (!copy) break;
      copy->transform()->set_localPosition(tpl->localPosition());
      copy->transform()->set_localRotation(tpl->localRotation());
      copy->transform()->set_localScale(tpl->localScale());
    }
    // Goes from the end, so the indexes still to visit stay valid and the original children at the
    // front are kept.
    for (int i = self->childCount() - 1; i >= wanted && i >= 0; --i)
      engine::Object::DestroyImmediate(self->GetChild(i)->gameObject());
  }
}

void CurrencyCounter::BounceUI() {
  engine::Transform* target = value ? value->transform() : transform();
  // A bounce already running is left to finish, so units landing in quick succession do not keep
  // throwing the scale back to its start.
  if (!engine::Tweens::IsTweening(target)) {
    target->set_localScale(engine::Vector3{bounceStartScale, bounceStartScale, bounceStartScale});
    engine::Tweens::DOScale(target, 1.0f, bounceDuration).SetEase(bounceEase).SetUpdate(true);
  }
  if (toEnableOnBounce && !toEnableOnBounce->activeSelf()) toEnableOnBounce->SetActive(true);
}

// --- lifecycle ---

void CurrencyCounter::ClearSaveEntryIfNeeded(bool /*save*/) {
  // The key belongs to the currency, not to this counter: an unsaved counter
  // keeps its amount in memory and leaves the stored amount alone.
}

void CurrencyCounter::Awake() {
  // Must be counted before RefreshUI adds its first icon, or icons would be taken for original
  // children and never removed.
  defaultChildCount = transform()->childCount();
  ClearSaveEntryIfNeeded(false);
  if (maxValue <= 0) maxValue = INT_MAX;
  // Remembered now because RefreshUI overwrites the label's colour.
  if (value) defaultColor = value->color();
  if (toEnableOnBounce) toEnableOnBounce->SetActive(false);
  if (!particlesAttractor) particlesAttractor = GetComponent<Nivo::Effects::ParticlesAttractor>();
  if (particlesAttractor) {
    particlesAttractor->OnParticleKilled.Add(this, &CurrencyCounter::OnParticleLanded);
    // Off until a burst starts; LateUpdate reads a disabled attractor as no flight in progress.
    particlesAttractor->set_enabled(false);
  }
}

void CurrencyCounter::OnEnable() {
  // The store may have changed while this counter was off. An unsaved counter carries on with the
  // amount it had.
  if (saved) TakeStored();
  counters.push_back(this);
  RefreshUI();
}

void CurrencyCounter::OnDisable() {
  if (value) engine::Tweens::Complete(value->transform());
  // Leaves the list before settling, so the static functions called below no longer pick this
  // counter.
  counters.erase(std::remove(counters.begin(), counters.end(), this), counters.end());
  // Nothing paid is lost: pickups in flight or queued go in at once, and
  // credited units still flying are shown (they are in the store already).
  const int pending = currentlyAnimatingAmount;
  int queued = 0;
  for (const AnimateEntry& entry : animateQueue) queued += entry.howMany;
  animateQueue.clear();
  currentlyAnimatingAmount = 0;
  StopAllCoroutines();
  if (pending + queued != 0) AddSettled(pending + queued);
  SettleFlight();
  if (particlesAttractor) {
    if (engine::ParticleSystem* emitter = particlesAttractor->emitter.get()) {
      emitter->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
      particlesAttractor->emitter = nullptr;
    }
    particlesAttractor->set_enabled(false);
  }
}

// Adds without bounce or events of its own, for units whose animation was cut short. The saved
// branch calls the static overload and does not flush.
void CurrencyCounter::AddSettled(int howMany) {
  if (saved) {
    AddCurrency(currency, howMany, false, false, false);
  } else {
    // An unsaved counter's amount lives in memory only, even once it is off.
    numCurrencies = ClampToInt(static_cast<long long>(numCurrencies) + howMany, 0, maxValue);
  }
}

void CurrencyCounter::SettleFlight() {
  if (inFlight <= 0) return;
  const int rest = inFlight;
  // Cleared before the rest is paid in, so a particle landing late finds nothing in flight and no
  // unit counts twice. With 10 sent and 7 landed, rest is 3.
  inFlight = 0;
  // Credited units are in the store already and only need releasing; the others still have to be
  // added.
  if (flightCredited)
    ReleaseHeldBack(currency, rest);
  else
    AddSettled(rest);
}

// --- particles ---

void CurrencyCounter::AddCurrencyWithParticles(engine::ParticleSystem* particles, int howMany, bool credited) {
  if (howMany <= 0 || !particles) return;
  if (!particlesAttractor) {
    engine::Debug::LogWarning("No particles attractor setup for: " + gameObject()->name() +
                              " cannot add currency with particles");
    if (credited)
      ShowCredited(howMany);
    else
      AddCurrency(howMany);
    return;
  }
  // inFlight and flightCredited describe a single burst, so the old one must be closed before they
  // are overwritten.
  SettleFlight();  // a burst still flying lands first
  // Start from a still emitter: a burst at time 0 fires only from the start.
  particles->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
  // Room for the whole burst, no looping and zero emission rates together give one particle per
  // unit.
  particles->main.maxParticles = howMany;
  particles->main.loop = false;
  if (particles->main.simulationSpace != engine::ParticleSystemSimulationSpace::World &&
      particles->main.simulationSpace != engine::ParticleSystemSimulationSpace::Local) {
    engine::Debug::LogError("Only World and Local simulation spaces are supported for: " + particles->gameObject()->name());
    particles->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
  }
  particles->emission.enabled = true;
  particles->emission.rateOverTime = 0.0f;
  particles->emission.rateOverDistance = 0.0f;
  particles->emission.SetBursts({engine::ParticleSystem::Burst(0.0f, static_cast<float>(howMany))});
  inFlight = howMany;
  flightCredited = credited;
  particlesAttractor->emitter = particles;
  // The target is set before the attractor is switched on, so it does not pull towards an old
  // position.
  PinParticlesAttractor();
  particlesAttractor->set_enabled(true);
  particles->Play();
}

// Each landing counts for one unit. Particles that arrive after the flight was settled are
// ignored.
void CurrencyCounter::OnParticleLanded(Nivo::Effects::ParticlesAttractor::Particle /*particle*/) {
  if (inFlight <= 0) return;
  --inFlight;
  if (flightCredited)
    ShowCredited(1);
  else
    AddCurrency(1);
}

// Finds the counter's place on screen in pixels, then turns it into a world point for the camera
// that draws the particles.
void CurrencyCounter::PinParticlesAttractor() {
  if (!particlesAttractor) return;
  engine::Vector3 centre = transform()->position();
  if (auto* rect = dynamic_cast<engine::RectTransform*>(transform())) {
    const auto corners = rect->GetWorldCorners();
    // The midpoint of two opposite corners is the visible centre; the transform's position is the
    // pivot, which may lie elsewhere.
    centre = (corners[0] + corners[2]) * 0.5f;
  }
  engine::Vector3 screen = centre;
  engine::Canvas* canvas = GetComponentInParent<engine::Canvas>();
  // On an overlay canvas world positions are already screen pixels, so only the other modes go
  // through the canvas camera.
  if (canvas && canvas->renderMode() != engine::RenderMode::ScreenSpaceOverlay && canvas->worldCamera())
    screen = canvas->worldCamera()->WorldToScreenPoint(centre);
  // Drops the depth left by the projection, so attractorOffset.z alone sets the distance from the
  // camera. The x and y offsets are fractions of the screen: 0.1 on a width of 1080 moves the
  // target 108 pixels.
  screen.z = 0.0f;
  screen += engine::Vector3{attractorOffset.x * static_cast<float>(engine::Screen::width()),
                            attractorOffset.y * static_cast<float>(engine::Screen::height()), attractorOffset.z};
  engine::Camera* cam = particlesCam ? particlesCam.get() : engine::Camera::main();
  // Without a camera the previous target stays.
  if (!cam) return;
  particlesAttractor->attractorPosition = cam->ScreenToWorldPoint(screen);
}

void CurrencyCounter::LateUpdate() {
  if (!particlesAttractor || !particlesAttractor->enabled()) {
    // The attractor switched itself off (or the emitter is gone) before
    // every unit landed: the rest lands now, so nothing is lost or stalls.
    SettleFlight();
    return;
  }
  engine::ParticleSystem* emitter = particlesAttractor->emitter.get();
  // Once the emitter is gone or has no live particles nothing more can land, so the remaining
  // units are paid in.
  if (!emitter || !emitter->IsAlive()) {
    SettleFlight();
    return;
  }
  // Repeated every frame, so the particles follow a counter that moves.
  PinParticlesAttractor();
}

void CurrencyCounter::OnApplicationQuit() { ClearSaveEntryIfNeeded(true); }
