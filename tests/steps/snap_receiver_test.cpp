/*
 * Exercises how a receiver takes an object, holds it and lets it go, and how receivers and
 * attachments are carried along by a changing mesh. The fixture supplies receivers with a tag and
 * items to offer them. Snapping occupies the receiver at once, while the pose is reached over
 * later frames, so the blend tests call Snap first and then step time. The mesh test captures
 * attachment points against one state of the mesh and restores from the same captures with other
 * vertices, so capturing has to come before the vertices change.
 */
#include "steps/snap_receiver.h"
#include "steps/snaps_mesh_mover.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/mesh.h"
#include "sculpt/drag_rotate.h"
#include "testing/test_world.h"

namespace {

using engine::GameObject;
using engine::Vector3;

class SnapReceiverTest : public testing_support::TestWorld {
 protected:
  SnapReceiver* MakeReceiver(const char* name, const std::string& tag, GameObject* parent = nullptr) {
    GameObject* go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent->transform(), false);
    SnapReceiver* r = go->AddComponent<SnapReceiver>();
    r->snapTag = tag;
    return r;
  }
  GameObject* MakeItem(const char* name, const char* tag) {
    GameObject* go = GameObject::Create(name);
    go->set_tag(tag);
    return go;
  }
};

TEST_F(SnapReceiverTest, AcceptsByExactTagAndHoldsOneObject) {
  SnapReceiver* eye = MakeReceiver("eye", "Eye");
  SnapReceiver* any = MakeReceiver("any", "");
  GameObject* a = MakeItem("a", "Eye");
  GameObject* lower = MakeItem("b", "eye");
  struct Case {
    SnapReceiver* r;
    GameObject* go;
    bool expected;
    const char* what;
  };
  // Both receivers are still empty here, so the tag alone decides each row. The false argument
  // means occupancy is not ignored.
  for (const Case& c : {Case{eye, a, true, "same tag"}, Case{eye, lower, false, "tags differ in case"},
                        Case{any, lower, true, "an empty tag takes anything"}, Case{eye, nullptr, false, "nothing"}})
    EXPECT_EQ(c.r->canAccept(c.go, false), c.expected) << c.what;

  int snaps = 0;
  SnapReceiver::OnSnapped.Add([&] { ++snaps; });
  // A refused snap must leave no trace: "eye" does not match "Eye", so the receiver stays free and
  // OnSnapped does not fire. Of the three Snap calls up to the count below, one succeeds, hence
  // snaps is 1.
  eye->Snap(lower, true);
  EXPECT_FALSE(eye->isTaken());
  eye->Snap(a, true);
  EXPECT_EQ(eye->GetTakenBy(), a);
  EXPECT_EQ(a->transform()->parent(), eye->transform());
  GameObject* second = MakeItem("c", "Eye");
  // The tag matches this time, so occupancy is the one reason to refuse, and the first object must
  // not be displaced.
  eye->Snap(second, true);
  EXPECT_EQ(eye->GetTakenBy(), a);
  EXPECT_EQ(snaps, 1);
  // Taken, it still answers by tag when asked to ignore that.
  EXPECT_TRUE(eye->canAccept(second, true));
  EXPECT_FALSE(eye->canAccept(second, false));

  eye->Release();
  EXPECT_FALSE(eye->isTaken());
  // Release gives up the occupancy but not the parenting. Code that wants the object elsewhere in
  // the hierarchy has to reparent it itself.
  EXPECT_EQ(a->transform()->parent(), eye->transform());
  // A destroyed occupant counts as none.
  eye->Snap(second, false);
  engine::Object::DestroyImmediate(second);
  EXPECT_FALSE(eye->isTaken());
}

