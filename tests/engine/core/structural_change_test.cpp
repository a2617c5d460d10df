// Structural changes made from inside callbacks: every callback, in every
// situation that runs it, against every change of the tree (destroying,
// switching on and off, reparenting, adding and removing components,
// copying). Each row must end with the change done, or refused with a clear
// error, or made moot because the object is going anyway; the trees stay
// consistent and nothing crashes or leaks (the sanitizer build runs this).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "recorder.h"
#include "testing/test_world.h"

using namespace engine;
using core_tests::Recorder;

namespace {

// The situations RunRow can set up. The values index the string table in Name, so a new entry
// needs its text at the same position there.
enum class Context { Activate, Instantiate, SceneLoad, Frame, Deactivate, DestroyLater, DestroyNow, Unload };
// Never is -1 so that Awake starts at 0 and matches the string table. It marks an actor without
// orders and must not be passed to Name, where it would index before the array.
enum class Callback { Never = -1, Awake, OnEnable, Start, Update, LateUpdate, FixedUpdate, OnDisable, OnDestroy };
// The test loops from 0 to InstantiateSelf, so that entry has to stay last. A new action needs a
// text in Name, a case in Actor::Hit and a case in the test's own switch, or its row checks
// nothing specific.
enum class Action {
  DestroySelf,
  DestroySelfNow,
  DestroySelfNowFromRoutine,
  DestroyParent,
  DestroyParentNow,
  DestroyChild,
  DestroyChildNow,
  ToggleSelf,
  ToggleParent,
  ToggleChild,
  ReparentChildToOther,
  ReparentSelfToOther,
  AddComponent,
  RemoveComponent,
  InstantiateSelf,
};

const char* Name(Context c) {
  static const char* names[] = {"activation", "Instantiate", "scene load", "frame",
                                "deactivation", "Destroy", "DestroyImmediate", "scene unload"};
  return names[static_cast<int>(c)];
}
const char* Name(Callback c) {
  static const char* names[] = {"Awake", "OnEnable", "Start", "Update", "LateUpdate", "FixedUpdate", "OnDisable",
                                "OnDestroy"};
  return names[static_cast<int>(c)];
}
const char* Name(Action a) {
  static const char* names[] = {"Destroy self", "DestroyImmediate self", "DestroyImmediate self from a routine",
                                "Destroy parent", "DestroyImmediate parent", "Destroy child",
                                "DestroyImmediate child", "SetActive self", "SetActive parent", "SetActive child",
                                "reparent child", "reparent self", "AddComponent", "remove a component",
                                "Instantiate self"};
  return names[static_cast<int>(a)];
}

// What the acting behaviour saw when it acted.
struct Fired {
  bool fired = false;
  // Ref handles instead of plain pointers, because the rows look at these after the objects may
  // have been destroyed; a handle to a destroyed object then reads as false.
  Ref<GameObject> self, parent, child, other;
  bool expectedActive = false;  // SetActive rows: the flag asked for
};
// One shared record outside the actor, since the actor is often gone by the time the test looks.
// RunRow clears it at the start of a row.
Fired& Shot() {
  static Fired f;
  return f;
}
// The target of the two reparent actions. Hit dereferences it without a check, so a test using
// those actions must set it before the trigger can run.
Ref<GameObject>& Other() {
  static Ref<GameObject> other;
  return other;
}

// Performs `action` the first time `trigger` runs. `done` is copied by
// Instantiate, so a copy made by the action itself does not act again.
class Actor : public Behaviour {
  ENGINE_COMPONENT(Actor)

 public:
  // Starts as Never because adding the component to an active object runs Awake and OnEnable at
  // once, before the test can assign anything.
  Callback trigger = Callback::Never;
  Action action = Action::DestroySelf;
  bool done = false;

  void Awake() override { Hit(Callback::Awake); }
  void OnEnable() override { Hit(Callback::OnEnable); }
  void Start() override { Hit(Callback::Start); }
  void Update() override { Hit(Callback::Update); }
  void LateUpdate() override { Hit(Callback::LateUpdate); }
  void FixedUpdate() override { Hit(Callback::FixedUpdate); }
  void OnDisable() override { Hit(Callback::OnDisable); }
  void OnDestroy() override { Hit(Callback::OnDestroy); }

