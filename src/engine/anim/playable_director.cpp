/*
 * Plays a timeline by turning its asset into bound tracks and showing them at a moving time. Build
 * resolves each track's target and binds its animation clips; Show poses or toggles the targets at
 * a given time and builds first when the graph is absent or stale. Update feeds Step, which sends
 * the signals of the stretch being crossed, then moves time_ and shows it. Signal handlers can
 * stop or destroy the director, so the code that calls them checks a reference to itself before
 * going on.
 */
#include "engine/anim/playable_director.h"

#include <algorithm>
#include <cmath>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

// A positive set duration wins. Otherwise the latest clip end or marker counts: a clip from 2
// lasting 3 and a marker at 6 give 6, and an empty timeline gives 0.
double TimelineAsset::Duration() const {
  if (duration > 0.0) return duration;
  double end = 0.0;
  for (const TimelineTrack& t : tracks) {
    for (const TimelineClip& c : t.clips) end = std::max(end, c.start + c.duration);
    for (const TimelineMarker& m : t.markers) end = std::max(end, m.time);
  }
  return end;
}

Playable::Playable(PlayableDirector* director) : director_(director) {}
// A handle holds no playing state of its own, so it turns invalid as soon as the director stops or
// is gone. Speed then reads 0 and setting it does nothing.
bool Playable::IsValid() const { return director_ && director_->graphValid(); }
double Playable::GetSpeed() const { return IsValid() ? director_->rootSpeed() : 0.0; }
void Playable::SetSpeed(double speed) {
  if (IsValid()) director_->set_rootSpeed(speed);
}

PlayableGraph::PlayableGraph(PlayableDirector* director) : director_(director) {}
bool PlayableGraph::IsValid() const { return director_ && director_->graphValid(); }
// The graph has a single root, so any index but 0 gives an invalid handle.
Playable PlayableGraph::GetRootPlayable(int index) const {
  return index == 0 && IsValid() ? Playable(director_.get()) : Playable();
}

// Copies the settings but not the playback: a copy starts paused, without a graph and without the
// listeners of the original.
PlayableDirector::PlayableDirector(const PlayableDirector& other)
    : Behaviour(other),
      playableAsset(other.playableAsset),
      playOnAwake(other.playOnAwake),
      extrapolationMode(other.extrapolationMode),
      timeUpdateMode(other.timeUpdateMode),
      initialTime(other.initialTime),
      bindings(other.bindings) {}

std::string PlayableDirector::Describe() const {
  std::string s = "PlayableDirector on " + (gameObject() ? gameObject()->name() : std::string("?"));
  if (playableAsset) s += " (timeline '" + playableAsset->name() + "')";
  return s;
}

double PlayableDirector::duration() const { return playableAsset ? playableAsset->Duration() : 0.0; }

void PlayableDirector::SetGenericBinding(const std::string& track, GameObject* target) {
  for (DirectorBinding& b : bindings)
    if (b.track == track) {
      b.target = target;
      // Tracks hold their resolved targets, so a live graph must be rebuilt before the new binding
      // counts.
      if (graph_) Build();
      return;
    }
  bindings.push_back(DirectorBinding{track, target});
  if (graph_) Build();
}

// Leaves graph_ false when there is no asset. It doesn't show anything itself; the targets stay at
// rest until the next Show.
void PlayableDirector::Build() {
  // Must come before the clear, which drops the bindings that can put the objects back.
  for (Track& t : tracks_) t.bindings.RestoreRest();
  tracks_.clear();
  built_ = playableAsset;
  graph_ = false;
  if (!playableAsset) return;
  graph_ = true;
  const std::string where = Describe();
  for (const TimelineTrack& tt : playableAsset->tracks) {
    Track t;
    // Points into the asset's own track list, so a change to that list calls for RebuildGraph
    // before the tracks are used again.
    t.track = &tt;
    for (const DirectorBinding& b : bindings)
      if (b.track == tt.name) t.target = b.target;
    if (!t.target && tt.type != TimelineTrackType::Signal) {
      Debug::LogError(where + ": track '" + tt.name + "' is bound to no object; it is left out");
      continue;
    }
    if (!t.target) t.target = gameObject();  // signals without a binding go to the director's object
    if (tt.type == TimelineTrackType::Animation)
      for (const TimelineClip& c : tt.clips)
        if (c.clip) t.bindings.Bind(t.target.get(), c.clip.get(), where + ", track '" + tt.name + "'");
    tracks_.push_back(std::move(t));
  }
}

