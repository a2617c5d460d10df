// The timeline player: end behaviours, its notices, signals, activation
// tracks, scrubbing while paused and a track bound to nothing.
#include <gtest/gtest.h>

#include "engine/anim/anim_test_support.h"
#include "engine/anim/playable_director.h"
#include "engine/core/game_object.h"
#include "engine/data/type_registry.h"
#include "testing/test_world.h"

namespace {

using engine::DirectorWrapMode;
using engine::PlayableDirector;
using engine::TimelineAsset;
using engine::TimelineTrackType;

// Each test starts from the same three-track timeline with a director on an inactive object, so
// nothing plays until a test activates that object or calls Play itself.
class PlayableDirectorTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    engine::TypeRegistry::RegisterComponent<anim_tests::EventCounter>();
    lump = engine::GameObject::Create("Lump");
    flash = engine::GameObject::Create("Flash");
    // The world takes ownership through the unique_ptr; timeline is a borrowed pointer for the
    // tests to use.
    timeline = static_cast<TimelineAsset*>(world().AdoptAsset(std::make_unique<TimelineAsset>()));
    timeline->set_name("molding");
    // The lump moves x 0 -> 4 between 1 s and 3 s (a clamped 2 s clip); the
    // flash shows from 2 s to 2.5 s; a signal at 1.5 s.
    engine::TimelineTrack anim{"Lump", TimelineTrackType::Animation, {}, {}};
    engine::TimelineClip clip;
    clip.start = 1.0;
    clip.duration = 2.0;
    clip.clip = anim_tests::MoveClip("squeeze", "", 4.0f, 2.0f, engine::WrapMode::Clamp);
    anim.clips.push_back(clip);
    engine::TimelineTrack act{"Flash", TimelineTrackType::Activation, {}, {}};
    engine::TimelineClip on;
    on.start = 2.0;
    on.duration = 0.5;
    act.clips.push_back(on);
    engine::TimelineTrack signals{"Signals", TimelineTrackType::Signal, {}, {{1.5, "Hit"}}};
    // The tracks are copied into the asset here, so their clips must already have been pushed.
    timeline->tracks = {anim, act, signals};
    auto* go = engine::GameObject::Create("Director");
    counter = go->AddComponent<anim_tests::EventCounter>();
    // Inactive before the director is added, so that play-on-awake waits until the bindings and
    // listeners below are in place.
    go->SetActive(false);
    director = go->AddComponent<PlayableDirector>();
    director->playableAsset = timeline;
    // Bindings are keyed by track name and must match the names given to the tracks above. The
    // Signals track gets none; its hits are counted by the component on the director's own object.
    director->SetGenericBinding("Lump", lump);
    director->SetGenericBinding("Flash", flash);
    // Each notice appends a word and a space, so one string comparison checks both which notices
    // came and their order.
    director->played.Add([this](PlayableDirector*) { notices += "played "; });
    director->paused.Add([this](PlayableDirector*) { notices += "paused "; });
    director->stopped.Add([this](PlayableDirector*) { notices += "stopped "; });
  }
  float x() const { return lump->transform()->localPosition().x; }

  engine::GameObject* lump = nullptr;
  engine::GameObject* flash = nullptr;
  TimelineAsset* timeline = nullptr;
  PlayableDirector* director = nullptr;
  anim_tests::EventCounter* counter = nullptr;
  std::string notices;
};

TEST_F(PlayableDirectorTest, PlaysOnAwakeWithTracksSignalsAndNotices) {
  director->timeUpdateMode = engine::DirectorUpdateMode::Manual;  // stepped by hand below
  director->gameObject()->SetActive(true);
  Step();  // Start plays it
  EXPECT_EQ(director->state(), engine::PlayState::Playing);
  EXPECT_TRUE(director->playableGraph().IsValid());
  // The length is the latest clip end: 1 + 2 = 3 s for the squeeze, past the flash's end at 2.5 s.
  EXPECT_DOUBLE_EQ(director->duration(), 3.0);
  director->Step(1.6);  // 1.6 s in: 0.6 s of the squeeze, the signal passed
  EXPECT_NEAR(x(), 1.2f, 1e-3f);
  EXPECT_EQ(counter->hits, 1);
  EXPECT_FALSE(flash->activeSelf());
  // 1.6 + 0.65 = 2.25 s, inside the flash's clip.
  director->Step(0.65);
  EXPECT_TRUE(flash->activeSelf());
  director->playableGraph().GetRootPlayable(0).SetSpeed(0.5);  // the root's speed scales the time
  // At half speed this adds 0.25 s: 2.25 + 0.25 = 2.5 s. The flash is already off at the exact end
  // of its clip.
  director->Step(0.5);
  EXPECT_NEAR(director->time(), 2.5, 1e-9);
  EXPECT_FALSE(flash->activeSelf());
  director->Pause();
  // A step while paused adds no time.
  director->Step(1.0);
  EXPECT_NEAR(director->time(), 2.5, 1e-9);
  director->Resume();
  director->Stop();
  EXPECT_NEAR(x(), 0.0f, 1e-5f);  // the bound objects back at rest
  EXPECT_FALSE(director->playableGraph().IsValid());
  EXPECT_EQ(director->time(), 0.0);
  // Resume reports "played" a second time, and Stop on a playing director reports "stopped"
  // without a "paused" before it.
  EXPECT_EQ(notices, "played paused played stopped ");
  EXPECT_EQ(counter->hits, 1);
}

