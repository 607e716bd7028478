#include "engine/physics/physics_system.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/physics/collision_shape.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/component.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

// A RigidBody is simulated even with a zero or negative mass in its fields.
constexpr float kMinBodyMass = 1e-4f;
// Component hooks can enable more components while pending ones are built; this bounds the rounds.
constexpr int kMaxFlushRounds = 8;

std::uint64_t user_of(CollisionShape& c) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&c));
}
CollisionShape* collider_of(std::uint64_t user) {
  return reinterpret_cast<CollisionShape*>(static_cast<std::uintptr_t>(user));
}

// The product of the local scales up the tree: exact for axis-aligned scaling, and it does not wobble while
// the object turns (a matrix-derived scale would, and would look like a change every step).
glm::vec3 world_scale(const SceneObject& o) {
  glm::vec3 scale(1.0f);
  for (const SceneObject* p = &o; p; p = p->parent()) scale *= p->local_scale();
  return scale;
}

// BodyPose of `o` in the frame of its ancestor `root` (root's scale applied to the offset). Built from local
// transforms only, so it stays bit-identical while they do, however the root moves.
void relative_pose(const SceneObject& root, const SceneObject& o, glm::vec3& position, glm::quat& rotation) {
  glm::mat4 chain(1.0f);
  glm::quat turn(1.0f, 0.0f, 0.0f, 0.0f);
  for (const SceneObject* p = &o; p && p != &root; p = p->parent()) {
    chain = p->local_matrix() * chain;
    turn = p->local_rotation() * turn;
  }
  position = world_scale(root) * glm::vec3(chain[3]);
  rotation = glm::normalize(turn);
}

std::uint64_t owner_key(const SceneObject& o) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&o));
}

// The filter of a collider that is a body of its own: colliders of one object, and a trigger and the body it
// belongs to, share an owner.
CollisionFilter filter_of(const CollisionShape& c, const RigidBody* body) {
  CollisionFilter f;
  f.layer_bit = c.layer.bit();
  f.ignored_layers = c.ignored_layers.bits;
  f.ignores_static = c.ignore_static;
  f.owner = owner_key(body ? body->object() : c.object());
  return f;
}

// A RigidBody is on the layers of the solid colliders making up its shape (layer 0 while it has none).
template <class Members>
CollisionFilter filter_of(const RigidBody& body, const Members& members) {
  CollisionFilter f;
  f.owner = owner_key(body.object());
  if (members.empty()) return f;
  f.layer_bit = 0;
  for (const auto& member : members) {
    const CollisionShape* c = member.collider;
    f.layer_bit |= c->layer.bit();
    f.ignored_layers |= c->ignored_layers.bits;
    f.ignores_static = f.ignores_static || c->ignore_static;
  }
  return f;
}

void notify(SceneObject& target, PhysicsEventKind kind, SceneObject& other) {
  if (!target.alive()) return;
  const auto& components = target.components();
  // Indexed: a reaction may add components to the object it is told about.
  for (std::size_t i = 0; i < components.size(); ++i) {
    Component* c = components[i].get();
    if (!c->alive() || !c->active_and_enabled()) continue;
    switch (kind) {
      case PhysicsEventKind::trigger_enter:
        c->on_sensor_enter(other);
        break;
      case PhysicsEventKind::trigger_stay:
        c->on_sensor_stay(other);
        break;
      case PhysicsEventKind::trigger_exit:
        c->on_sensor_exit(other);
        break;
      case PhysicsEventKind::contact_enter: c->on_contact_enter(other); break;
    }
  }
}

// One side of an event: the collider's object and, when the collider belongs to a body on another object, that
// object too.
void send(PhysicsEventKind kind, CollisionShape& self, CollisionShape& other) {
  SceneObject& other_object = other.object();
  notify(self.object(), kind, other_object);
  RigidBody* body = self.body();
  if (body && &body->object() != &self.object()) notify(body->object(), kind, other_object);
}

}  // namespace

