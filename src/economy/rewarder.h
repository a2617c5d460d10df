// Rewarder: the payout queue. A reward handed to it is credited to the
// currency store and flushed at once, so a crash or a kill never loses or
// doubles it; the queue then shows the rewards one at a time, each with its
// floating amount and a burst of particles that fly into the counter.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/core/math/vector.h"
#include "engine/core/routine.h"
#include "engine/data/fields.h"
#include "economy/reward.h"
#include "game/rewarder_base.h"

class CurrencyCounter;

class Rewarder : public RewarderBase {
  ENGINE_COMPONENT(Rewarder)
  ENGINE_FIELDS(Rewarder, FIELD_BASE(RewarderBase), FIELD(simpleRewardFloatingTextIndex), FIELD(particlesDelay))

 public:
  static engine::Ref<Rewarder> inst;

  int simpleRewardFloatingTextIndex = 0;
  // Real-time seconds between the amount text and the particles.
  float particlesDelay = 1.0f;

  Rewarder() = default;
  Rewarder(const Rewarder& other) : RewarderBase(other), simpleRewardFloatingTextIndex(other.simpleRewardFloatingTextIndex),
                                    particlesDelay(other.particlesDelay) {}

  // Credits the reward and queues its payout (a copy, carrying the override
  // formatting when one is given). Nothing for no reward or an empty one.
  void Give(const Reward* reward, const std::string& overrideQuantityFormatting = "");
  void Give(const std::vector<Reward>* rewards);
  // Pays at once, with a floating amount at `position`.
  void SimpleGive(const Reward* reward, const engine::Vector3& position, const std::string& overrideQuantityFormatting = "");
  bool isBusy() const;
  // A debug aid: queues a coin reward.
  void Test(int howMany);

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Queued {
    Reward reward;
    bool credited = false;  // already in the store, only its display waits
  };

  engine::Routine GiveRewardCR(Queued entry);
  // Pays `entry` at once into `counter`, or straight into the store.
  void PayAtOnce(const Queued& entry, CurrencyCounter* counter);
  const Visual* FindVisual(Currency currency) const;

  std::deque<Queued> processingQueue;
  bool givingAReward = false;
  // The payout in progress: its credited units not shown yet.
  Currency runningCurrency = Currency::Coin;
  int runningHeld = 0;
};