void PlayableDirector::RebuildGraph() { Build(); }

void PlayableDirector::Show(double time) {
  // Lets set_time and Evaluate work on a director that was never played, and picks up an asset
  // that was swapped since the last build.
  if (!graph_ || built_.get() != playableAsset.get() || !built_) Build();
  if (!graph_) return;
  for (Track& t : tracks_) {
    GameObject* go = t.target.get();
    if (!go) continue;
    const TimelineTrack& tt = *t.track;
    if (tt.type == TimelineTrackType::Activation) {
      bool on = false;
      for (const TimelineClip& c : tt.clips)
        if (time >= c.start && time < c.start + c.duration) on = true;
      // SetActive is called on a change alone, not on every frame.
      if (go->activeSelf() != on) go->SetActive(on);
    } else if (tt.type == TimelineTrackType::Animation) {
      // The last clip that has started shows; before the first, the first's start.
      const TimelineClip* shown = nullptr;
      // With clips starting at 1 and 4, time 0 and time 2 pick the first and time 5 the second. A
      // clip stays picked after its end, which holds its last pose across a gap.
      for (const TimelineClip& c : tt.clips)
        if (c.clip && (c.start <= time || !shown)) {
          if (!shown || c.start <= time) shown = &c;
        }
      if (!shown) continue;
      // Time inside the animation clip. With start 2, duration 3, timeScale 2 and clipIn 0.5, time
      // 3 gives 1 * 2 + 0.5 = 2.5, and any time from 5 on gives 6.5.
      const double local = std::clamp(time - shown->start, 0.0, shown->duration) * shown->timeScale + shown->clipIn;
      // Starts from the rest values so that what this clip doesn't animate isn't left over from
      // the clip before.
      t.bindings.RestPose(t.pose);
      t.bindings.Sample(shown->clip.get(), shown->clip->WrapTime(static_cast<float>(local)), t.pose);
      t.bindings.Apply(t.pose);
    }
  }
}

// Calls the markers in [from, to). A marker on the border of two steps belongs to the later one,
// and an empty or backward range sends nothing.
void PlayableDirector::Signals(double from, double to) {
  if (!(to > from)) return;
  Ref<PlayableDirector> self(this);
  for (std::size_t i = 0; i < tracks_.size(); ++i) {
    if (!self || !graph_ || i >= tracks_.size()) return;
    const Track& t = tracks_[i];
    if (t.track->type != TimelineTrackType::Signal || !t.target) continue;
    for (const TimelineMarker& m : t.track->markers) {
      if (!(m.time >= from && m.time < to)) continue;
      GameObject* go = tracks_[i].target.get();
      if (!go) break;
      bool received = false;
      // References are collected before the calls, because a handler may add or remove components
      // or destroy a receiver.
      std::vector<Ref<Behaviour>> receivers;
      for (const auto& c : go->components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) receivers.emplace_back(b);
      // Each behaviour with a matching method gets the signal, not just the first one found.
      for (const Ref<Behaviour>& r : receivers)
        if (Behaviour* b = r.get())
          for (const InvokableMethod& im : b->Invokables())
            if (m.method == im.name) {
              im.call(b);
              received = true;
              break;
            }
      if (!received)
        Debug::LogError(Describe() + ": signal '" + m.method + "' of track '" + t.track->name + "' has no receiver");
      // The handler may have destroyed the director, stopped it or left it with fewer tracks.
      if (!self || !graph_ || i >= tracks_.size()) return;
    }
  }
}

