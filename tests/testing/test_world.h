// The test world fixture: a fresh engine world per test, a fixed clock,
// frames stepped on demand and the log captured so that tests can assert the
// exact texts the game writes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace testing_support {

class TestWorld : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  engine::World& world() { return engine::World::Get(); }
  engine::Scene* scene() { return scene_; }

  // Steps `count` frames of `seconds` each (the default frame time otherwise).
  void Step(int count = 1);
  void StepSeconds(double seconds);
  void StepFrames(int count, double frameSeconds);
  // Steps frames until `done` holds or `maxFrames` have passed; true if it held.
  template <class F>
  bool StepUntil(F&& done, int maxFrames = 1000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }

  bool Logged(engine::LogLevel level, std::string_view text) const {
    return engine::Log::CapturedContains(level, text);
  }
  int Count(engine::LogLevel level) const { return engine::Log::CapturedCount(level); }
  std::string CapturedText() const;

  double frameSeconds = 1.0 / 60.0;

 private:
  engine::Scene* scene_ = nullptr;
};

}  // namespace testing_support