// Each mode gets 4.6 s of a 3 s timeline. Hold stays playing on the last frame with its graph
// alive, Loop wraps to 4.6 - 3 = 1.6 s, and None stops by itself, which resets the time and drops
// the graph.
TEST_F(PlayableDirectorTest, EndBehaviours) {
  struct Case {
    DirectorWrapMode mode;
    double time;
    engine::PlayState state;
    bool graph;
    int signals;
    const char* notices;
  };
  const Case cases[] = {
      {DirectorWrapMode::Hold, 3.0, engine::PlayState::Playing, true, 1, "played "},
      {DirectorWrapMode::Loop, 1.6, engine::PlayState::Playing, true, 2, "played "},  // 4.6 s: round again past the signal
      {DirectorWrapMode::None, 0.0, engine::PlayState::Paused, false, 1, "played stopped "},
  };
  for (const Case& c : cases) {
    notices.clear();
    counter->hits = 0;
    director->extrapolationMode = c.mode;
    // Hold and Loop leave the director playing, so the previous case has to be stopped first. That
    // may add a notice of its own, hence the clear that follows it.
    director->Stop();
    notices.clear();
    director->Play();
    // Passes the signal at 1.5 s; the next step crosses the end.
    director->Step(1.6);
    director->Step(3.0);
    EXPECT_NEAR(director->time(), c.time, 1e-9) << static_cast<int>(c.mode);
    EXPECT_EQ(director->state(), c.state) << static_cast<int>(c.mode);
    EXPECT_EQ(director->graphValid(), c.graph) << static_cast<int>(c.mode);
    EXPECT_EQ(counter->hits, c.signals) << static_cast<int>(c.mode);
    EXPECT_EQ(notices, c.notices) << static_cast<int>(c.mode);
  }
}

// The director was never played here: set_time alone poses the bound objects at once, without a
// Step.
TEST_F(PlayableDirectorTest, ScrubbingWhilePausedShowsThatTime) {
  director->Pause();
  director->set_time(0.5 * director->duration());  // 1.5 s: a quarter into the squeeze
  EXPECT_NEAR(x(), 1.0f, 1e-3f);
  director->set_time(0.0);  // before the clip: its first pose
  EXPECT_NEAR(x(), 0.0f, 1e-5f);
  // The jump from 0 to 2.25 s leaps over the signal at 1.5 s, which must stay silent.
  director->set_time(2.25);
  EXPECT_TRUE(flash->activeSelf());
  EXPECT_EQ(counter->hits, 0);  // scrubbing fires no signals
  EXPECT_EQ(director->state(), engine::PlayState::Paused);
}

TEST_F(PlayableDirectorTest, ATrackBoundToNothingIsLoggedAndTheRestPlays) {
  // Drops both bindings from SetUp; just the flash is bound again.
  director->bindings.clear();
  director->SetGenericBinding("Flash", flash);
  director->Play();
  EXPECT_TRUE(Logged(engine::LogLevel::Error,
                     "PlayableDirector on Director (timeline 'molding'): track 'Lump' is bound to no object; it is left out"));
  // Exactly one error: the signal track has no binding either, but that is not reported.
  EXPECT_EQ(Count(engine::LogLevel::Error), 1);
  // 2.2 s is past the signal and inside the flash's clip, so both remaining tracks show their
  // effect.
  director->Step(2.2);
  EXPECT_TRUE(flash->activeSelf());
  EXPECT_EQ(counter->hits, 1);
}

}  // namespace