// Scrubbing shows the new time but sends no signals. A NaN or infinite time becomes 0.
void PlayableDirector::set_time(double t) {
  time_ = std::isfinite(t) ? t : 0.0;
  Show(time_);
}

void PlayableDirector::Evaluate() { Show(time_); }

void PlayableDirector::Play() {
  if (!playableAsset) {
    Debug::LogError(Describe() + ": there is no timeline to play");
    return;
  }
  // The speed goes back to 1 with a new graph but survives Pause and Play on the same one.
  if (!graph_ || built_.get() != playableAsset.get()) {
    Build();
    speed_ = 1.0;
  }
  state_ = PlayState::Playing;
  Show(time_);
  played.Raise(this);
}

// Playing the current asset again continues from the present time; a different one starts at
// initialTime.
void PlayableDirector::Play(TimelineAsset* asset) {
  if (asset != playableAsset.get()) {
    playableAsset = asset;
    graph_ = false;
    time_ = initialTime;
  }
  Play();
}

void PlayableDirector::Pause() {
  // Gives a director that hasn't played a valid graph, which Resume needs later.
  if (!graph_) Build();
  state_ = PlayState::Paused;
  paused.Raise(this);
}

void PlayableDirector::Resume() {
  if (!graph_) return;
  if (state_ == PlayState::Paused) {
    state_ = PlayState::Playing;
    played.Raise(this);
  }
}

void PlayableDirector::Stop() {
  for (Track& t : tracks_) t.bindings.RestoreRest();
  tracks_.clear();
  graph_ = false;
  state_ = PlayState::Paused;
  time_ = initialTime;
  speed_ = 1.0;
  // Raised last, so listeners see the state already reset.
  stopped.Raise(this);
}

void PlayableDirector::Start() {
  // The graph test keeps a director that was played before its Start from being sent back to
  // initialTime.
  if (playOnAwake && playableAsset && !graph_) {
    time_ = initialTime;
    Play();
  }
}

void PlayableDirector::Update() {
  switch (timeUpdateMode) {
    case DirectorUpdateMode::GameTime: Step(Time::deltaTime()); break;
    case DirectorUpdateMode::UnscaledGameTime: Step(Time::unscaledDeltaTime()); break;
    case DirectorUpdateMode::Manual: break;
  }
}

// Signals go out before time_ changes, so a handler that reads time() sees the time before the
// step.
void PlayableDirector::Step(double dt) {
  if (state_ != PlayState::Playing || !graph_ || !std::isfinite(dt)) return;
  const double d = duration();
  const double from = time_;
  double to = time_ + dt * speed_;
  Ref<PlayableDirector> self(this);
  // A duration of 0 has no end to reach, so time simply runs on; this also keeps zero out of fmod.
  if (d > 0.0 && to >= d) {
    switch (extrapolationMode) {
      case DirectorWrapMode::Hold:
        Signals(from, d + 1e-9);
        if (!self) return;
        time_ = d;
        Show(time_);
        return;
      case DirectorWrapMode::Loop: {
        // The small excess brings a marker exactly at the end into the half-open range. With a
        // duration of 2, a step from 1.8 to 2.3 sends the markers up to 2, then those from 0 to
        // 0.3, and leaves time at 0.3.
        Signals(from, d + 1e-9);
        if (!self) return;
        to = std::fmod(to, d);
        Signals(0.0, to);
        if (!self) return;
        time_ = to;
        Show(time_);
        return;
      }
      case DirectorWrapMode::None:
        Signals(from, d + 1e-9);
        if (!self) return;
        time_ = d;
        // The end is shown before Stop returns the objects to rest and the time to initialTime.
        Show(time_);
        Stop();
        return;
    }
  }
  // A negative speed can bring the time down to 0 but not below.
  if (to < 0.0) to = 0.0;
  Signals(from, to);
  if (!self) return;
  time_ = to;
  Show(time_);
}

}  // namespace engine
