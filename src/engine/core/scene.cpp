/*
 * Lists a scene's root objects in their stored order, leaving out those that are already
 * destroyed.
 */
#include "engine/core/scene.h"

#include "engine/core/game_object.h"

namespace engine {

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  for (GameObject* go : roots_)
    if (!go->destroyed()) out.push_back(go);
  return out;
}

}  // namespace engine
