// Calls the events of a clip whose times a play from one unwrapped time to a
// later one passes, once per loop, on the behaviours of the receiving object
// (their methods listed for Invoke, by name).
#pragma once

namespace engine {

class AnimationClip;
class GameObject;

// Events at times in [from, to) fire, in time order, for every loop the
// span covers (a looping clip), or once (a clamped clip). An event no
// behaviour offers is logged as an error naming the player (`playerKind` on
// the receiver: "Animator on Customer"), the clip and the method. At most 64 loops are walked in one call.
void FireClipEvents(const AnimationClip* clip, float from, float to, GameObject* receiver, const char* playerKind);

}  // namespace engine
