// The support components as scene files name them: registered by type name,
// with their fields set from the file before they wake.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/data/scene_file.h"
#include "engine/data/type_registry.h"
#include "support/motion/sin_move.h"
#include "support/support_types.h"
#include "support/switches/enable_in.h"
#include "support/text/text_manager.h"
#include "testing/test_world.h"

namespace {

// Loads a scene from JSON text and checks the components as they stand right after the load, with
// no frame stepped. The types have to be registered first, because the file refers to them by
// name; what each component did on waking then shows that its fields were already set.
class SupportTypesTest : public testing_support::TestWorld {};

TEST_F(SupportTypesTest, SceneFilesSetFieldsBeforeAwake) {
  RegisterSupportTypes();
  RegisterSupportTypes();  // harmless twice
  for (const char* name : {"TextManager", "Pause", "EnableInClaimReward", "DestroyIn", "SinRotate", "Reparent",
                           "ActivateBasedOnOther", "GlitterRoot", "Prefabs"})
    EXPECT_NE(engine::TypeRegistry::Find(name), nullptr) << name;

  const std::string scene = R"({"objects": [
    {"name": "Texts", "components": [{"type": "TextManager",
      "fields": {"Locales": [], "forceBinaryLoading": true, "profanityLocale": "bad"}}]},
    {"name": "Later", "id": "later", "active": true},
    {"name": "Timer", "components": [{"type": "EnableIn",
      "fields": {"delay": 2.5, "toEnable": {"id": "later"}, "unscaledTime": true}}]},
    {"name": "Float", "position": [0, 3, 0], "components": [{"type": "SinMove",
      "fields": {"amount": [0, 1, 0], "flatness": 0}}]}
  ]})";
  ASSERT_TRUE(engine::SceneFile::LoadIntoScene(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(scene.data()), scene.size()), "test.json",
      this->scene()));
  // A load can return true and still log errors for single objects, so the error count is checked
  // as well.
  EXPECT_EQ(Count(engine::LogLevel::Error), 0) << CapturedText();

  auto* texts = engine::GameObject::Find("Texts")->GetComponent<Nivo::Txt::TextManager>();
  EXPECT_EQ(Nivo::Txt::TextManager::inst.get(), texts);
  EXPECT_TRUE(texts->Locales.empty());  // read before Awake: nothing was loaded
  EXPECT_TRUE(texts->localeTable.empty());
  EXPECT_TRUE(texts->forceBinaryLoading);

  auto* timer = engine::GameObject::Find("Timer")->GetComponent<EnableIn>();
  EXPECT_EQ(timer->delay, 2.5f);
  EXPECT_TRUE(timer->unscaledTime);
  // The file refers to the object by its "id", not its name. The reference must have resolved
  // before the next line follows it.
  ASSERT_TRUE(timer->toEnable);
  EXPECT_FALSE(timer->toEnable->activeSelf());  // hidden by the timer when it woke

  auto* sin = engine::GameObject::Find("Float")->GetComponent<SinMove>();
  // The file gives no startPos; it equals the object's position, so the transform was placed
  // before the component recorded it.
  EXPECT_EQ(sin->startPos, engine::Vector3(0, 3, 0));
  EXPECT_EQ(sin->flatness, 0);
}

}  // namespace
