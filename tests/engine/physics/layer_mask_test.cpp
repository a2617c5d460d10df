/*
 * Tests the table of layer names and the bit masks built from it, where layer n is bit n. Names
 * can be changed at run time and are shared by the whole process, so the fixture puts the built-in
 * ones back after each test.
 */
#include <gtest/gtest.h>

#include "engine/core/layer_mask.h"
#include "engine/core/log.h"
#include "testing/test_world.h"

namespace physics_tests {
namespace {

using engine::LayerMask;

class LayerMaskTest : public testing_support::TestWorld {
 protected:
  void TearDown() override {
    LayerMask::ResetLayerNames();
    TestWorld::TearDown();
  }
};

TEST_F(LayerMaskTest, BuiltInNamesAndMasks) {
  const std::pair<const char*, int> builtIn[] = {
      {"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}};
  for (const auto& [name, layer] : builtIn) {
    EXPECT_EQ(LayerMask::NameToLayer(name), layer) << name;
    EXPECT_EQ(LayerMask::LayerToName(layer), name);
  }
  // An unknown or empty name gives -1, while a layer without a name, or out of range, gives an
  // empty string.
  EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
  EXPECT_EQ(LayerMask::NameToLayer(""), -1);
  EXPECT_EQ(LayerMask::LayerToName(3), "");
  EXPECT_EQ(LayerMask::LayerToName(32), "");
  EXPECT_EQ(LayerMask::GetMask("Default", "Water"), (1 << 0) | (1 << 4));
  // An unknown name adds no bit and leaves the others alone.
  EXPECT_EQ(LayerMask::GetMask("Water", "Unknown"), 1 << 4);
  EXPECT_EQ(LayerMask::GetMask(std::vector<std::string>{"UI"}), 1 << 5);
  LayerMask mask = LayerMask::GetMask("UI");
  EXPECT_TRUE(mask.Contains(5));
  EXPECT_FALSE(mask.Contains(4));
  EXPECT_FALSE(mask.Contains(-1));
  EXPECT_EQ(static_cast<int>(mask), 32);
}

TEST_F(LayerMaskTest, ProjectNamesCanBeSet) {
  EXPECT_TRUE(LayerMask::SetLayerName(31, "Customer"));
  EXPECT_EQ(LayerMask::NameToLayer("Customer"), 31);
  // Bit 31 is the sign bit of an int, so the masks are compared as unsigned.
  EXPECT_EQ(static_cast<unsigned>(LayerMask::GetMask("Customer")), 1u << 31);
  EXPECT_TRUE(LayerMask::SetLayerName(4, ""));  // names can be cleared
  EXPECT_EQ(LayerMask::NameToLayer("Water"), -1);
  // Layers run from 0 to 31, one for each bit of the mask.
  EXPECT_FALSE(LayerMask::SetLayerName(32, "Far"));
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "layer 32 is out of range"));
  LayerMask::ResetLayerNames();
  EXPECT_EQ(LayerMask::NameToLayer("Water"), 4);
  EXPECT_EQ(LayerMask::NameToLayer("Customer"), -1);
}

}  // namespace
}  // namespace physics_tests
