#pragma once
// Small look-ups the mall-world behaviours share: the civilian root, the physics body behind a collider's
// object, the tags that open gates and halt cars.
#include <set>
#include <string>

namespace engine {
class Component;
class SceneObject;
class RigidBody;
}  // namespace engine

namespace game {

// The parent of the behaviour's own object (civilian parts sit on direct children of the root).
engine::SceneObject* root_of(const engine::Component& behaviour);

// The body a collider's object belongs to: the body of one of its colliders, or a body on the object itself.
engine::RigidBody* body_of(const engine::SceneObject& object);

// The parent of `object` carries `tag`; an object without a parent fails.
bool parent_has_tag(const engine::SceneObject& object, const char* tag);

// True when `object` is `ancestor` or lies below it.
bool is_within(const engine::SceneObject& object, const engine::SceneObject& ancestor);

// Remembers which warnings an object already wrote, so a broken part is reported once and not every frame.
class WarnOnce {
 public:
  // Writes `line` to the behaviour's world log the first time `key` is seen. Returns whether it wrote.
  bool operator()(engine::Component& behaviour, const std::string& key, const std::string& line);

 private:
  std::set<std::string> seen_;
};

}  // namespace game
