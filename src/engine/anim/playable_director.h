// PlayableDirector: plays a TimelineAsset on the objects bound to its tracks:
// a time that advances with the frame (times the root playable's speed)
// while playing, Play, Pause, Resume, Stop and Evaluate, what happens at the
// end (hold the last frame, loop, or stop), and the played, paused and
// stopped notices. Setting the time evaluates it, so a paused timeline can
// be scrubbed.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/animation_bindings.h"
#include "engine/anim/timeline_asset.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/data/fields.h"

namespace engine {

class PlayableDirector;

enum class DirectorWrapMode { Hold = 0, Loop = 1, None = 2 };
ENGINE_ENUM(DirectorWrapMode, Hold, Loop, None)
enum class DirectorUpdateMode { GameTime = 1, UnscaledGameTime = 2, Manual = 3 };
ENGINE_ENUM(DirectorUpdateMode, GameTime, UnscaledGameTime, Manual)
enum class PlayState { Paused = 0, Playing = 1 };

// Binds a track (by name) to a scene object.
struct DirectorBinding {
  ENGINE_FIELDS(DirectorBinding, FIELD(track), FIELD(target))

 public:
  std::string track;
  Ref<GameObject> target;
};

// The root of a playing timeline: its speed scales the time's advance.
class Playable {
 public:
  Playable() = default;
  explicit Playable(PlayableDirector* director);
  bool IsValid() const;
  double GetSpeed() const;
  void SetSpeed(double speed);

 private:
  Ref<PlayableDirector> director_;
};

// A timeline being played; valid from Play (or an evaluation) until Stop.
class PlayableGraph {
 public:
  PlayableGraph() = default;
  explicit PlayableGraph(PlayableDirector* director);
  bool IsValid() const;
  int GetRootPlayableCount() const { return IsValid() ? 1 : 0; }
  Playable GetRootPlayable(int index) const;

 private:
  Ref<PlayableDirector> director_;
};

class PlayableDirector : public Behaviour {
  ENGINE_COMPONENT(PlayableDirector)
  ENGINE_FIELDS(PlayableDirector, FIELD(playableAsset), FIELD(playOnAwake), FIELD(extrapolationMode),
                FIELD(timeUpdateMode), FIELD(initialTime), FIELD(bindings))

 public:
  PlayableDirector() = default;
  PlayableDirector(const PlayableDirector& other);

  Ref<TimelineAsset> playableAsset;
  bool playOnAwake = true;
  DirectorWrapMode extrapolationMode = DirectorWrapMode::Hold;
  DirectorUpdateMode timeUpdateMode = DirectorUpdateMode::GameTime;
  double initialTime = 0.0;
  std::vector<DirectorBinding> bindings;

  Event<PlayableDirector*> played;
  Event<PlayableDirector*> paused;
  Event<PlayableDirector*> stopped;

  double time() const { return time_; }
  // Sets the time and evaluates the timeline there.
  void set_time(double t);
  double duration() const;
  PlayState state() const { return state_; }
  PlayableGraph playableGraph() { return PlayableGraph(this); }
  bool graphValid() const { return graph_; }
  double rootSpeed() const { return speed_; }
  void set_rootSpeed(double s) { speed_ = s; }

  void SetGenericBinding(const std::string& track, GameObject* target);

  // Starts (or continues from the current time) and raises `played`.
  void Play();
  void Play(TimelineAsset* asset);
  void Pause();
  void Resume();
  // Back to the initial time, the bound objects to their rest values, no
  // graph; raises `stopped`.
  void Stop();
  // Shows the current time on the bound objects.
  void Evaluate();
  void RebuildGraph();

  void Start() override;
  void Update() override;
  // Advances a playing timeline by dt seconds (times the root speed).
  void Step(double dt);

 private:
  struct Track {
    const TimelineTrack* track = nullptr;
    Ref<GameObject> target;
    AnimationBindings bindings;
    AnimationPose pose;
  };
  void Build();
  std::string Describe() const;
  void Show(double t);
  void Signals(double from, double to);

  double time_ = 0.0;
  double speed_ = 1.0;
  PlayState state_ = PlayState::Paused;
  bool graph_ = false;
  Ref<TimelineAsset> built_;
  std::vector<Track> tracks_;
};

}  // namespace engine
