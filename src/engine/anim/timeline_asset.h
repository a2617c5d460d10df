// TimelineAsset: a sequence of tracks over time, played by a
// PlayableDirector: animation tracks (clips placed at times, played on the
// bound object), activation tracks (the bound object is active during its
// clips only) and signal tracks (markers calling a method by name on the
// bound object's behaviours). A data asset; docs/animation.md gives its
// JSON record. Objects are bound by track name on the director.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/data/data_asset.h"
#include "engine/data/fields.h"

namespace engine {

enum class TimelineTrackType { Animation, Activation, Signal };
ENGINE_ENUM(TimelineTrackType, Animation, Activation, Signal)

struct TimelineClip {
  ENGINE_FIELDS(TimelineClip, FIELD(start), FIELD(duration), FIELD(clip), FIELD(clipIn), FIELD(timeScale))

 public:
  double start = 0.0;
  double duration = 1.0;
  Ref<AnimationClip> clip;  // animation tracks
  double clipIn = 0.0;      // seconds of the clip skipped at its start
  double timeScale = 1.0;
};

struct TimelineMarker {
  ENGINE_FIELDS(TimelineMarker, FIELD(time), FIELD(method))

 public:
  double time = 0.0;
  std::string method;
};

struct TimelineTrack {
  ENGINE_FIELDS(TimelineTrack, FIELD(name), FIELD(type), FIELD(clips), FIELD(markers))

 public:
  std::string name;
  TimelineTrackType type = TimelineTrackType::Animation;
  std::vector<TimelineClip> clips;
  std::vector<TimelineMarker> markers;
};

class TimelineAsset : public DataAsset {
  ENGINE_DATA_ASSET(TimelineAsset)
  ENGINE_FIELDS(TimelineAsset, FIELD(duration), FIELD(tracks))

 public:
  double duration = 0.0;  // 0 or less: the end of the last clip or marker
  std::vector<TimelineTrack> tracks;

  double Duration() const;
};

}  // namespace engine
