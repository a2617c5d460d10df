/*
 * Gives each object an id and a link cell at construction, and clears that cell on destruction,
 * which is what makes handles read null. Destroy only queues the object with the World, while
 * DestroyImmediate calls the virtual DestroyNow on the spot. Two thread-local slots serve copying:
 * a map that redirects copied handles, and a link reserved for the next object constructed on the
 * thread.
 */
#include "engine/core/object.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {
namespace {

int NextInstanceId() {
  static int next = 0;
  return ++next;
}

thread_local const RefRemap::Map* tRemap = nullptr;
thread_local std::shared_ptr<ObjectLink> tReservedLink;

std::shared_ptr<ObjectLink> TakeLink(Object* self) {
  // Whichever object is constructed first uses up the reservation; the next one gets a fresh cell.
  std::shared_ptr<ObjectLink> link = std::move(tReservedLink);
  tReservedLink.reset();
  if (!link) link = std::make_shared<ObjectLink>();
  link->object = self;
  return link;
}

}  // namespace

Object::Object() : id_(NextInstanceId()), link_(TakeLink(this)) {}
Object::Object(std::string name) : name_(std::move(name)), id_(NextInstanceId()), link_(TakeLink(this)) {}
// The destroy flags and hideFlags_ are not copied, so they start from their defaults.
Object::Object(const Object& other) : name_(other.name_), id_(NextInstanceId()), link_(TakeLink(this)) {}

Object::~Object() {
  // Covers objects deleted without DestroyNow, since handles may keep the cell alive longer.
  if (link_) link_->object = nullptr;
}

void Object::DestroyNow() {
  destroyed_ = true;
  destroying_ = true;
  if (link_) link_->object = nullptr;
  World& w = World::Get();
  if (w.OwnsInPool(this)) w.BuryFromPool(this);
}

void Object::Destroy(Object* object, float delay) {
  if (!object || object->destroyed_) return;
  World::Get().QueueDestroy(object, delay);
}

void Object::DestroyImmediate(Object* object) {
  if (!object || object->destroyed_) return;
  object->DestroyNow();
}

void Object::DontDestroyOnLoad(Object* object) {
  if (!object) return;
  GameObject* go = dynamic_cast<GameObject*>(object);
  if (!go)
    if (auto* c = dynamic_cast<Component*>(object)) go = c->gameObject();
  if (!go || go->isTemplate()) return;
  // Only root objects move; a child stays with its root, as the engine warns.
  if (go->transform()->parent()) {
    Debug::LogWarning("DontDestroyOnLoad only works for root objects: " + go->name());
    return;
  }
  World::Get().MoveGameObjectToScene(go, World::Get().persistentScene());
}

// Scopes nest: each remembers the map it hides, so they must end in reverse order.
RefRemap::Scope::Scope(const Map* map) : previous_(tRemap) { tRemap = map; }
RefRemap::Scope::~Scope() { tRemap = previous_; }

const std::shared_ptr<ObjectLink>* RefRemap::Find(const std::shared_ptr<ObjectLink>& link) {
  if (!tRemap || !link) return nullptr;
  auto it = tRemap->find(link.get());
  return it == tRemap->end() ? nullptr : &it->second;
}

void RefRemap::ReserveNextLink(std::shared_ptr<ObjectLink> link) { tReservedLink = std::move(link); }

}  // namespace engine
