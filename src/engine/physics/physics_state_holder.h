// PhysicsStateHolder: how a physics component owns its Bullet state. It owns
// one state object, and a copy of the holder starts empty, so a component
// copied by Instantiate builds its own Bullet objects instead of sharing the
// original's.
#pragma once

namespace engine {

struct ColliderState;
struct BodyState;
// Release a state: take it out of its physics world and free it (physics_world.cpp).
void ReleasePhysicsState(ColliderState* state);
void ReleasePhysicsState(BodyState* state);

template <class T>
class PhysicsStateHolder {
 public:
  PhysicsStateHolder() = default;
  PhysicsStateHolder(const PhysicsStateHolder&) {}
  PhysicsStateHolder& operator=(const PhysicsStateHolder&) { return *this; }
  ~PhysicsStateHolder() { reset(); }

  T* get() const { return state_; }
  T* operator->() const { return state_; }
  T& operator*() const { return *state_; }
  explicit operator bool() const { return state_ != nullptr; }

  // Takes ownership of a fresh state (the previous one is released).
  void adopt(T* state) {
    reset();
    state_ = state;
  }
  // Hands the state back without releasing it.
  T* release() {
    T* s = state_;
    state_ = nullptr;
    return s;
  }
  void reset() {
    if (T* s = release()) ReleasePhysicsState(s);
  }

 private:
  T* state_ = nullptr;
};

}  // namespace engine
