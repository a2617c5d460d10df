// QualitySettings: the device's graphics quality levels by name, the current
// one, and the shadow setting the game switches by graphics tier.
#pragma once

#include <string>
#include <vector>

namespace engine {

enum class ShadowQuality { Disable, HardOnly, All };

class QualitySettings {
 public:
  // "Very Low", "Low", "Medium", "High", "Very High", "Ultra".
  static const std::vector<std::string>& names();
  // The current level's index (default "High").
  static int GetQualityLevel();
  // An index outside names() is refused with a logged error.
  static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
  static ShadowQuality shadows();
  static void set_shadows(ShadowQuality quality);
  static void ResetForTests();
};

}  // namespace engine
