#include "game/rewarder.h"

#include <cstring>

engine::Component* Rewarder::FindParticleSystemIn(const engine::GameObject* root) {
  engine::Component* found = nullptr;
  if (!root) return nullptr;
  root->VisitTree(
      [&](engine::GameObject* go) {
        if (found) return;
        for (const auto& c : go->components())
          if (!c->destroyed() && std::strcmp(c->TypeName(), "ParticleSystem") == 0) {
            found = c.get();
            return;
          }
      },
      true);
  return found;
}
