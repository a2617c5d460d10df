/*
 * Gives each test a newly reset world with an active scene, a simulated clock and a captured log,
 * and clears them afterwards. Time then moves in the frames a test asks for.
 */
#include "testing/test_world.h"

namespace testing_support {

void TestWorld::SetUp() {
  engine::World::Reset();
  engine::Time::UseSimulatedClock(frameSeconds);
  engine::Log::ClearCaptured();
  engine::Log::StartCapture();
  scene_ = world().CreateScene("Test");
  world().SetActiveScene(scene_);
}

void TestWorld::TearDown() {
  engine::World::Reset();
  engine::Log::StopCapture();
  engine::Log::ClearCaptured();
}

void TestWorld::Step(int count) {
  for (int i = 0; i < count; ++i) world().Frame(frameSeconds);
}

void TestWorld::StepSeconds(double seconds) {
  // Rounds to the nearest whole frame: 0.2 s at 60 frames a second gives 12.5, cut to 12.
  int frames = static_cast<int>(seconds / frameSeconds + 0.5);
  Step(frames);
}

void TestWorld::StepFrames(int count, double seconds) {
  for (int i = 0; i < count; ++i) world().Frame(seconds);
}

std::string TestWorld::CapturedText() const {
  std::string out;
  for (const auto& e : engine::Log::Captured()) {
    out += engine::LogLevelName(e.level);
    out += ": ";
    out += e.text;
    out += "\n";
  }
  return out;
}

}  // namespace testing_support