PhysicsSystem::PhysicsSystem(World& world, glm::vec3 gravity) : world_(world), sim_(gravity) {}

PhysicsSystem::~PhysicsSystem() {
  // Components outliving the system (a World removes its objects first, so only in odd set-ups) must not call it.
  for (const SyncedBody& b : bodies_) b.body->system_ = nullptr;
  for (const SyncedCollider& c : own_bodies_) c.collider->system_ = nullptr;
}

PhysicsSystem& install_physics(World& world, glm::vec3 gravity) {
  if (auto* existing = world.service<PhysicsSystem>()) return *existing;
  auto& system = world.add_system(std::make_unique<PhysicsSystem>(world, gravity));
  world.set_service<PhysicsSystem>(&system);
  world.set_service<Physics>(&system);
  // Components enabled before the system existed join now.
  for (Component* c : world.components()) {
    if (!c->alive() || !c->active_and_enabled()) continue;
    if (auto* body = dynamic_cast<RigidBody*>(c)) system.rigidbody_enabled(*body);
    if (auto* collider = dynamic_cast<CollisionShape*>(c)) system.collider_enabled(*collider);
  }
  return system;
}

// ---------------------------------------------------------------- component hooks

void PhysicsSystem::collider_enabled(CollisionShape& collider) {
  collider.system_ = this;
  if (!collider.in_simulation()) pending_colliders_.emplace_back(&collider);
}

void PhysicsSystem::collider_disabled(CollisionShape& collider) {
  std::erase_if(pending_colliders_, [&](const Ref<CollisionShape>& r) { return !r || r.get() == &collider; });
  detach(collider);
}

void PhysicsSystem::rigidbody_enabled(RigidBody& body) {
  body.system_ = this;
  if (!body.body_) pending_bodies_.emplace_back(&body);
}

void PhysicsSystem::rigidbody_disabled(RigidBody& body) {
  std::erase_if(pending_bodies_, [&](const Ref<RigidBody>& r) { return !r || r.get() == &body; });
  if (!body.body_) return;
  BodyId id = std::exchange(body.body_, {});
  std::vector<CollisionShape*> members;
  if (SyncedBody* synced = synced_of(body))
    for (const SyncedCollider& m : synced->members) members.push_back(m.collider);
  std::erase_if(bodies_, [&](const SyncedBody& b) { return b.body == &body; });
  sim_.remove(id);
  for (CollisionShape* c : members) c->shape_ = {};
  // The members still name the body, so its object hears the exits of their overlaps.
  deliver_queued();
  for (CollisionShape* c : members) {
    if (c->attached_.get() == &body) c->attached_.reset();
    // A collider left behind (its body's component went, the collider stayed) becomes static or joins an outer body.
    if (c->alive() && c->active_and_enabled() && !c->in_simulation()) pending_colliders_.emplace_back(c);
  }
  for (const SyncedCollider& c : own_bodies_)
    if (c.collider->attached_.get() == &body) c.collider->attached_.reset();
}

PhysicsSystem::SyncedBody* PhysicsSystem::synced_of(const RigidBody& body) {
  auto it =
      std::find_if(bodies_.begin(), bodies_.end(), [&](const SyncedBody& b) { return b.body == &body; });
  return it == bodies_.end() ? nullptr : &*it;
}

void PhysicsSystem::apply_settings(RigidBody& body) {
  if (!body.body_ || !body.def_changed_) return;
  body.def_changed_ = false;
  const BodyDef& def = body.def_;
  const BodyId id = body.body_;
  // Each of these leaves the body alone when the value is the one it has.
  sim_.set_kinematic(id, def.kinematic);
  sim_.set_mass(id, std::max(def.mass, kMinBodyMass));
  sim_.set_use_gravity(id, def.gravity);
  sim_.set_damping(id, def.linear_damping, def.angular_damping);
  sim_.set_locks(id, def.frozen.position, def.frozen.rotation);
}

