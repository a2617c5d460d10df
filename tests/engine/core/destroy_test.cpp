/*
 * Checks when and how engine objects go away: at the end of the frame, at once, after a delay, or
 * from inside their own Update. Each test keeps a Ref, which reads false once its target is
 * destroyed, and uses Step or StepSeconds to find the moment that happens. The fixture clears the
 * shared journal and turns physics steps off before each test, so what the journal holds comes
 * from that test alone.
 */
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "recorder.h"
#include "testing/test_world.h"

using namespace engine;
using core_tests::Journal;

namespace {

class Destroy : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    Journal().clear();
    Time::set_fixedDeltaTime(0.0f);
  }
};

// Destroys its own object from inside a callback, in the chosen way.
class SelfDestroyer : public Behaviour {
  ENGINE_COMPONENT(SelfDestroyer)

 public:
  bool immediate = false;
  int updates = 0;
  void Update() override {
    ++updates;
    if (immediate)
      Object::DestroyImmediate(gameObject());
    else
      Object::Destroy(gameObject());
    // In the immediate case the object is already destroyed here, so this component must stay
    // readable until its own callback returns.
    Object::Destroy(gameObject());  // twice is harmless
  }
};

TEST_F(Destroy, DeferredDestroyHappensAtTheEndOfTheFrame) {
  GameObject* go = GameObject::Create("a");
  core_tests::AddRecorder(go, "a");
  Ref<GameObject> ref = go;
  // Drops what adding the recorder wrote, so the comparison at the end sees teardown callbacks
  // only.
  Journal().clear();
  Object::Destroy(go);
  EXPECT_TRUE(ref);  // still there until the frame ends
  EXPECT_TRUE(go->beingDestroyed());
  Step();
  EXPECT_FALSE(ref);
  // Callbacks stopped at once: no Start or Update.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
}

TEST_F(Destroy, ImmediateDestroyDetachesFromTheParentAtOnce) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c");
  child->transform()->SetParent(parent->transform());
  Ref<GameObject> ref = child;
  Object::DestroyImmediate(child);
  EXPECT_FALSE(ref);
  // No Step runs before this, so the parent's child list must shrink within the DestroyImmediate
  // call itself.
  EXPECT_EQ(parent->transform()->childCount(), 0);
}

TEST_F(Destroy, DestroyingAParentDestroysTheTree) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c");
  child->transform()->SetParent(parent->transform());
  auto* r = core_tests::AddRecorder(child, "c");
  Ref<core_tests::Recorder> childRec = r;
  Object::Destroy(parent);
  Step();
  EXPECT_FALSE(childRec);
  // The child must not be left behind as a new root once its parent is gone.
  EXPECT_EQ(scene()->rootCount(), 0);
}

TEST_F(Destroy, FromInsideOwnCallbackEitherWay) {
  for (bool immediate : {false, true}) {
    GameObject* go = GameObject::Create("self");
    auto* d = go->AddComponent<SelfDestroyer>();
    d->immediate = immediate;
    Ref<GameObject> ref = go;
    Step();
    EXPECT_FALSE(ref) << "immediate=" << immediate;
    Step();  // no second update, no crash
  }
}

TEST_F(Destroy, DestroyingAComponentLeavesTheObject) {
  GameObject* go = GameObject::Create("a");
  auto* r = core_tests::AddRecorder(go, "a");
  Ref<core_tests::Recorder> ref = r;
  Object::Destroy(r);
  Step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(go->GetComponent<core_tests::Recorder>(), nullptr);
  EXPECT_FALSE(go->destroyed());
}

TEST_F(Destroy, DelayedDestroyWaitsScaledTime) {
  GameObject* go = GameObject::Create("a");
  Ref<GameObject> ref = go;
  Object::Destroy(go, 0.5f);
  // The delay counts scaled time: 0.4 s leaves 0.1 s to go, the next full second adds nothing at
  // scale 0, and 0.2 s more brings the total to 0.6 s, past the 0.5 s asked for.
  StepSeconds(0.4);
  EXPECT_TRUE(ref);
  Time::set_timeScale(0.0f);
  StepSeconds(1.0);
  EXPECT_TRUE(ref);
  Time::set_timeScale(1.0f);
  StepSeconds(0.2);
  EXPECT_FALSE(ref);
}

TEST_F(Destroy, TheTransformCannotBeDestroyedAlone) {
  GameObject* go = GameObject::Create("a");
  // The call is refused with a logged error and the transform stays, so a game object keeps its
  // transform.
  Object::DestroyImmediate(go->transform());
  EXPECT_TRUE(Logged(LogLevel::Error, "destroy the game object instead"));
  EXPECT_NE(go->transform(), nullptr);
}

}  // namespace
