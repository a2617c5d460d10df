/*
 * Pays rewards and shows them one at a time. Give credits the amount at once where it can and
 * queues a copy; Update starts the next entry only when no reward is running and no counter is
 * animating. GiveRewardCR then shows the text and particles and hands the amount to the counter,
 * or to PayAtOnce when it cannot fly. The `credited` flag travels with each entry, so a stored
 * amount is only shown later and not added again. SimpleGive bypasses the queue.
 */
#include "economy/rewarder.h"

#include "economy/currency_counter.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/floating_text.h"
#include "game/text_format.h"
#include "support/text/text_manager.h"

engine::Ref<Rewarder> Rewarder::inst;

namespace {

void LogNoCounter(Currency currency) {
  engine::Debug::LogError(std::string("Couldn't find currency counter for: ") + CurrencyName(currency) +
                          ", paid straight into the stored amount");
}

}  // namespace

void Rewarder::Awake() {
  if (inst && inst.get() != this) {
    engine::Debug::LogError("Multiple Rewarder in the scene!");
    // Destroyed before `inst` moves on, so the old rewarder's OnDestroy does not clear the new
    // pointer.
    engine::Object::DestroyImmediate(inst.get());
  }
  inst = this;
}

void Rewarder::OnDestroy() {
  // Credited rewards that were never shown are in the store: let the
  // counters show them.
  for (const Queued& entry : processingQueue)
    if (entry.credited) CurrencyCounter::ReleaseHeldBack(entry.reward.currency, entry.reward.quantity);
  processingQueue.clear();
  if (inst.get() == this) inst = nullptr;
}

void Rewarder::OnDisable() {
  StopAllCoroutines();
  // A coroutine stopped during its particle delay has already left the queue, so OnDestroy would
  // not find its amount. If 25 credited coins were waiting, those 25 are released here.
  if (runningHeld > 0) CurrencyCounter::ReleaseHeldBack(runningCurrency, runningHeld);
  runningHeld = 0;
  // The stopped coroutine cannot reset this itself, and Update would start no further reward while
  // it stayed true.
  givingAReward = false;
}

void Rewarder::Give(const Reward* reward, const std::string& overrideQuantityFormatting) {
  if (!reward || reward->isEmpty()) return;
  // Works on a copy, so the caller's reward may go away after the call and the override below does
  // not alter it.
  Queued entry{reward->Clone(), false};
  if (!overrideQuantityFormatting.empty()) entry.reward.quantityFormatting = overrideQuantityFormatting;
  // Credited now, not when shown, so the amount does not depend on the animation being played to
  // its end. If this returns false, the payment is made when the entry is shown.
  entry.credited = CurrencyCounter::Credit(entry.reward.currency, entry.reward.quantity);
  engine::Debug::Log("Reward: " + entry.reward.ToString() + (entry.credited ? " credited, stored " : " queued, ") +
                     CurrencyName(entry.reward.currency) + " " +
                     std::to_string(CurrencyCounter::GetCurrency(entry.reward.currency)));
  processingQueue.push_back(std::move(entry));
}

void Rewarder::Give(const std::vector<Reward>* rewards) {
  if (!rewards) return;
  for (const Reward& reward : *rewards) Give(&reward);
}

void Rewarder::Test(int howMany) {
  Reward reward(Currency::Coin, howMany);
  Give(&reward);
}

bool Rewarder::isBusy() const {
  // Covers the whole path: waiting entries, the running coroutine and the counter animation that
  // outlasts it.
  return !processingQueue.empty() || givingAReward || CurrencyCounter::isAnyCurrencyAnimating();
}

const RewarderBase::Visual* Rewarder::FindVisual(Currency currency) const {
  for (const Visual& visual : visuals)
    if (visual.currency == currency) return &visual;
  return nullptr;
}

void Rewarder::Update() {
  // Together with the flag set in GiveRewardCR, this keeps entries in the order given, without
  // overlap.
  if (givingAReward || CurrencyCounter::isAnyCurrencyAnimating() || processingQueue.empty()) return;
  Queued entry = std::move(processingQueue.front());
  processingQueue.pop_front();
  StartCoroutine(GiveRewardCR(std::move(entry)));
}

// Settles an entry without particles. Credited amounts are only revealed and uncredited ones are
// added; swapping the two would pay 25 coins twice or not at all.
void Rewarder::PayAtOnce(const Queued& entry, CurrencyCounter* counter) {
  const Reward& reward = entry.reward;
  if (counter && counter->isActiveAndEnabled()) {
    if (entry.credited)
      counter->ShowCredited(reward.quantity);
    else
      counter->AddCurrency(reward.quantity);
    return;
  }
  LogNoCounter(reward.currency);
  if (entry.credited)
    CurrencyCounter::ReleaseHeldBack(reward.currency, reward.quantity);
  else
    CurrencyCounter::AddCurrency(reward.currency, reward.quantity, false, true, false);
}

// The entry is taken by value because the coroutine goes on after Update's local copy has gone.
engine::Routine Rewarder::GiveRewardCR(Queued entry) {
  if (entry.reward.isEmpty()) co_return;
  givingAReward = true;
  runningCurrency = entry.reward.currency;
  // Tells OnDisable how much to release if this coroutine is stopped; an uncredited entry has
  // nothing held back.
  runningHeld = entry.credited ? entry.reward.quantity : 0;
  const Visual* visual = FindVisual(entry.reward.currency);
  engine::ParticleSystem* particles = visual ? visual->particles.get() : nullptr;
  if (engine::FloatingTextManager* texts = engine::FloatingTextManager::inst();
      texts && visual && visual->floatingTextIndex != -1 && particles && !entry.reward.quantityFormatting.empty()) {
    const std::string amount = entry.reward.GetFormattedQuantity();
    if (!amount.empty()) texts->Show(visual->floatingTextIndex, particles->transform()->position(), amount);
  }
  // Without active particles there is no delay and the amount is settled at once.
  const bool fly = particles && particles->gameObject()->activeInHierarchy();
  if (fly) co_await engine::WaitForSecondsRealtime(particlesDelay);
  // Looked up after the wait: the counter may have gone meanwhile.
  CurrencyCounter* counter = CurrencyCounter::FindCounter(entry.reward.currency);
  // The particles too.
  particles = visual ? visual->particles.get() : nullptr;
  if (fly && particles && particles->gameObject()->activeInHierarchy() && counter && counter->isActiveAndEnabled())
    counter->AddCurrencyWithParticles(particles, entry.reward.quantity, entry.credited);
  else
    PayAtOnce(entry, counter);
  // The counter or the store has taken over the amount by now; leaving it set would make OnDisable
  // release it a second time.
  runningHeld = 0;
  givingAReward = false;
}

// Pays without queue, particles or held-back amount: the text appears at the given position and
// the currency is added in the same call.
void Rewarder::SimpleGive(const Reward* reward, const engine::Vector3& position,
                          const std::string& overrideQuantityFormatting) {
  if (!reward || reward->isEmpty()) return;
  if (engine::FloatingTextManager* texts = engine::FloatingTextManager::inst(); texts && Nivo::Txt::TextManager::inst) {
    const std::string& key =
        overrideQuantityFormatting.empty() ? Reward::defaultQuantityFormatting : overrideQuantityFormatting;
    texts->Show(simpleRewardFloatingTextIndex, position,
                FormatGlobalText(key, reward->quantity));
  }
  if (!CurrencyCounter::FindCounter(reward->currency)) LogNoCounter(reward->currency);
  // Flushed at once, with or without a counter.
  CurrencyCounter::AddCurrency(reward->currency, reward->quantity, true, true, false);
}
