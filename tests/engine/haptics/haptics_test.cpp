// Haptics record and log what the game asks for, with the continuous
// vibration running by real time.
#include "engine/haptics/haptics.h"

#include <gtest/gtest.h>

#include "testing/test_world.h"

using namespace engine;

namespace {

class HapticsTest : public testing_support::TestWorld {
 protected:
  // The haptics record is static and would carry over from one test to the next, so it is reset
  // once the base world is set up.
  void SetUp() override {
    TestWorld::SetUp();
    Haptics::Reset();
  }
};

TEST_F(HapticsTest, OneShotsAreRecordedAndLoggedByKind) {
  const HapticKind kinds[] = {HapticKind::Selection,   HapticKind::Success,      HapticKind::Warning,
                              HapticKind::Failure,     HapticKind::LightImpact,  HapticKind::MediumImpact,
                              HapticKind::HeavyImpact, HapticKind::RigidImpact, HapticKind::SoftImpact};
  for (HapticKind k : kinds) Haptics::PlayOneShot(k);
  const std::vector<HapticRecord> record = Haptics::record();
  ASSERT_EQ(record.size(), std::size(kinds));
  // The record must keep the order of the calls, one entry per call, so it is compared index by
  // index with kinds.
  for (std::size_t i = 0; i < record.size(); ++i) {
    EXPECT_EQ(record[i].type, HapticRecord::Type::OneShot);
    EXPECT_EQ(record[i].kind, kinds[i]);
  }
  EXPECT_TRUE(Logged(LogLevel::Info, "Haptic: selection"));
  EXPECT_TRUE(Logged(LogLevel::Info, "Haptic: medium impact"));
  EXPECT_TRUE(Logged(LogLevel::Info, "Haptic: soft impact"));
}

TEST_F(HapticsTest, AContinuousVibrationIsClampedRunsItsTimeAndStops) {
  // Intensity 1.5 is clamped to 1 and sharpness -0.2 to 0, while the duration is kept as given.
  Haptics::PlayContinuous(1.5f, -0.2f, 0.5f);
  Haptics::PlayContinuous(0.5f, 0.5f, 0.0f);  // no time: nothing
  ASSERT_EQ(Haptics::record().size(), 1u);
  const HapticRecord r = Haptics::record()[0];
  EXPECT_EQ(r.type, HapticRecord::Type::Continuous);
  EXPECT_FLOAT_EQ(r.intensity, 1.0f);
  EXPECT_FLOAT_EQ(r.sharpness, 0.0f);
  EXPECT_FLOAT_EQ(r.duration, 0.5f);
  EXPECT_TRUE(Logged(LogLevel::Info, "Haptic: continuous, intensity 1.00, sharpness 0.00, 0.50 s"));
  EXPECT_TRUE(Haptics::continuousPlaying());
  // 0.6 s is past the 0.5 s duration, so the vibration ends by itself without a call to
  // StopContinuous.
  StepSeconds(0.6);
  EXPECT_FALSE(Haptics::continuousPlaying());

  Haptics::PlayContinuous(0.15f, 0.42f, 0.52f);
  // No time is stepped after the start, so only this call can have ended the 0.52 s vibration. The
  // stop is recorded as an entry of its own.
  Haptics::StopContinuous();
  EXPECT_FALSE(Haptics::continuousPlaying());
  EXPECT_EQ(Haptics::record().back().type, HapticRecord::Type::Stop);
  EXPECT_TRUE(Logged(LogLevel::Info, "Haptic: stop"));
}

}  // namespace
