// CurrencyCounter: the on-screen counter of one currency and, through its
// static operations, the store of the currencies ("Coin" and
// "RewardedVideo" in the preferences). Counters always work from the stored
// amount, so two counters of one currency never write a stale base; an
// unsaved counter keeps its amount in memory and never touches the store.
// Amounts already credited to the store by the payout queue are held back
// from the display and shown as the reward's particles land.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/ease.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math/color.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "game/currency.h"
#include "support/effects/particles_attractor.h"

class CurrencyCounter : public engine::Behaviour {
  ENGINE_COMPONENT(CurrencyCounter)
  ENGINE_FIELDS(CurrencyCounter, FIELD(value), FIELD(prefab), FIELD(currency), FIELD(maxValue),
                FIELD(formatValueWithKandM), FIELD(toEnableIfNonZero), FIELD(saved), FIELD(animateQueueWait),
                FIELD(animInitialOffset), FIELD(animDuration), FIELD(animEase), FIELD(projectionDistToCamera),
                FIELD(animRotationDelay), FIELD(animTargetRotation), FIELD(animRotationEase),
                FIELD(bounceStartScale), FIELD(bounceDuration), FIELD(bounceEase), FIELD(bounceOnCurrencyChange),
                FIELD(toEnableOnBounce), FIELD(lowValue), FIELD(colorWhenLowValue), FIELD(particlesCam),
                FIELD(particlesAttractor), FIELD(attractorOffset))

 public:
  // A 3D pickup waiting for its flight into the counter.
  struct AnimateEntry {
    engine::Ref<engine::GameObject> go;
    int howMany = 0;
  };

  // --- serialized ---
  engine::Ref<engine::Text> value;
  engine::Ref<engine::GameObject> prefab;
  Currency currency = Currency::Coin;
  int maxValue = 0;
  bool formatValueWithKandM = true;
  engine::Ref<engine::GameObject> toEnableIfNonZero;
  bool saved = true;
  float animateQueueWait = 0.021f;
  engine::Vector3 animInitialOffset{0.0f, 0.0f, 0.0f};
  float animDuration = 0.5f;
  engine::Ease animEase = engine::Ease::InCubic;
  float projectionDistToCamera = 0.1f;
  float animRotationDelay = 0.2f;
  engine::Vector3 animTargetRotation{1440.0f, 1440.0f, 1440.0f};
  engine::Ease animRotationEase = engine::Ease::Linear;
  float bounceStartScale = 0.8f;
  float bounceDuration = 0.3f;
  engine::Ease bounceEase = engine::Ease::OutBounce;
  bool bounceOnCurrencyChange = false;
  engine::Ref<engine::GameObject> toEnableOnBounce;
  int lowValue = 0;
  engine::Color colorWhenLowValue{1.0f, 0.0f, 0.0f, 1.0f};
  engine::Ref<engine::Camera> particlesCam;
  engine::Ref<Nivo::Effects::ParticlesAttractor> particlesAttractor;
  engine::Vector3 attractorOffset{0.0f, 0.0f, 1.0f};

  // --- events ---
  engine::Event<int> OnAddCurrency;
  engine::Event<engine::Vector3, int> OnPickedUp;
  static inline engine::Event<Currency, int> OnGlobalAddCurrency;
  static inline engine::Event<Currency> OnBounceCurrency;

  CurrencyCounter() = default;
  CurrencyCounter(const CurrencyCounter& other) = default;

  // --- the currency store ---
  static CurrencyCounter* FindCounter(Currency currency);
  // The stored amount (0 when absent, damaged or negative, which is logged),
  // or the in-memory amount of an unsaved counter of that currency.
  static int GetCurrency(Currency currency);
  static void SetCurrency(Currency currency, int value, bool updateUI, bool writeSave);
  static void AddCurrency(Currency currency, int toAdd, bool updateUI, bool save, bool bounce);
  static bool isAnyCurrencyAnimating();

  // The payout queue's side of a reward: `howMany` is added to the store and
  // flushed at once, but held back from every counter's display until
  // ShowCredited lets it through. False (nothing done) when the currency is
  // shown by an unsaved counter, whose amount never reaches the store.
  static bool Credit(Currency currency, int howMany);
  // Lets credited units through to the display (of every counter of the
  // currency), with this counter's add notices and bounce.
  void ShowCredited(int howMany);
  // Units credited to the store and not shown yet.
  static int GetHeldBack(Currency currency);
  // Shows credited units without a counter to land in (none is alive, or
  // the payout was stopped): every counter of the currency catches up.
  static void ReleaseHeldBack(Currency currency, int howMany);

  // --- this counter ---
  void AddCurrency(int howMany);
  void SetValue(int newValue);
  int GetValue(bool includeAnimatingCurrencies) const;
  bool isMaxed(bool includeAnimatingCurrencies) const;
  int GetTotalAnimatingCurrencies() const;

  // A burst of `howMany` particles flies into the counter, one unit per
  // particle that lands. With `credited` the units are in the store already
  // (the payout queue put them there) and only the display climbs.
  void AddCurrencyWithParticles(engine::ParticleSystem* particles, int howMany, bool credited = false);
  // Puts the attractor's target on the counter's place on screen.
  void PinParticlesAttractor();

  void BounceUI();
  void RefreshUI();
  std::string ConvertValueToString(int v) const;
  void ClearSaveEntryIfNeeded(bool save);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnApplicationQuit() override;

 private:
  static const char* Key(Currency currency);
  static int ReadStored(Currency currency);
  static void WriteStored(Currency currency, int amount);
  // Every enabled counter of the currency takes the stored amount again.
  static void RefreshCounters(Currency currency);
  void TakeStored();
  void Raise(int howMany, bool bounce);

  int numCurrencies = 0;
  int defaultChildCount = 0;
  engine::Color defaultColor{0.0f, 0.0f, 0.0f, 0.0f};
  int currentlyAnimatingAmount = 0;
  std::vector<AnimateEntry> animateQueue;
  void OnParticleLanded(Nivo::Effects::ParticlesAttractor::Particle particle);
  // Lands every unit of the burst still flying at once.
  void SettleFlight();
  // Adds units that can no longer fly in: to the store, or to an unsaved
  // counter's own amount.
  void AddSettled(int howMany);

  // Units the current burst still carries, and whether they are credited.
  int inFlight = 0;
  bool flightCredited = false;

  static std::vector<CurrencyCounter*> counters;
};