// ---------------------------------------------------------------- building

RigidBody* PhysicsSystem::owner_of(const CollisionShape& collider) const {
  for (SceneObject* o = &collider.object(); o; o = o->parent())
    if (RigidBody* body = o->find_component<RigidBody>(); body && body->active_and_enabled() && body->body_)
      return body;
  return nullptr;
}

void PhysicsSystem::flush_pending() {
  for (int round = 0; round < kMaxFlushRounds; ++round) {
    if (pending_bodies_.empty() && pending_colliders_.empty()) return;
    // Bodies first, so the colliders below them find them.
    for (auto& ref : std::exchange(pending_bodies_, {}))
      if (RigidBody* body = ref.get(); body && body->active_and_enabled() && !body->body_) create_body(*body);
    for (auto& ref : std::exchange(pending_colliders_, {}))
      if (CollisionShape* c = ref.get(); c && c->active_and_enabled() && !c->in_simulation()) attach(*c);
  }
}

void PhysicsSystem::create_body(RigidBody& body) {
  SceneObject& o = body.object();
  BodyDef def = body.def_;
  def.shapes.clear();  // the colliders join once the body exists
  def.mass = std::max(def.mass, kMinBodyMass);
  def.position = o.position();
  def.rotation = o.rotation();
  def.velocity = body.pending_velocity_;
  def.filter = filter_of(body, std::vector<SyncedCollider>{});
  Result<BodyId> created = sim_.create_body(def);
  if (!created) {
    world_.log("physics: " + o.path() + ": RigidBody: " + created.error().text());
    return;
  }
  const BodyId id = *created;
  body.body_ = id;
  body.def_changed_ = false;
  sim_.set_angular_velocity(id, body.pending_angular_velocity_);
  sim_.add_force(id, body.pending_force_);
  body.pending_velocity_ = body.pending_angular_velocity_ = body.pending_force_ = glm::vec3(0.0f);
  bodies_.push_back({&body, world_.transform_clock(), {}});

  // Colliders below that were static (or in an outer body) until now move into this one.
  std::vector<CollisionShape*> moving;
  auto visit = [&](auto& self, SceneObject& node) -> void {
    if (!node.active_in_tree()) return;
    for (CollisionShape* c : node.find_components<CollisionShape>())
      if (c->active_and_enabled() && c->in_simulation() && c->attached_.get() != &body && owner_of(*c) == &body)
        moving.push_back(c);
    for (std::size_t i = 0; i < node.child_count(); ++i) self(self, *node.child(i));
  };
  visit(visit, o);
  for (CollisionShape* c : moving) {
    detach(*c);
    if (c->alive() && c->active_and_enabled()) pending_colliders_.emplace_back(c);
  }
}

void PhysicsSystem::attach(CollisionShape& collider) {
  SceneObject& o = collider.object();
  RigidBody* body = owner_of(collider);
  Result<CollisionShapeDef> made = collider.make_shape(world_scale(o));
  if (!made) {
    world_.log("physics: " + o.path() + ": " + std::string(collider.type_name()) + ": " +
               made.error().text());
    return;
  }
  CollisionShapeDef& shape = *made;
  shape.user_data = user_of(collider);

  if (body && !collider.sensor && shape.type != ShapeType::mesh) {
    glm::vec3 position;
    glm::quat rotation;
    relative_pose(body->object(), o, position, rotation);
    glm::vec3 center = shape.offset;
    shape.offset = position + rotation * center;
    shape.rotation = rotation;
    Result<ShapeId> added = sim_.add_shape(body->body_, shape);
    if (!added) {
      world_.log("physics: " + o.path() + ": " + std::string(collider.type_name()) + ": " +
                 added.error().text());
      return;
    }
    collider.shape_ = *added;
    collider.attached_ = body;
    // owner_of only names a body with a simulation body, which is in bodies_.
    std::vector<SyncedCollider>& members = synced_of(*body)->members;
    members.push_back({&collider, position, rotation});
    sim_.set_filter(body->body_, filter_of(*body, members));
    return;
  }

  // A body of its own: static, or kinematic following its object when it belongs to a moving body.
  BodyDef def;
  def.shapes = {shape};
  def.is_sensor = collider.sensor;
  def.kinematic = body != nullptr;
  def.filter = filter_of(collider, body);
  def.position = o.position();
  def.rotation = o.rotation();
  Result<BodyId> own = sim_.create_body(def);
  if (!own) {
    world_.log("physics: " + o.path() + ": " + std::string(collider.type_name()) + ": " + own.error().text());
    return;
  }
  collider.own_body_ = *own;
  collider.shape_ = sim_.shapes(collider.own_body_).front();
  collider.attached_ = body;
  own_bodies_.push_back({&collider, def.position, def.rotation});
}

