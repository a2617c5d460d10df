// The economy tests' fixture: a test world with fresh read-only and
// persistent folders and an empty preferences store.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/data/player_prefs.h"
#include "testing/test_world.h"

namespace economy_test {

class EconomyTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::path(CRAFT_BINARY_DIR) / "test_data" / "economy" /
          (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "persistent");
    engine::Application::set_streamingAssetsPath(dir.string());
    engine::Application::set_persistentDataPath((dir / "persistent").string());
    engine::PlayerPrefs::ResetForTests();
  }

  // What a fresh launch would read under `key`.
  static int OnDisk(const std::string& key, int missing = -1) {
    engine::PlayerPrefs::Reload();
    return engine::PlayerPrefs::GetInt(key, missing);
  }

  std::filesystem::path dir;
};

}  // namespace economy_test
