// TagSelectorAttribute: a note on a string field that an editor should offer
// the project's tags for it. It has no effect in the game.
#pragma once

struct TagSelectorAttribute {
  bool UseDefaultTagFieldDrawer = false;
};