void PhysicsSystem::detach(CollisionShape& collider) {
  if (collider.own_body_) {
    BodyId id = std::exchange(collider.own_body_, {});
    collider.shape_ = {};
    std::erase_if(own_bodies_, [&](const SyncedCollider& c) { return c.collider == &collider; });
    sim_.remove(id);
  } else if (collider.shape_) {
    ShapeId id = std::exchange(collider.shape_, {});
    SyncedBody* synced = nullptr;
    if (RigidBody* body = collider.attached_.get()) synced = synced_of(*body);
    if (synced)
      std::erase_if(synced->members, [&](const SyncedCollider& c) { return c.collider == &collider; });
    sim_.remove_shape(id);
    if (synced) sim_.set_filter(synced->body->body_, filter_of(*synced->body, synced->members));
  }
  // attached_ still names the body, so its object hears the exits too.
  deliver_queued();
  collider.attached_.reset();
}

// ---------------------------------------------------------------- stepping

// Poses are only worked out again for objects whose transform chain changed since they were last compared:
// queries call this too, several times a step, and most colliders of a scene never move.
void PhysicsSystem::sync_in(bool for_query) {
  const std::uint64_t now = world_.transform_clock();
  // No pose changed since the last look (a collider that joined since was placed where its object stands
  // then), so a query has nothing to do; settings wait for the step.
  const bool poses = now != synced_clock_;
  if (for_query && !poses) return;
  synced_clock_ = now;
  auto unchanged = [](const SceneObject& o, std::uint64_t synced_at) {
    return synced_at != 0 && !o.transform_changed_since(synced_at);
  };
  for (SyncedBody& synced : bodies_) {
    RigidBody* body = synced.body;
    if (!for_query) apply_settings(*body);
    if (!poses) continue;
    SceneObject& o = body->object();
    if (o.transform_changed_since(synced.synced_at)) {
      sim_.set_pose(body->body_, o.position(), o.rotation());
      synced.synced_at = now;
    }
    for (SyncedCollider& m : synced.members) {
      const CollisionShape* c = m.collider;
      if (&c->object() == &o || unchanged(c->object(), m.synced_at)) continue;
      m.synced_at = now;
      glm::vec3 rp;
      glm::quat rr;
      relative_pose(o, c->object(), rp, rr);
      if (rp == m.position && rr == m.rotation) continue;
      sim_.set_shape_pose(c->shape_, rp + rr * (c->center * world_scale(c->object())), rr);
      m.position = rp;
      m.rotation = rr;
    }
  }
  if (!poses) return;
  for (SyncedCollider& synced : own_bodies_) {
    const CollisionShape* c = synced.collider;
    SceneObject& o = c->object();
    if (unchanged(o, synced.synced_at)) continue;
    synced.synced_at = now;
    glm::vec3 p = o.position();
    glm::quat r = o.rotation();
    if (p == synced.position && r == synced.rotation) continue;
    // A static collider that moves is moved as kinematic from then on, so it pushes and is sensed.
    if (!synced.moves) {
      if (sim_.motion(c->own_body_) == BodyMotion::static_body) sim_.set_kinematic(c->own_body_, true);
      synced.moves = true;
    }
    sim_.set_pose(c->own_body_, p, r);
    synced.position = p;
    synced.rotation = r;
  }
}

