// Object: the base of every scene object, component and asset. It carries a
// name, an instance id and a shared link that checked handles (Ref<T>) read,
// so that a destroyed object reads as missing instead of dangling.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class Object;

// Bit flags on an object for tools and for the engine's housekeeping, with
// the engine's usual values. The game reads two combinations: NotEditable and
// HideAndDontSave mark objects that are not part of a scene.
enum class HideFlags : int {
  None = 0,
  HideInHierarchy = 1,
  HideInInspector = 2,
  DontSaveInEditor = 4,
  NotEditable = 8,
  DontSaveInBuild = 16,
  DontUnloadUnusedAsset = 32,
  DontSave = 52,
  HideAndDontSave = 61,
};
constexpr HideFlags operator|(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFlag(HideFlags flags, HideFlags flag) {
  return (static_cast<int>(flags) & static_cast<int>(flag)) == static_cast<int>(flag);
}

// The shared cell a handle reads. It outlives its object; the object clears
// it when it is destroyed.
struct ObjectLink {
  Object* object = nullptr;
};

class Object {
 public:
  virtual ~Object();

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  int GetInstanceID() const { return id_; }

  // True once the object is gone for game code: destroyed at once, or carried
  // out at the end of the frame after Destroy.
  bool destroyed() const { return destroyed_; }
  // True from Destroy until the end of the frame that carries it out.
  bool beingDestroyed() const { return destroying_ || destroyed_; }
  // True while DestroyImmediate (or the end-of-frame sweep) is running its
  // callbacks: the object takes no new component, parent or activation.
  bool destroyingNow() const { return destroyingNow_; }

  const std::shared_ptr<ObjectLink>& link() const { return link_; }

  HideFlags hideFlags() const { return hideFlags_; }
  void set_hideFlags(HideFlags flags) { hideFlags_ = flags; }

  // Destroys at the end of the frame (after `delay` seconds of scaled time
  // when given). Destroying twice, or a null object, is harmless.
  static void Destroy(Object* object, float delay = 0.0f);
  // Destroys at once: callbacks run and handles read missing before it returns.
  static void DestroyImmediate(Object* object);
  // Keeps a root scene object (or the root of a component's object) across loads.
  static void DontDestroyOnLoad(Object* object);

  // The type name used in logs and data files.
  virtual const char* TypeName() const { return "Object"; }

 protected:
  Object();
  explicit Object(std::string name);
  // A copy gets a fresh id and link (or the link reserved for it by
  // Instantiate); the name is copied.
  Object(const Object& other);
  Object& operator=(const Object&) = delete;

  // Called by DestroyImmediate and by the end-of-frame sweep. The base marks
  // the object destroyed and clears its link; GameObject and Component extend
  // it with their callbacks. The memory is released later by the owner.
  virtual void DestroyNow();

 private:
  friend class World;
  friend class GameObject;
  friend class Component;
  std::string name_;
  int id_ = 0;
  bool destroyed_ = false;
  bool destroying_ = false;
  bool destroyingNow_ = false;  // DestroyNow is running (its callbacks are on the stack)
  HideFlags hideFlags_ = HideFlags::None;
  std::shared_ptr<ObjectLink> link_;
};

// While Instantiate copies a tree, handles copied into the new objects that
// point into the original tree are redirected to the copies.
class RefRemap {
 public:
  using Map = std::unordered_map<const ObjectLink*, std::shared_ptr<ObjectLink>>;
  // Installs `map` for the current thread until the scope ends.
  class Scope {
   public:
    explicit Scope(const Map* map);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    const Map* previous_;
  };
  static const std::shared_ptr<ObjectLink>* Find(const std::shared_ptr<ObjectLink>& link);
  // The link that the next Object constructed on this thread takes over.
  static void ReserveNextLink(std::shared_ptr<ObjectLink> link);
};

// A nullable, checked handle to any Object. It tests false once the object is
// destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : link_(object ? object->link() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : link_(other.link_) {}
  Ref(const Ref& other) : link_(Remapped(other.link_)) {}
  Ref(Ref&& other) noexcept = default;
  Ref& operator=(const Ref& other) {
    link_ = Remapped(other.link_);
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept = default;
  Ref& operator=(T* object) {
    link_ = object ? object->link() : nullptr;
    return *this;
  }

  T* get() const {
    if (!link_ || !link_->object) return nullptr;
    return static_cast<T*>(link_->object);
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }

  void reset() { link_.reset(); }
  // Two handles are equal when they name the same object (both missing
  // handles compare equal as well, as null does).
  friend bool operator==(const Ref& a, const Ref& b) {
    return a.get() == b.get();
  }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  const std::shared_ptr<ObjectLink>& link() const { return link_; }

 private:
  template <class U>
  friend class Ref;
  static std::shared_ptr<ObjectLink> Remapped(const std::shared_ptr<ObjectLink>& link) {
    if (!link) return nullptr;
    if (const auto* to = RefRemap::Find(link)) return *to;
    return link;
  }
  std::shared_ptr<ObjectLink> link_;
};

// Casts a handle to a derived type; a missing or mismatched object gives null.
template <class To, class From>
To* RefCast(const Ref<From>& ref) {
  return dynamic_cast<To*>(ref.get());
}

}  // namespace engine
