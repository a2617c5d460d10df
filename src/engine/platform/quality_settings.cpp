/*
 * Keeps the quality level and the shadow setting in one function-local static, so they last for
 * the whole process and the static methods all work on the same pair. Changing one leaves the
 * other as it was.
 */
#include "engine/platform/quality_settings.h"

#include "engine/core/log.h"

namespace engine {
namespace {

// An index into names(), where 3 is "High".
constexpr int kDefaultLevel = 3;

struct QualityState {
  int level = kDefaultLevel;
  ShadowQuality shadows = ShadowQuality::All;
};

QualityState& Q() {
  static QualityState state;
  return state;
}

}  // namespace

const std::vector<std::string>& QualitySettings::names() {
  static const std::vector<std::string> list = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
  return list;
}

int QualitySettings::GetQualityLevel() { return Q().level; }

void QualitySettings::SetQualityLevel(int index, bool /*applyExpensiveChanges*/) {
  // With six names, 0 to 5 pass; -1 or 6 leaves the level unchanged.
  if (index < 0 || index >= static_cast<int>(names().size())) {
    Debug::LogError("QualitySettings.SetQualityLevel: there is no quality level " + std::to_string(index) + " (0 to " +
                    std::to_string(names().size() - 1) + ")");
    return;
  }
  Q().level = index;
}

ShadowQuality QualitySettings::shadows() { return Q().shadows; }
void QualitySettings::set_shadows(ShadowQuality quality) { Q().shadows = quality; }
void QualitySettings::ResetForTests() { Q() = QualityState{}; }

}  // namespace engine