TEST_F(SnapReceiverTest, BlendEasesOutToTheOffsetPoseAndScalesOnce) {
  SnapReceiver* r = MakeReceiver("r", "");
  r->transform()->set_position(Vector3(1, 0, 0));
  r->positionOffset = Vector3(0, 1, 0);
  r->scaleOffset = Vector3(2, 2, 2);
  r->snapDuration = 0.2f;
  GameObject* item = MakeItem("item", "Untagged");
  int ended = 0;
  r->OnEndBlending.Add([&](SnapReceiver*) { ++ended; });
  r->Snap(item, false);
  StepSeconds(0.1);  // half way: eased 0.75
  // Half of the 0.2 s gives t = 0.5, and a quadratic ease-out yields 1 - (1 - 0.5)² = 0.75, where
  // a linear blend would reach 0.5 and fail. The item starts at y = 0 and ends at y = 1, so its
  // height equals the eased fraction.
  EXPECT_NEAR(item->transform()->position().y, 0.75f, 0.05f);
  StepSeconds(0.2);
  // By now 0.3 s have passed, more than the duration. The end pose is the receiver's position (1,
  // 0, 0) plus the offset (0, 1, 0).
  EXPECT_NEAR(engine::Vec3::Distance(item->transform()->position(), Vector3(1, 1, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(item->transform()->localScale().x, 2.0f, 1e-5f);
  EXPECT_EQ(ended, 1);

  // The offsets change while occupied and the blend runs again: the scale
  // comes from the occupant's own scale, so the factor applies once.
  r->scaleOffset = Vector3(3, 3, 3);
  // The item's scale is 2 at this point. Multiplying that by the new factor would give 6, while
  // starting from its own scale of 1 gives the expected 3.
  r->AnimateTowardsSnap();
  StepSeconds(0.3);
  EXPECT_NEAR(item->transform()->localScale().x, 3.0f, 1e-5f);
  EXPECT_EQ(ended, 2);
}

TEST_F(SnapReceiverTest, ZeroDurationLandsAtTheFirstLateUpdateAndStartsTheSpin) {
  SnapReceiver* r = MakeReceiver("r", "");
  r->snapDuration = 0.0f;
  r->applyScaleOffset = false;
  // A factor this large makes it obvious if the offset is applied although applyScaleOffset is
  // off.
  r->scaleOffset = Vector3(5, 5, 5);
  r->transform()->set_position(Vector3(0, 2, 0));
  GameObject* item = MakeItem("item", "Untagged");
  DragRotate* spin = item->AddComponent<DragRotate>();
  int ended = 0;
  r->OnEndBlending.Add([&](SnapReceiver*) { ++ended; });
  r->Snap(item, false);
  Step();
  EXPECT_EQ(ended, 1);
  EXPECT_NEAR(item->transform()->position().y, 2.0f, 1e-6f);
  EXPECT_EQ(item->transform()->localScale(), Vector3(1, 1, 1));
  EXPECT_TRUE(spin->isInitialized());
}

TEST_F(SnapReceiverTest, ABlendHoldsWhileTheGameIsPaused) {
  SnapReceiver* r = MakeReceiver("r", "");
  r->transform()->set_position(Vector3(0, 1, 0));
  GameObject* item = MakeItem("item", "Untagged");
  r->Snap(item, false);
  engine::Time::set_timeScale(0.0f);
  // Frames still run at time scale 0, so the item staying at y = 0 shows that the blend advances
  // on scaled time.
  StepSeconds(0.5);
  EXPECT_NEAR(item->transform()->position().y, 0.0f, 1e-6f);
  engine::Time::set_timeScale(1.0f);
  StepSeconds(0.5);
  // snapDuration is left at its default, so this also requires that default to fit within the 0.5
  // s stepped after the pause.
  EXPECT_NEAR(item->transform()->position().y, 1.0f, 1e-6f);
}

TEST_F(SnapReceiverTest, FindSnapReceiversListsInactiveOnesInHierarchyOrderAndNothingForNoTag) {
  GameObject* root = GameObject::Create("root");
  SnapReceiver* first = MakeReceiver("first", "ear", root);
  GameObject* hidden = GameObject::Create("hidden");
  hidden->transform()->SetParent(root->transform(), false);
  SnapReceiver* second = MakeReceiver("second", "ear", hidden);
  MakeReceiver("other", "belly", root);
  // Deactivating the parent makes the second receiver inactive too, and a search limited to active
  // objects would return one result instead of two.
  hidden->SetActive(false);
  const std::vector<SnapReceiver*> ears = SnapReceiver::FindSnapReceivers(root, "ear");
  ASSERT_EQ(ears.size(), 2u);
  EXPECT_EQ(ears[0], first);
  EXPECT_EQ(ears[1], second);
  // Starts as true so that the check below proves the call writes false, rather than leaving the
  // variable alone.
  bool found = true;
  EXPECT_TRUE(SnapReceiver::FindSnapReceivers(root, "", &found).empty());
  EXPECT_FALSE(found);
  EXPECT_TRUE(SnapReceiver::FindSnapReceivers(nullptr, "ear", &found).empty());
  EXPECT_FALSE(found);
}

TEST_F(SnapReceiverTest, AttachmentsFollowTheirNearestVertexWhenTheMeshMoves) {
  engine::MeshData data;
  data.positions = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)};
  data.subMeshes = {{0, 1, 2}};
  engine::Mesh* mesh = engine::World::Get().CreateAsset<engine::Mesh>(std::move(data));
  GameObject* body = GameObject::Create("body");
  // The rotation and the uneven scale make mesh space and world space differ, so an offset kept in
  // one and applied in the other would miss the expected positions.
  body->transform()->SetPositionAndRotation(Vector3(2, 0, 0), engine::Quat::Euler(0, 90, 0));
  body->transform()->set_localScale(Vector3(2, 1, 3));
  GameObject* root = GameObject::Create("root");
  SnapReceiver* active = MakeReceiver("on", "", root);
  // In mesh space this is 0.1 from vertex 1, about 1.0 from vertex 0 and about 1.35 from vertex 2,
  // so the nearest is clear.
  active->transform()->set_position(body->transform()->TransformPoint(Vector3(1.0f, 0.1f, 0.0f)));
  SnapReceiver* inactive = MakeReceiver("off", "", root);
  inactive->gameObject()->SetActive(false);
  // Exactly between vertices 0 and 2: the lower index.
  GameObject* attachments = GameObject::Create("attachments");
  GameObject* tie = GameObject::Create("tie");
  tie->transform()->SetParent(attachments->transform(), false);
  tie->transform()->set_position(body->transform()->TransformPoint(Vector3(0.0f, 0.5f, 0.0f)));

  const std::vector<SnapsMeshMover::Capture> captures =
      SnapsMeshMover::CaptureAll(root, attachments, mesh, body->transform());
  // Two entries, receiver first: the active receiver and the child of attachments. The inactive
  // receiver is left out.
  ASSERT_EQ(captures.size(), 2u);
  EXPECT_EQ(captures[0].vertexIndex, 1);
  EXPECT_EQ(captures[1].vertexIndex, 0);

  const Vector3 before = active->transform()->position();
  SnapsMeshMover::RestoreAll(captures, mesh, body->transform());
  EXPECT_NEAR(engine::Vec3::Distance(active->transform()->position(), before), 0.0f, 1e-5f);
  std::vector<Vector3> moved = mesh->vertices();
  // Vertex 1 goes from (1, 0, 0) to (1, 0, 1) in a copy, so the mesh itself keeps its old
  // vertices. The receiver keeps its 0.1 offset and should land at (1, 0.1, 1) in mesh space.
  moved[1] += Vector3(0, 0, 1);
  SnapsMeshMover::RestoreAll(captures, moved, body->transform());
  EXPECT_NEAR(engine::Vec3::Distance(active->transform()->position(),
                                     body->transform()->TransformPoint(Vector3(1.0f, 0.1f, 1.0f))),
              0.0f, 1e-4f);
  EXPECT_TRUE(SnapsMeshMover::CaptureAll(root, nullptr, nullptr, body->transform()).empty());
}

}  // namespace
