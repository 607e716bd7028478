#include "engine/scene/scene_object.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/euler.h"
#include "engine/scene/component.h"
#include "engine/scene/world.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name)
    : transform_clock_(&world.transform_clock_), world_(&world), name_(std::move(name)) {
  world_->object_constructed();
}

SceneObject::~SceneObject() {
  mark_dead();
  world_->tag_changed(*this, tag_, kUntagged);
  // Children and components go with their object; the World has already run their hooks.
  children_.clear();
  components_.clear();
  world_->object_freed();
}

bool SceneObject::component_alive(const Component& c) { return c.alive(); }

void SceneObject::set_tag(std::string tag) {
  if (tag == tag_) return;
  world_->tag_changed(*this, tag_, tag);
  tag_ = std::move(tag);
}

std::string SceneObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

bool SceneObject::is_persistent() const {
  const SceneObject* root = this;
  while (root->parent_) root = root->parent_;
  return root->persistent_;
}

bool SceneObject::in_world() const {
  const SceneObject* root = this;
  while (root->parent_) root = root->parent_;
  return root->in_world_;
}

bool SceneObject::active_in_tree() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->active_flag_) return false;
  return in_world() && alive();
}

void SceneObject::set_active(bool active) {
  if (active_flag_ == active || destroyed()) return;
  bool was = active_in_tree();
  active_flag_ = active;
  bool now = active_in_tree();
  if (was == now) return;
  if (now)
    world_->hierarchy_activated(*this);
  else
    world_->hierarchy_deactivated(*this);
}

SceneObject* SceneObject::child(std::size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

SceneObject* SceneObject::find_child(std::string_view name) const {
  for (auto& c : children_)
    if (c->name_ == name && c->alive()) return c.get();
  return nullptr;
}

SceneObject* SceneObject::find(std::string_view path) const {
  const SceneObject* current = this;
  while (!path.empty() && current) {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    current = current->find_child(head);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(current);
}

SceneObject& SceneObject::add_child(std::string name) {
  auto child = std::make_unique<SceneObject>(*world_, std::move(name));
  child->parent_ = this;
  SceneObject& ref = *child;
  bool parent_active = active_in_tree();
  children_.push_back(std::move(child));
  if (parent_active) world_->hierarchy_activated(ref);
  return ref;
}

void SceneObject::set_parent(SceneObject* new_parent) {
  if (new_parent == parent_) return;
  for (SceneObject* p = new_parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  glm::vec3 pos = position();
  glm::quat rot = rotation();
  bool was_active = active_in_tree();
  std::unique_ptr<SceneObject> self = world_->detach_object(*this);
  parent_ = new_parent;
  touch_transform();
  if (new_parent)
    new_parent->children_.push_back(std::move(self));
  else
    world_->adopt_root(std::move(self));
  set_position(pos);
  set_rotation(rot);
  bool now_active = active_in_tree();
  if (was_active && !now_active) world_->hierarchy_deactivated(*this);
  if (!was_active && now_active) world_->hierarchy_activated(*this);
}

void SceneObject::attach(std::unique_ptr<Component> component) {
  component->object_ = this;
  // typeid of a named reference: clang warns that `typeid(*component)` evaluates its operand.
  Component& ref = *component;
  component->class_slot_ = detail::component_class_slot(typeid(ref));
  components_.push_back(std::move(component));
  world_->component_attached(ref);
}

// --- transform

glm::mat4 SceneObject::local_matrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), local_position_);
  m *= glm::mat4_cast(local_rotation_);
  return glm::scale(m, local_scale_);
}

// The kept poses are the very values the chain would give when worked out afresh (same operations in the same
// order), so keeping them changes no result, only how often it is computed.
glm::mat4 SceneObject::world_matrix() const {
  if (!(kept_ & kKeptMatrix)) {
    world_matrix_ = parent_ ? parent_->world_matrix() * local_matrix() : local_matrix();
    kept_ |= kKeptMatrix;
  }
  return world_matrix_;
}

