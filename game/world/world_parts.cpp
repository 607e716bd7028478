/*
 * Answers small questions about a scene object's parents and physics body, and limits repeated
 * warnings.
 */
#include "game/world/world_parts.h"

#include "engine/physics/collision_shape.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace game {

engine::SceneObject* root_of(const engine::Component& behaviour) { return behaviour.object().parent(); }

engine::RigidBody* body_of(const engine::SceneObject& object) {
  // A body reached through a collision shape wins over one on the object itself; the result is
  // null when neither exists.
  for (engine::CollisionShape* c : object.find_components<engine::CollisionShape>())
    if (engine::RigidBody* body = c->body()) return body;
  return object.find_component<engine::RigidBody>();
}

bool parent_has_tag(const engine::SceneObject& object, const char* tag) {
  return object.parent() && object.parent()->has_tag(tag);
}

bool is_within(const engine::SceneObject& object, const engine::SceneObject& ancestor) {
  // Starts at the object itself, so an object is within itself.
  for (const engine::SceneObject* o = &object; o; o = o->parent())
    if (o == &ancestor) return true;
  return false;
}

bool WarnOnce::operator()(engine::Component& behaviour, const std::string& key, const std::string& line) {
  // insert reports false for a key already stored, so the first line logged under a key is the
  // last. Each WarnOnce has its own set.
  if (!seen_.insert(key).second) return false;
  behaviour.world().log(line);
  return true;
}

}  // namespace game
