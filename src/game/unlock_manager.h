// UnlockManager: the store of item states (locked, unlocked, purchased).
// Only the part the level flow calls lives here so far: the unlock types that
// items name and the automatic unlocks run when the level counter moves on.
#pragma once

#include <functional>

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"

class UnlockManager : public engine::Behaviour {
  ENGINE_COMPONENT(UnlockManager)

 public:
  // When an item unlocks by itself: never until a condition is met, at once,
  // or on reaching level 2 up to 50.
  enum class UnlockType {
    LockedUntilMet = -1,
    Unlocked = 0,
    UnlockOn2 = 1, UnlockOn3, UnlockOn4, UnlockOn5, UnlockOn6, UnlockOn7, UnlockOn8, UnlockOn9, UnlockOn10,
    UnlockOn11, UnlockOn12, UnlockOn13, UnlockOn14, UnlockOn15, UnlockOn16, UnlockOn17, UnlockOn18, UnlockOn19,
    UnlockOn20, UnlockOn21, UnlockOn22, UnlockOn23, UnlockOn24, UnlockOn25, UnlockOn26, UnlockOn27, UnlockOn28,
    UnlockOn29, UnlockOn30, UnlockOn31, UnlockOn32, UnlockOn33, UnlockOn34, UnlockOn35, UnlockOn36, UnlockOn37,
    UnlockOn38, UnlockOn39, UnlockOn40, UnlockOn41, UnlockOn42, UnlockOn43, UnlockOn44, UnlockOn45, UnlockOn46,
    UnlockOn47, UnlockOn48, UnlockOn49, UnlockOn50 = 49,
  };
  ENGINE_NESTED_ENUM(UnlockType, LockedUntilMet, Unlocked, UnlockOn2, UnlockOn3, UnlockOn4, UnlockOn5, UnlockOn6,
                     UnlockOn7, UnlockOn8, UnlockOn9, UnlockOn10, UnlockOn11, UnlockOn12, UnlockOn13, UnlockOn14,
                     UnlockOn15, UnlockOn16, UnlockOn17, UnlockOn18, UnlockOn19, UnlockOn20, UnlockOn21, UnlockOn22,
                     UnlockOn23, UnlockOn24, UnlockOn25, UnlockOn26, UnlockOn27, UnlockOn28, UnlockOn29, UnlockOn30,
                     UnlockOn31, UnlockOn32, UnlockOn33, UnlockOn34, UnlockOn35, UnlockOn36, UnlockOn37, UnlockOn38,
                     UnlockOn39, UnlockOn40, UnlockOn41, UnlockOn42, UnlockOn43, UnlockOn44, UnlockOn45, UnlockOn46,
                     UnlockOn47, UnlockOn48, UnlockOn49, UnlockOn50)

  // Unlocks every item whose level unlock is reached by `level`. Until the
  // item store is built this only tells the hook below (tests listen there).
  static void CheckForAutomaticUnlocks(int level);
  static std::function<void(int)> onCheckForAutomaticUnlocks;
};