// A root keeps its pose too (it is its local one): children only keep what they worked out from a parent that
// keeps something, which is what lets forget_world_pose() stop early.
// A child at its parent's origin (colliders and models under a walker) stands where the parent does: the
// parent's position is the last column of its matrix, worked out the same way, and it spares working out the
// parent's whole matrix. Likewise a child not turned against its parent has the parent's rotation.
glm::vec3 SceneObject::position() const {
  if (!(kept_ & kKeptPosition)) {
    if (!parent_)
      world_position_ = local_position_;
    else if (local_position_ == glm::vec3(0.0f))
      world_position_ = parent_->position();
    else
      world_position_ = glm::vec3(parent_->world_matrix() * glm::vec4(local_position_, 1.0f));
    kept_ |= kKeptPosition;
  }
  return world_position_;
}

glm::quat SceneObject::rotation() const {
  if (!(kept_ & kKeptRotation)) {
    if (!parent_)
      world_rotation_ = local_rotation_;
    else if (local_rotation_ == glm::quat(1.0f, 0.0f, 0.0f, 0.0f))
      world_rotation_ = glm::normalize(parent_->rotation());
    else
      world_rotation_ = glm::normalize(parent_->rotation() * local_rotation_);
    kept_ |= kKeptRotation;
  }
  return world_rotation_;
}

// Most parents of moving objects are containers at the origin (a crowd, the traffic), whose inverse is
// themselves: inverting a matrix costs more than the rest of a move. The shortcut gives the same numbers.
glm::vec3 SceneObject::local_position_for(glm::vec3 p) const {
  if (!parent_) return p;
  const glm::mat4 m = parent_->world_matrix();
  if (m == glm::mat4(1.0f)) return p;
  return glm::vec3(glm::inverse(m) * glm::vec4(p, 1.0f));
}

glm::quat SceneObject::local_rotation_for(glm::quat r) const {
  if (!parent_) return glm::normalize(r);
  const glm::quat q = parent_->rotation();
  return glm::normalize(q == glm::quat(1.0f, 0.0f, 0.0f, 0.0f) ? r : glm::inverse(q) * r);
}

void SceneObject::set_position(glm::vec3 p) {
  local_position_ = local_position_for(p);
  touch_transform();
}

void SceneObject::set_rotation(glm::quat r) {
  local_rotation_ = local_rotation_for(r);
  touch_transform();
}

void SceneObject::set_pose(glm::vec3 p, glm::quat r) {
  local_position_ = local_position_for(p);
  local_rotation_ = local_rotation_for(r);
  touch_transform();
}

glm::vec3 SceneObject::local_euler_angles() const { return euler_degrees_from_quat(local_rotation_); }
void SceneObject::set_local_euler_angles(glm::vec3 d) {
  local_rotation_ = quat_from_euler_degrees(d);
  touch_transform();
}
glm::vec3 SceneObject::euler_angles() const { return euler_degrees_from_quat(rotation()); }
void SceneObject::set_euler_angles(glm::vec3 d) { set_rotation(quat_from_euler_degrees(d)); }

glm::vec3 SceneObject::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 SceneObject::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 SceneObject::up() const { return rotation() * glm::vec3(0, 1, 0); }

void SceneObject::look_at(glm::vec3 target, glm::vec3 world_up) {
  glm::vec3 dir = target - position();
  if (glm::length(dir) < 1e-6f) return;
  dir = glm::normalize(dir);
  glm::vec3 up = std::abs(glm::dot(dir, glm::normalize(world_up))) > 0.999f ? glm::vec3(0, 0, 1) : world_up;
  glm::vec3 right = glm::normalize(glm::cross(up, dir));
  glm::vec3 true_up = glm::cross(dir, right);
  set_rotation(glm::quat_cast(glm::mat3(right, true_up, dir)));
}

}  // namespace engine