 private:
  // The first segment of a routine runs inside StartCoroutine, so this destroys the owner while
  // Hit, and the engine call that led to it, are still on the stack. Nothing of the actor may be
  // used after the destroy.
  Routine DestroyOwnerCR() {
    Object::DestroyImmediate(gameObject());
    co_return;
  }

  // Records who is around the actor, then carries out the action from inside the running callback.
  // The action can destroy the actor itself, so no member is touched after it.
  void Hit(Callback c) {
    if (done || c != trigger) return;
    // Set before acting because the action can lead back here: SetActive on the actor's object,
    // for example, runs OnDisable or OnEnable on this same actor, which would otherwise act again
    // from within its own action.
    done = true;
    Fired& f = Shot();
    f.fired = true;
    GameObject* self = gameObject();
    GameObject* parent = transform()->parent() ? transform()->parent()->gameObject() : nullptr;
    GameObject* child = transform()->childCount() > 0 ? transform()->GetChild(0)->gameObject() : nullptr;
    // The handles and the fired mark are stored before the early return below. A row whose target
    // is missing still counts as fired, and its null handle later reads as gone, which the checks
    // accept.
    f.self = self;
    f.parent = parent;
    f.child = child;
    // In OnDestroy the children are already gone: nothing to act on.
    const bool needsParent = action == Action::DestroyParent || action == Action::DestroyParentNow ||
                             action == Action::ToggleParent;
    const bool needsChild = action == Action::DestroyChild || action == Action::DestroyChildNow ||
                            action == Action::ToggleChild || action == Action::ReparentChildToOther;
    if ((needsParent && !parent) || (needsChild && !child)) return;
    switch (action) {
      case Action::DestroySelf: Object::Destroy(self); break;
      case Action::DestroySelfNow: Object::DestroyImmediate(self); break;
      // May be refused with a logged error when the object is inactive or going away; the row
      // accepts that result too.
      case Action::DestroySelfNowFromRoutine: StartCoroutine(DestroyOwnerCR()); break;
      case Action::DestroyParent: Object::Destroy(parent); break;
      case Action::DestroyParentNow: Object::DestroyImmediate(parent); break;
      case Action::DestroyChild: Object::Destroy(child); break;
      case Action::DestroyChildNow: Object::DestroyImmediate(child); break;
      case Action::ToggleSelf:
        // Read and stored before the call, since SetActive runs callbacks and may be refused.
        // During activation O's own flag is already true and only P's was off, so the row asks for
        // false in the middle of the walk.
        f.expectedActive = !self->activeSelf();
        self->SetActive(f.expectedActive);
        break;
      case Action::ToggleParent:
        f.expectedActive = !parent->activeSelf();
        parent->SetActive(f.expectedActive);
        break;
      case Action::ToggleChild:
        f.expectedActive = !child->activeSelf();
        child->SetActive(f.expectedActive);
        break;
      case Action::ReparentChildToOther: child->transform()->SetParent(Other()->transform()); break;
      case Action::ReparentSelfToOther: transform()->SetParent(Other()->transform()); break;
      case Action::AddComponent:
        // A dying object takes no component: null, with an error.
        if (auto* r = self->AddComponent<Recorder>()) r->label = "added";
        break;
      // Takes the Recorder that sits beside the actor on O, not the one on the child, so a
      // surviving O must end with none.
      case Action::RemoveComponent: Object::DestroyImmediate(self->GetComponent<Recorder>()); break;
      case Action::InstantiateSelf: Instantiate(self); break;
    }
  }
};

// Every live object in every scene: a transform, children that point back,
// the active flags agreeing with the parents', nothing destroyed in a tree.
void CheckTrees(const std::string& row) {
  // A failed ASSERT leaves only the function it stands in. Inside the visitor lambda that means
  // the current object: the walk goes on with the next one, and so does the caller.
  World& w = World::Get();
  for (Scene* scene : w.SearchOrder())
    for (GameObject* root : scene->GetRootGameObjects()) {
      ASSERT_FALSE(root->destroyed()) << row;
      ASSERT_EQ(root->transform()->parent(), nullptr) << row;
      root->VisitTree([&](GameObject* go) {
        ASSERT_FALSE(go->destroyed()) << row << ": " << go->name();
        ASSERT_NE(go->transform(), nullptr) << row;
        ASSERT_EQ(go->scene(), scene) << row << ": " << go->name();
        const Transform* p = go->transform()->parent();
        // A root has no parent to switch it off, so only its own flag counts. For a child that is
        // on under an inactive parent, the expected value is true && false = false.
        const bool parentActive = p ? p->gameObject()->activeInHierarchy() : true;
        EXPECT_EQ(go->activeInHierarchy(), go->activeSelf() && parentActive) << row << ": " << go->name();
        // Checks the link from both ends: an object in a child list whose parent pointer names
        // something else would mean a half-finished reparent.
        for (Transform* c : go->transform()->children()) ASSERT_EQ(c->parent(), go->transform()) << row;
      });
    }
}

// Lets through errors that refuse a change and fails on other errors; lower levels are ignored.
// The match is on message text, so rewording those engine messages means changing these strings
// too.
bool OnlyRefusalsLogged() {
  for (const LogEntry& e : Log::Captured()) {
    if (e.level != LogLevel::Error) continue;
    if (e.text.find("being destroyed") == std::string::npos &&
        e.text.find("Coroutine couldn't be started") == std::string::npos)
      return false;
  }
  return true;
}

class StructuralChange : public testing_support::TestWorld {
 protected:
  // Builds parent P > object O (Actor, Recorder) > child C (Recorder), and
  // another root in a second scene; runs the situation that calls `cb`.
  void RunRow(Context ctx, Callback cb, Action act) {
    // Rows share one process, so world, clock, captured log and shot record are all reset before
    // anything is built. The shot has to be cleared before the actor is added, because the check
    // below reads it.
    World::Reset();
    Time::UseSimulatedClock(frameSeconds);
    Log::ClearCaptured();
    Shot() = {};
    // The reparent target lives in a scene of its own, so moving to it crosses scenes, and it is
    // outside the tree and the scene that the row tears down.
    Scene* other = world().CreateScene("Other");
    Other() = GameObject::CreateIn(other, "Other");
    Scene* level = world().CreateScene("Level");
    world().SetActiveScene(level);

    // Templates belong to no scene, so the tree can be assembled with its actor armed and without
    // the callbacks having run. In an Instantiate row it is the copy's actor that acts; the
    // template's own stays unfired.
    const bool asTemplate = ctx == Context::Instantiate || ctx == Context::SceneLoad;
    GameObject* p = asTemplate ? GameObject::CreateTemplate("P") : GameObject::CreateIn(level, "P");
    // Switched off before O is attached, so Awake and OnEnable of the components added further
    // down wait for the SetActive(true) that the row is about.
    if (ctx == Context::Activate) p->SetActive(false);
    GameObject* o = asTemplate ? GameObject::CreateTemplate("O") : GameObject::CreateIn(level, "O");
    o->transform()->SetParent(p->transform());
    GameObject* c = asTemplate ? GameObject::CreateTemplate("C") : GameObject::CreateIn(level, "C");
    c->transform()->SetParent(o->transform());
    c->AddComponent<Recorder>()->label = "c";
    // On an active object the actor's Awake and OnEnable run as it is added:
    // give it its orders from the start.
    auto* actor = o->AddComponent<Actor>();
    if (actor->done || Shot().fired) {
      ADD_FAILURE() << "the actor acted before it had its orders";
      return;
    }
    // The orders come after the component is in place. On an active O, Awake and OnEnable are over
    // by now, which is why those two triggers are used only with inactive trees and templates.
    actor->trigger = cb;
    actor->action = act;
    o->AddComponent<Recorder>()->label = "o";

    switch (ctx) {
      case Context::Activate: p->SetActive(true); break;
      case Context::Instantiate: Instantiate(p); break;
      // Moving finished templates into a fresh scene is what wakes them here, standing for the
      // moment in a scene load when its objects come alive.
      case Context::SceneLoad: {
        Scene* loaded = world().CreateScene("Loaded");
        world().MoveGameObjectsToScene({p}, loaded);
        break;
      }
      // Nothing to do: the steps after the switch run Start, Update, LateUpdate and FixedUpdate.
      // The FixedUpdate rows need at least one fixed step to fall within those frames.
      case Context::Frame: break;
      case Context::Deactivate:
        // In this and the following rows one ordinary frame passes first, so that the tree is
        // fully started before it is taken down. The actor waits for OnDisable or OnDestroy and
        // stays quiet meanwhile.
        Step(1);
        p->SetActive(false);
        break;
      case Context::DestroyLater:
        Step(1);
        Object::Destroy(p);
        break;
      case Context::DestroyNow:
        Step(1);
        Object::DestroyImmediate(p);
        break;
      case Context::Unload:
        Step(1);
        world().UnloadScene(level);
        break;
    }
    // Lets deferred destroys finish and gives the survivors a few frames in which a broken tree or
    // a stale callback list could show itself.
    Step(3);
  }
};

struct Situation {
  Context context;
  Callback callback;
};

// Only pairs that really occur belong here, since the test fails when the callback does not run:
// deactivation, for instance, has no OnDestroy entry. The 17 pairs times 15 actions make 255 rows.
const Situation kSituations[] = {
    {Context::Activate, Callback::Awake},        {Context::Activate, Callback::OnEnable},
    {Context::Instantiate, Callback::Awake},     {Context::Instantiate, Callback::OnEnable},
    {Context::SceneLoad, Callback::Awake},       {Context::SceneLoad, Callback::OnEnable},
    {Context::Frame, Callback::Start},           {Context::Frame, Callback::Update},
    {Context::Frame, Callback::LateUpdate},      {Context::Frame, Callback::FixedUpdate},
    {Context::Deactivate, Callback::OnDisable},  {Context::DestroyLater, Callback::OnDisable},
    {Context::DestroyLater, Callback::OnDestroy}, {Context::DestroyNow, Callback::OnDisable},
    {Context::DestroyNow, Callback::OnDestroy},  {Context::Unload, Callback::OnDisable},
    {Context::Unload, Callback::OnDestroy},
};

// Gone, or with the flag asked for.
bool GoneOrActive(const Ref<GameObject>& go, bool active) { return !go || go->activeSelf() == active; }

TEST_F(StructuralChange, EveryCallbackTimesEveryChange) {
  for (const Situation& s : kSituations)
    for (int a = 0; a <= static_cast<int>(Action::InstantiateSelf); ++a) {
      const auto act = static_cast<Action>(a);
      const std::string row = std::string(Name(act)) + " from " + Name(s.callback) + " during " + Name(s.context);
      RunRow(s.context, s.callback, act);
      // Covers the whole test so far, not just RunRow, so a fatal failure raised in CheckTrees
      // during one row ends the loop on the next.
      if (HasFatalFailure()) return;
      const Fired& f = Shot();
      // Must come before the checks below. Many of them accept an empty handle as gone, so a row
      // in which the actor had not run would pass without testing anything.
      ASSERT_TRUE(f.fired) << row << ": the callback never ran";
      CheckTrees(row);
      EXPECT_TRUE(OnlyRefusalsLogged()) << row << "\n" << CapturedText();
      switch (act) {
        case Action::DestroySelf:
        case Action::DestroySelfNow: EXPECT_FALSE(f.self) << row; break;
        case Action::DestroySelfNowFromRoutine:
          // Two good endings: the routine ran and took the object with it, or the start was
          // refused and logged.
          EXPECT_TRUE(!f.self || Log::CapturedContains(LogLevel::Error, "Coroutine couldn't be started")) << row;
          break;
        case Action::DestroyParent:
        // Destroying P must take O along, so neither handle may still be alive.
        case Action::DestroyParentNow: EXPECT_FALSE(f.parent || f.self) << row; break;
        case Action::DestroyChild:
        case Action::DestroyChildNow: EXPECT_FALSE(f.child) << row; break;
        case Action::ToggleSelf: EXPECT_TRUE(GoneOrActive(f.self, f.expectedActive)) << row; break;
        case Action::ToggleParent: EXPECT_TRUE(GoneOrActive(f.parent, f.expectedActive)) << row; break;
        case Action::ToggleChild: EXPECT_TRUE(GoneOrActive(f.child, f.expectedActive)) << row; break;
        case Action::ReparentChildToOther:
          EXPECT_TRUE(!f.child || f.child->transform()->parent() == Other()->transform()) << row;
          break;
        case Action::ReparentSelfToOther:
          EXPECT_TRUE(!f.self || f.self->transform()->parent() == Other()->transform()) << row;
          break;
        case Action::AddComponent:
          // O's own recorder plus the added one make two. If O is gone, the count no longer
          // matters.
          EXPECT_TRUE(!f.self || f.self->GetComponents<Recorder>().size() == 2) << row;
          break;
        case Action::RemoveComponent:
          EXPECT_TRUE(!f.self || f.self->GetComponents<Recorder>().empty()) << row;
          break;
        // No exception for a dying O here: the copy has to be found even in the rows that tear the
        // original down.
        case Action::InstantiateSelf: EXPECT_NE(GameObject::Find("O(Clone)"), nullptr) << row; break;
      }
    }
}

// The case that was seen: a routine started in OnEnable destroys its object
// at once while SetActive(true) is still walking the tree.
TEST_F(StructuralChange, ImmediateDestroyInsideActivationStopsTheWalk) {
  GameObject* p = GameObject::Create("P");
  p->SetActive(false);
  GameObject* o = GameObject::Create("O");
  o->transform()->SetParent(p->transform());
  GameObject* c = GameObject::Create("C");
  c->transform()->SetParent(o->transform());
  auto* rc = c->AddComponent<Recorder>();
  auto* actor = o->AddComponent<Actor>();
  actor->trigger = Callback::OnEnable;
  actor->action = Action::DestroySelfNowFromRoutine;
  Ref<GameObject> oref = o, cref = c;
  (void)rc;
  // The walk reaches O, whose OnEnable starts the routine, and O and C are destroyed before that
  // callback returns. The walk must then not go on to C or use its old list of children.
  p->SetActive(true);
  EXPECT_FALSE(oref);
  EXPECT_FALSE(cref);
  // P itself survives and must have dropped the destroyed child from its list.
  EXPECT_EQ(p->transform()->childCount(), 0);
  Step(2);
  CheckTrees("activation");
}

// Children made or moved under an object while its destroy runs go with it;
// a child that tries to leave is refused.
TEST_F(StructuralChange, NothingJoinsOrLeavesADyingTree) {
  GameObject* p = GameObject::Create("P");
  GameObject* o = GameObject::Create("O");
  o->transform()->SetParent(p->transform());
  auto* actor = o->AddComponent<Actor>();
  // O is active, so Awake and OnEnable already ran while the trigger was still Never. The
  // remaining chance to act is OnDestroy, deep inside the destroy of P.
  actor->trigger = Callback::OnDestroy;
  actor->action = Action::ReparentSelfToOther;
  Other() = GameObject::Create("Other");
  Ref<GameObject> oref = o;
  Object::DestroyImmediate(p);
  EXPECT_FALSE(oref);
  EXPECT_TRUE(Log::CapturedContains(LogLevel::Error, "Can't move O: it or its parent is being destroyed"));
  // The refusal must leave no trace on the target either, such as a child entry for an object
  // about to vanish.
  EXPECT_EQ(Other()->transform()->childCount(), 0);
  CheckTrees("dying tree");
}

}  // namespace