void PhysicsSystem::sync_out() {
  for (SyncedBody& synced : bodies_) {
    RigidBody* body = synced.body;
    if (sim_.motion(body->body_) != BodyMotion::dynamic) continue;
    BodyPose pose = sim_.pose(body->body_);
    SceneObject& o = body->object();
    o.set_position(pose.position);
    o.set_rotation(pose.rotation);
    // The body's own write is no move from code; a body written after it that is its ancestor moves it again.
    synced.synced_at = world_.transform_clock();
  }
}

void PhysicsSystem::physics_step(World&, double dt) {
  flush_pending();
  sync_in(false);
  for (const SyncedBody& synced : bodies_) {
    synced.body->velocity_before_step_ = sim_.velocity(synced.body->body_);
    synced.body->stepped_ = true;
  }
  sim_.step(dt);
  sync_out();
  // Reactions may remove colliders, whose exits come back through deliver_queued() with a list of their own.
  sim_.take_events(step_events_);
  for (const PhysicsEvent& e : step_events_) deliver(e, true);
  step_events_.clear();
}

void PhysicsSystem::scene_unloading(World&) { unloading_ = true; }
void PhysicsSystem::scene_loaded(World&) { unloading_ = false; }

void PhysicsSystem::deliver_queued() {
  std::vector<PhysicsEvent> events = sim_.take_events();
  // Objects going with the scene (or the World) have nobody left to tell.
  if (unloading_ || world_.in_teardown()) return;
  for (const PhysicsEvent& e : events) deliver(e, false);
}

// Step events are checked before each side: a reaction may already have removed either shape (and sent its exit).
// Exits of a removal are delivered while both colliders are still in memory.
void PhysicsSystem::deliver(const PhysicsEvent& e, bool from_step) {
  CollisionShape* a = collider_of(e.user_a);
  CollisionShape* b = collider_of(e.user_b);
  auto current = [&] { return !from_step || (sim_.valid(e.a) && sim_.valid(e.b)); };
  if (!a || !b || !current()) return;
  send(e.kind, *a, *b);
  if (!current()) return;
  send(e.kind, *b, *a);
}

// ---------------------------------------------------------------- queries

// Queries see bodies added and poses set since the last step, as the caller left them.
PhysicsQuery PhysicsSystem::begin_query(const PhysicsQueryOptions& options) {
  flush_pending();
  sync_in(true);
  PhysicsQuery query;
  query.include_sensors = options.include_sensors;
  query.skip_dynamic = options.skip_dynamic;
  if (options.ignore) query.ignore = options.ignore->body_id();
  return query;
}

std::optional<ObjectHit> PhysicsSystem::raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                                const PhysicsQueryOptions& options) {
  const PhysicsQuery query = begin_query(options);
  auto hit = sim_.raycast(origin, direction, max_distance, query);
  if (!hit) return std::nullopt;
  CollisionShape* c = collider_of(hit->user_data);
  return ObjectHit{c, &c->object(), c->body(), hit->point, hit->normal, hit->distance};
}

std::vector<CollisionShape*> PhysicsSystem::overlap_sphere(glm::vec3 center, float radius,
                                                           const PhysicsQueryOptions& options) {
  const PhysicsQuery query = begin_query(options);
  std::vector<CollisionShape*> out;
  for (ShapeId s : sim_.overlap_sphere(center, radius, query)) out.push_back(collider_of(sim_.user_data(s)));
  return out;
}

}  // namespace engine
