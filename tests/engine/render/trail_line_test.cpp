/*
 * Steps a small world and checks the ribbons that trail and line renderers produce, both by their
 * point counts and by pixels read back through the fixture's camera. That camera maps one world
 * unit to one pixel, with pixel 31 centred at -0.5, so expected positions follow directly from the
 * points.
 */
#include <gtest/gtest.h>

#include "engine/render/line_renderer.h"
#include "engine/render/trail_renderer.h"
#include "render_fixture.h"

namespace engine {
namespace {

using testing_render::RenderTest;

TEST_F(RenderTest, TrailLaysPointsWhileMovingAndForgetsThemAfterItsTime) {
  PixelCamera();
  GameObject* go = GameObject::Create("Mover");
  auto* trail = go->AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  trail->minVertexDistance = 1.0f;
  trail->widthMultiplier = 2.0f;
  // Each move of 2 units exceeds the minimum distance of 1, so every frame lays a point. Ten
  // frames take 0.2 s, too short for any to expire.
  for (int i = 0; i < 10; ++i) {
    go->transform()->set_position(Vector3(-20.0f + 2.0f * static_cast<float>(i), 0.0f, 0.0f));
    StepFrames(1, 0.02);
  }
  EXPECT_EQ(trail->positionCount(), 10);
  EXPECT_EQ(trail->GetPosition(0), Vector3(-2, 0, 0)) << "newest first";
  // The ribbon covers the path behind the head.
  EXPECT_EQ(ScreenPixel(31 - 10, 31).r, 255);
  // This pixel's centre is at y = 3.5, beyond the half width of 1.
  EXPECT_EQ(ScreenPixel(31 - 10, 31 + 4).r, 0) << "two units wide";
  // Small moves lay nothing; standing still lets the old points expire.
  go->transform()->set_position(Vector3(-1.5f, 0, 0));
  // From -2 to -1.5 is only half the minimum distance.
  StepFrames(1, 0.02);
  EXPECT_EQ(trail->positionCount(), 10);
  // Thirty frames last 0.6 s, longer than the trail time of 0.5 s.
  StepFrames(30, 0.02);
  EXPECT_EQ(trail->positionCount(), 0);
  // Not emitting lays nothing; Clear drops everything.
  trail->emitting = false;
  go->transform()->set_position(Vector3(5, 0, 0));
  StepFrames(1, 0.02);
  EXPECT_EQ(trail->positionCount(), 0);
  trail->emitting = true;
  for (int i = 0; i < 3; ++i) {
    go->transform()->set_position(Vector3(5.0f + 2.0f * static_cast<float>(i), 0, 0));
    StepFrames(1, 0.02);
  }
  EXPECT_EQ(trail->positionCount(), 3);
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(RenderTest, LineDrawsThroughItsPointsWithItsColoursAndWidth) {
  PixelCamera();
  auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
  line->SetPositions({Vector3(-20, -10, 0), Vector3(20, -10, 0), Vector3(20, 10, 0)});
  line->set_startWidth(3.0f);
  line->set_endWidth(3.0f);
  line->set_startColor(Color(1, 0, 0, 1));
  line->set_endColor(Color(0, 0, 1, 1));
  Step();
  // Pixel (12, 21) is world (-19.5, -10.5), just inside the start of the line, where the gradient
  // is still almost pure red.
  Color32 start = ScreenPixel(31 - 19, 31 - 10);
  Color32 end = ScreenPixel(31 + 20, 31 + 9);
  EXPECT_GT(start.r, 200);
  EXPECT_LT(start.b, 60);
  EXPECT_GT(end.b, 200);
  EXPECT_EQ(ScreenPixel(31, 31).r, 0) << "nothing between the segments";
  // Centred at y = -13.5, this is 3.5 units below the lower segment, whose half width is 1.5.
  EXPECT_EQ(ScreenPixel(31, 31 - 13).r + ScreenPixel(31, 31 - 13).b, 0) << "three units wide";
  // Local space follows the object; one point draws nothing.
  line->useWorldSpace = false;
  line->transform()->set_position(Vector3(0, 20, 0));
  Step();
  EXPECT_EQ(ScreenPixel(31 - 19, 31 - 10).r, 0);
  // The first segment moved from y = -10 to y = 10, taking its red end along.
  EXPECT_GT(ScreenPixel(31 - 19, 31 + 10).r, 200);
  line->set_positionCount(1);
  RenderGeometry g;
  EXPECT_FALSE(line->GetRenderGeometry(g));
}

}  // namespace
}  // namespace engine
