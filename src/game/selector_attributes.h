// SceneSelectorAttribute and LevelSelectorAttribute: editor markers on text
// fields that name a scene or a level of the level lists, so that tools show
// a picker there. They do nothing at run time.
#pragma once

struct SceneSelectorAttribute {
  static constexpr const char* kName = "SceneSelector";
};

struct LevelSelectorAttribute {
  static constexpr const char* kName = "LevelSelector";
};
