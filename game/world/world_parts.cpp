#include "game/world/world_parts.h"

#include "engine/behaviour/component.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace game {

engine::GameObject* root_of(const engine::Component& behaviour) { return behaviour.object().parent(); }

engine::RigidBody* body_of(const engine::GameObject& object) {
  for (engine::Collider* c : object.get_components<engine::Collider>())
    if (engine::RigidBody* body = c->attached_rigidbody()) return body;
  return object.get_component<engine::RigidBody>();
}

bool parent_has_tag(const engine::GameObject& object, const char* tag) {
  return object.parent() && object.parent()->compare_tag(tag);
}

bool is_within(const engine::GameObject& object, const engine::GameObject& ancestor) {
  for (const engine::GameObject* o = &object; o; o = o->parent())
    if (o == &ancestor) return true;
  return false;
}

glm::quat quat_from_euler(glm::vec3 degrees) {
  const glm::vec3 r = glm::radians(degrees);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

bool WarnOnce::operator()(engine::Component& behaviour, const std::string& key, const std::string& line) {
  if (!seen_.insert(key).second) return false;
  behaviour.world().log(line);
  return true;
}

}  // namespace game
