#pragma once
// A scene object: name, tag, activation, a transform relative to its parent, children it owns and the
// components attached to it. Objects are created by scene files (or in code by tests and tools) and owned by
// their parent, or by the World when they are roots.
#include <algorithm>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/ref.h"
#include "engine/behaviour/component_class.h"

namespace engine {

class Component;
class World;

class SceneObject : public Lifetime {
 public:
  // The tag of an object nobody has tagged.
  static constexpr std::string_view kUntagged = "Untagged";

  SceneObject(World& world, std::string name);
  ~SceneObject() override;

  World& world() const { return *world_; }

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag);
  bool has_tag(std::string_view tag) const { return tag_ == tag; }
  // "a/b/c" from the scene root, for logs and reports.
  std::string path() const;

  // Activation. Hooks of the affected components run synchronously inside set_active.
  void set_active(bool active);
  bool active_flag() const { return active_flag_; }
  bool active_in_tree() const;
  bool destroyed() const { return !alive(); }
  bool is_persistent() const;
  // False while a scene file is still being built: nothing in the tree is active and no hook runs.
  bool in_world() const;

  // Hierarchy. Children are owned by their parent.
  SceneObject* parent() const { return parent_; }
  std::size_t child_count() const { return children_.size(); }
  SceneObject* child(std::size_t index) const;  // nullptr when out of range
  SceneObject* find_child(std::string_view name) const;
  SceneObject* find(std::string_view path) const;  // "a/b" below this object
  SceneObject& add_child(std::string name);
  // Moves this object under a new parent (nullptr: becomes a root), keeping its world pose.
  void set_parent(SceneObject* new_parent);
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }

  // Transform. Rotations are quaternions; Euler angles are degrees, applied Z, then X, then Y.
  glm::vec3 local_position() const { return local_position_; }
  glm::quat local_rotation() const { return local_rotation_; }
  glm::vec3 local_scale() const { return local_scale_; }
  void set_local_position(glm::vec3 p) {
    local_position_ = p;
    touch_transform();
  }
  void set_local_rotation(glm::quat r) {
    local_rotation_ = glm::normalize(r);
    touch_transform();
  }
  void set_local_scale(glm::vec3 s) {
    local_scale_ = s;
    touch_transform();
  }
  glm::vec3 local_euler_angles() const;
  void set_local_euler_angles(glm::vec3 degrees);

  glm::vec3 position() const;
  glm::quat rotation() const;
  void set_position(glm::vec3 world_position);
  void set_rotation(glm::quat world_rotation);
  // set_position and set_rotation in one, with the same result and one change of the transform.
  void set_pose(glm::vec3 world_position, glm::quat world_rotation);
  glm::vec3 euler_angles() const;
  void set_euler_angles(glm::vec3 degrees);
  glm::mat4 world_matrix() const;
  glm::mat4 local_matrix() const;
  glm::vec3 forward() const;  // +Z
  glm::vec3 right() const;    // +X
  glm::vec3 up() const;       // +Y
  // Turns the object so that forward points at the target, keeping world up where possible.
  void look_at(glm::vec3 target, glm::vec3 world_up = {0, 1, 0});
  void translate(glm::vec3 delta) { set_position(position() + delta); }

  // Change stamps: every change of an object's local transform or parent takes the next tick of its World's
  // transform clock (World::transform_clock, main thread). Whoever mirrors world poses elsewhere (the physics
  // world) reads the clock when it copies a pose and later asks whether anything in the chain changed since.
  // True when this object or one of its ancestors moved, turned, scaled or changed parent after `clock`.
  bool transform_changed_since(std::uint64_t clock) const { return chain_stamp() > clock; }

  // Components, in the order they were added.
  template <class T, class... Args>
  T& add_component(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    detail::ClassHooks<T>::apply(*component);
    T& ref = *component;
    attach(std::move(component));
    return ref;
  }
  template <class T>
  T* find_component() const {
    for (auto& c : components_)
      if (auto* t = detail::component_as<T>(*c); t && component_alive(*c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> find_components() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = detail::component_as<T>(*c); t && component_alive(*c)) out.push_back(t);
    return out;
  }
  template <class T>
  T* find_component_below(bool include_inactive = false) const {
    if (include_inactive || active_in_tree())
      if (T* t = find_component<T>()) return t;
    for (auto& child : children_)
      if (T* t = child->find_component_below<T>(include_inactive)) return t;
    return nullptr;
  }
  template <class T>
  T* find_component_above() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (T* t = o->find_component<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  void attach(std::unique_ptr<Component> component);

 private:
  friend class World;
  static bool component_alive(const Component& c);
  glm::vec3 local_position_for(glm::vec3 world_position) const;
  glm::quat local_rotation_for(glm::quat world_rotation) const;
  // The latest stamp along the chain up to the root, kept like the world poses: whoever mirrors poses asks it
  // of every object it mirrors, mostly of objects that never move.
  std::uint64_t chain_stamp() const {
    if (!(kept_ & kKeptChainStamp)) {
      chain_stamp_ = parent_ ? std::max(transform_stamp_, parent_->chain_stamp()) : transform_stamp_;
      kept_ |= kKeptChainStamp;
    }
    return chain_stamp_;
  }
  void touch_transform() {
    transform_stamp_ = ++*transform_clock_;
    forget_world_pose();
  }
  // World poses are kept once worked out and forgotten when this object or an ancestor changes. An object
  // holds a kept pose only while its parent does, so forgetting stops at the first object that holds none.
  void forget_world_pose() const {
    if (kept_ == 0) return;
    kept_ = 0;
    for (auto& child : children_) child->forget_world_pose();
  }
  enum : std::uint8_t { kKeptMatrix = 1, kKeptPosition = 2, kKeptRotation = 4, kKeptChainStamp = 8 };
  mutable std::uint8_t kept_ = 0;
  mutable glm::mat4 world_matrix_{1.0f};
  mutable glm::vec3 world_position_{0.0f};
  mutable glm::quat world_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  std::uint64_t* transform_clock_;  // the World's
  std::uint64_t transform_stamp_ = 0;
  mutable std::uint64_t chain_stamp_ = 0;

  World* world_;
  std::string name_;
  std::string tag_{kUntagged};
  bool active_flag_ = true;
  bool persistent_ = false;
  bool in_world_ = true;  // meaningful on roots only
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  glm::vec3 local_position_{0.0f};
  glm::quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 local_scale_{1.0f};
};

// Shows or hides the object a reference holds, and does nothing once it holds none: behaviours keep references
// to dialogs and markers that a scene may leave out or that may be gone.
inline void set_active(const Ref<SceneObject>& object, bool active) {
  if (object) object->set_active(active);
}

}  // namespace engine
