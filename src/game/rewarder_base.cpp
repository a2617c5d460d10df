#include "game/rewarder_base.h"

#include <cstring>

std::string RewarderBase::Visual::GetLabel() const {
  if (!particles) return "UNASSIGNED";
  return std::string(CurrencyName(currency)) + " using " + particles->name();
}

engine::Component* RewarderBase::FindParticleSystemIn(const engine::GameObject* root) {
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
