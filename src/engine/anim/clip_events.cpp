/*
 * Finds which of a clip's events a stretch of playback passes and calls the method each one names
 * on the receiver's behaviours. FireClipEvents sorts the events by time, places them on the
 * unwrapped timeline and hands those inside the span to Send, which logs an error when no
 * behaviour has the method.
 */
#include "engine/anim/clip_events.h"

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {
namespace {

void Send(const ClipEvent& e, GameObject* receiver, const AnimationClip* clip, const char* playerKind) {
  if (e.functionName.empty()) return;
  bool received = false;
  // A snapshot: a receiver may add or remove components.
  std::vector<Ref<Behaviour>> targets;
  for (const auto& c : receiver->components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) targets.emplace_back(b);
  for (const Ref<Behaviour>& ref : targets) {
    Behaviour* b = ref.get();
    if (!b) continue;
    // Each behaviour gets at most one call, to its first method of that name, but several
    // behaviours can receive the same event.
    for (const InvokableMethod& m : b->Invokables())
      if (e.functionName == m.name) {
        m.call(b);
        received = true;
        break;
      }
  }
  if (!received)
    Debug::LogError(std::string(playerKind) + " on " + receiver->name() + ": animation event '" + e.functionName + "' of clip '" + clip->name() +
                    "' has no receiver");
}

}  // namespace

void FireClipEvents(const AnimationClip* clip, float from, float to, GameObject* receiver, const char* playerKind) {
  // The negated comparison also rejects NaN, and a span that stands still or runs backwards fires
  // nothing.
  if (!clip || !receiver || clip->events.empty() || !(to > from) || !std::isfinite(from) || !std::isfinite(to)) return;
  std::vector<const ClipEvent*> sorted;
  for (const ClipEvent& e : clip->events) sorted.push_back(&e);
  std::stable_sort(sorted.begin(), sorted.end(), [](const ClipEvent* a, const ClipEvent* b) { return a->time < b->time; });
  const float len = clip->Length();
  Ref<GameObject> alive(receiver);
  if (!clip->isLooping() || len <= 0.0f) {
    for (const ClipEvent* e : sorted)
      if (e->time >= from && e->time < to && alive) Send(*e, receiver, clip, playerKind);
    return;
  }
  // Loop k covers [k * len, (k + 1) * len); an event at the clip's end is
  // the next loop's start.
  const double first = std::floor(static_cast<double>(from) / len);
  const double last = std::floor(static_cast<double>(to) / len);
  // Keeps the latest 64 loops and drops earlier ones: a one-second clip played from 0 to 100
  // starts at loop 37.
  const double start = std::max(first, last - 63.0);
  for (double k = start; k <= last; ++k) {
    for (const ClipEvent* e : sorted) {
      // With a length of 2, an event at 2 wraps to 0, so a play from 3.5 to 4.5 fires it once, at
      // 4.
      const double t = k * len + std::fmod(static_cast<double>(e->time), static_cast<double>(len));
      if (t >= from && t < to && alive) Send(*e, receiver, clip, playerKind);
    }
  }
}

}  // namespace engine
