// Followers: an object under a UI element, a UI element under the pointer, a
// billboard facing the camera with its parent's scale cancelled, and the
// visibility test of the helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "support/helpers/helpers.h"
#include "support/motion/billboard.h"
#include "support/motion/follow_3d.h"
#include "support/motion/follow_mouse.h"
#include "testing/test_world.h"

namespace {

using engine::Camera;
using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

// Adds nothing to Graphic. It gives the visibility test something concrete to find on an element.
class Box : public engine::Graphic {
  ENGINE_COMPONENT(Box)
};

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class FollowersTest : public testing_support::TestWorld {
 protected:
  Camera* MainCamera(const Vector3& position = Vector3(0.0f), const Vector3& euler = Vector3(0.0f)) {
    GameObject* go = GameObject::Create("Main Camera");
    // Follow3D and Billboard are expected to end up with this camera without being handed it, so
    // it has to be tagged and created before they are added.
    go->set_tag("MainCamera");
    go->transform()->set_position(position);
    go->transform()->set_rotation(engine::Quat::Euler(euler));
    return go->AddComponent<Camera>();
  }
  // A UI element of the given size centred at a world position.
  RectTransform* Element(const char* name, const Vector3& position, const Vector2& size) {
    GameObject* go = GameObject::Create(name);
    RectTransform* rect = RectTransform::Ensure(go);
    rect->set_sizeDelta(size);
    rect->set_position(position);
    return rect;
  }
};

TEST_F(FollowersTest, Follow3DPutsTheObjectUnderTheElement) {
  Camera* main = MainCamera();
  RectTransform* slot = Element("slot", Vector3(300, 900, 0), Vector2(100, 60));  // overlay: pixels
  GameObject* gift = GameObject::Create("gift");
  GameObject* holder = GameObject::Create("holder");
  Follow3D* f = holder->AddComponent<Follow3D>();
  f->toFollow = slot;
  f->follower = gift->transform();
  f->distToCamera = 4.0f;
  // Adding the component is enough to fill followerCam from the main camera; no frame has run yet.
  EXPECT_TRUE(f->useMainCamera);
  EXPECT_EQ(f->followerCam.get(), main);
  Step();
  // The object belongs on the ray through the slot's pixel, 4 units along it, as set by
  // distToCamera.
  const engine::Ray ray = main->ScreenPointToRay(Vector3(300, 900, 0));
  ExpectNear(gift->transform()->position(), ray.GetPoint(4.0f));

  // Through a camera canvas the centre is projected by the canvas' camera.
  GameObject* uiCamObject = GameObject::Create("ui camera");
  // Moved back so that the slot at z = 0 lies in front of this camera and projects to a usable
  // screen point.
  uiCamObject->transform()->set_position(Vector3(0, 0, -10));
  Camera* uiCam = uiCamObject->AddComponent<Camera>();
  RectTransform* worldSlot = Element("world slot", Vector3(1, 2, 0), Vector2(0.5f, 0.5f));
  f->toFollow = worldSlot;
  // With this camera set, the position is no longer read as pixels. It is projected to the screen
  // by the UI camera, then sent back out along a ray of the main camera, so the two cameras play
  // different parts.
  f->toFollowCam = uiCam;
  Step();
  const Vector3 screen = uiCam->WorldToScreenPoint(Vector3(1, 2, 0));
  ExpectNear(gift->transform()->position(), main->ScreenPointToRay(Vector3(screen.x, screen.y, 0)).GetPoint(4.0f));
}

TEST_F(FollowersTest, Follow3DKeepsACameraGivenAfterItWasAdded) {
  MainCamera();
  GameObject* popupCamObject = GameObject::Create("popup camera");
  // Set apart from the main camera, so following the wrong one would put the gift somewhere else.
  popupCamObject->transform()->set_position(Vector3(5, 0, 0));
  Camera* popupCam = popupCamObject->AddComponent<Camera>();
  GameObject* holder = GameObject::Create("holder");
  Follow3D* f = holder->AddComponent<Follow3D>();  // as the gift popup does, then the camera
  f->followerCam = popupCam;
  f->toFollow = Element("slot", Vector3(100, 100, 0), Vector2(10, 10));
  f->follower = GameObject::Create("gift")->transform();
  // Switching the holder off and on runs the enabling code again, which must not replace the
  // assigned camera with the main one.
  holder->SetActive(false);
  holder->SetActive(true);
  EXPECT_EQ(f->followerCam.get(), popupCam);
  Step();
  // distToCamera is left alone in this test, so the expected point relies on its default being 1.
  ExpectNear(f->follower->position(), popupCam->ScreenPointToRay(Vector3(100, 100, 0)).GetPoint(1.0f));
}

TEST_F(FollowersTest, FollowMouseStaysWithinReach) {
  RectTransform* centre = Element("centre", Vector3(500, 500, 0), Vector2(10, 10));
  RectTransform* knob = Element("knob", Vector3(500, 500, 0), Vector2(10, 10));
  FollowMouse* f = GameObject::Create("stick")->AddComponent<FollowMouse>();
  f->mouseFollower = knob;
  f->center = centre;
  // The pointer is 300 pixels right of the centre but the knob stops at 600, so the default reach
  // is 100 pixels and the direction is kept.
  engine::Input::InjectMouseDown(0, Vector2(800, 500));
  Step();
  ExpectNear(knob->position(), Vector3(600, 500, 0));
  // The offset (40, 30) has length 50, which is within reach, so the knob sits exactly under the
  // pointer.
  engine::Input::InjectMouseMove(Vector2(540, 530));
  Step();
  ExpectNear(knob->position(), Vector3(540, 530, 0));
  engine::Input::InjectMouseUp(0, Vector2(540, 530));
  engine::Input::InjectMouseMove(Vector2(510, 500));
  Step(2);
  ExpectNear(knob->position(), Vector3(540, 530, 0));  // released: it stays
  f->followWhenNotPressing = true;
  Step();
  ExpectNear(knob->position(), Vector3(510, 500, 0));
}

TEST_F(FollowersTest, BillboardFacesTheCameraAndCancelsItsParentsScale) {
  Camera* cam = MainCamera(Vector3(0, 5, -5), Vector3(45, 0, 0));
  GameObject* parent = GameObject::Create("parent");
  parent->transform()->set_localScale(Vector3(2, 2, 2));
  GameObject* label = GameObject::Create("label");
  label->transform()->SetParent(parent->transform(), false);
  label->transform()->set_localScale(Vector3(1, 3, 1));
  // The label is inactive while the component is set up, so activation sees the final settings.
  // The checks after it run without a step, which means the scale and rotation must already be
  // applied on activation.
  label->SetActive(false);
  auto* b = label->AddComponent<Nivo::Entities::Billboard>();
  b->NeutralizeScale = true;
  b->rotationOffset = Vector3(0, 180, 0);
  label->SetActive(true);
  EXPECT_EQ(b->cam.get(), cam);
  // The label's own scale (1, 3, 1) divided by the parent's 2 on each axis.
  ExpectNear(label->transform()->localScale(), Vector3(0.5f, 1.5f, 0.5f));
  // The label copies the camera's viewing direction instead of aiming at the camera's position.
  // The offset is multiplied on the right, so it turns the label about its own axes.
  const engine::Quaternion expected = engine::Quat::LookRotation(cam->transform()->forward()) *
                                      engine::Quat::Euler(0, 180, 0);
  // A quaternion and its negative describe the same rotation, so the absolute dot product is
  // compared: 1 means equal.
  EXPECT_NEAR(std::fabs(glm::dot(label->transform()->rotation(), expected)), 1.0f, 1e-5f);

  // A parent squashed to 0 on one axis: that axis keeps its last value.
  parent->transform()->set_localScale(Vector3(0, 4, 1));
  Step();
  // The division starts from the stored scale (1, 3, 1), not from the current one: y is 3 / 4 =
  // 0.75, whereas the current 1.5 would give 0.375. Dividing x by 0 is skipped, so it stays at
  // 0.5.
  const Vector3 s = label->transform()->localScale();
  EXPECT_TRUE(std::isfinite(s.x));
  EXPECT_NEAR(s.x, 0.5f, 1e-6f);
  EXPECT_NEAR(s.y, 0.75f, 1e-6f);
  EXPECT_NEAR(s.z, 1.0f, 1e-6f);

  // Without a parent, the stored scale.
  label->transform()->SetParent(nullptr, true);
  // Reparenting may change the local scale to preserve the world pose, so a step is needed for the
  // billboard to write its stored scale back.
  Step();
  ExpectNear(label->transform()->localScale(), Vector3(1, 3, 1));
}

TEST_F(FollowersTest, BillboardWithoutACameraDoesNothing) {
  GameObject* label = GameObject::Create("label");
  label->transform()->set_rotation(engine::Quat::Euler(0, 30, 0));
  label->AddComponent<Nivo::Entities::Billboard>();
  // There is no camera in this world, so the label's own 30 degree turn must survive the update.
  Step();
  EXPECT_NEAR(label->transform()->eulerAngles().y, 30.0f, 1e-3f);
  EXPECT_EQ(Nivo::Entities::Billboard::FieldDiv(Vector3(1, 2, 3), Vector3(2, 4, 3)), Vector3(0.5f, 0.5f, 1.0f));
}

TEST_F(FollowersTest, GraphicVisibleWhenACornerIsOnScreen) {
  using Nivo::Helpers::Helpers;
  Camera* cam = MainCamera();
  // A world-space element in front of the camera, and one far to its side.
  RectTransform* ahead = Element("ahead", Vector3(0, 0, 5), Vector2(1, 1));
  ahead->gameObject()->AddComponent<Box>();
  // At 500 units sideways and 5 deep this is more than 89 degrees off the viewing axis, well
  // outside the camera's view.
  RectTransform* aside = Element("aside", Vector3(500, 0, 5), Vector2(1, 1));
  aside->gameObject()->AddComponent<Box>();
  EXPECT_TRUE(Helpers::isAnyRendererOrGraphicVisible(ahead, cam));
  EXPECT_FALSE(Helpers::isAnyRendererOrGraphicVisible(aside, cam));
  EXPECT_FALSE(Helpers::isAnyRendererOrGraphicVisible(ahead, nullptr));
  EXPECT_FALSE(Helpers::isAnyRendererOrGraphicVisible(nullptr, cam));
  // A parent with the element below it finds the element.
  GameObject* panel = GameObject::Create("panel");
  // Passing true keeps the world position, so the element stays in view and only the search
  // through children is being tested.
  ahead->SetParent(panel->transform(), true);
  EXPECT_TRUE(Helpers::isAnyRendererOrGraphicVisible(panel->transform(), cam));
  // Nothing to draw: not visible.
  EXPECT_FALSE(Helpers::isAnyRendererOrGraphicVisible(GameObject::Create("empty")->transform(), cam));
}

}  // namespace
