#include "engine/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

namespace engine {

namespace {

btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::vec3 to_glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
glm::quat to_glm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
btTransform bt_transform(glm::vec3 position, glm::quat rotation) {
  return btTransform(bt(glm::normalize(rotation)), bt(position));
}

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(glm::quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// Degenerate sizes (a zero-size collider in a scene file, a mirrored scale) still make a usable shape.
constexpr float kMinSize = 1e-3f;
float size_of(float v) { return std::max(std::fabs(v), kMinSize); }

// A solid pair counts as touching up to this separation (m); resting contacts hover around zero.
constexpr float kContactSlop = 0.01f;
constexpr float kMinDynamicMass = 1e-4f;

struct Pair {
  ShapeId a, b;
  friend bool operator<(const Pair& x, const Pair& y) {
    return x.a.packed() != y.a.packed() ? x.a.packed() < y.a.packed() : x.b.packed() < y.b.packed();
  }
  friend bool operator==(const Pair& x, const Pair& y) { return x.a == y.a && x.b == y.b; }
};

}  // namespace

struct PhysicsWorld::Impl {
  struct ShapeSlot {
    std::uint32_t generation = 0;
    bool used = false;
    BodyId body;
    std::uint64_t user = 0;
    bool is_mesh = false;
    std::unique_ptr<btTriangleMesh> mesh;  // the triangles a mesh shape reads
    std::unique_ptr<btCollisionShape> shape;
  };
  struct BodySlot {
    std::uint32_t generation = 0;
    bool used = false;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rb;
    std::vector<ShapeId> shapes;  // compound child order
    float mass = 0.0f;
    bool kinematic = false;
    bool trigger = false;
    bool gravity = true;
    bool enabled = true;
    bool in_world = false;
    bool bounds_stale = false;  // moved since its bounds were last worked out; see stale_bounds
    std::uint64_t stale_mark = 0;  // which entry of the stale lists stands for it while stale
    // While stale: the box of the pose it stands in now, kept for the next query to look (see
    // refresh_bounds_within); forgotten whenever the pose or the shapes change.
    bool box_known = false;
    btVector3 box_min, box_max;
    // A sphere about the Bullet body's origin holding its bounds in any pose (radius < 0: not worked out for
    // the collision shape it has now).
    btVector3 reach_center{0, 0, 0};
    float reach = -1.0f;
    CollisionFilter filter;
    glm::vec3 force{0.0f};  // N, summed until the next step
    // Where the Bullet body sits in the body's frame: the only child's own pose when the body collides
    // through that child directly (see choose_collision_shape), else identity.
    btTransform shift = btTransform::getIdentity();
    bool shift_turns = false;  // the shift's basis is not the identity

    bool has_mesh(const std::vector<ShapeSlot>& all) const {
      return shapes.size() == 1 && all[shapes[0].index].is_mesh;
    }
  };

  // Keeps pairs that can never raise an event out of the narrow phase.
  struct PairFilter : btOverlapFilterCallback {
    Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
      auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
      return impl->may_interact(impl->bodies[o0->getUserIndex()], impl->bodies[o1->getUserIndex()]);
    }
  };

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  PairFilter filter;
  glm::vec3 gravity;

  std::vector<BodySlot> bodies;
  std::vector<ShapeSlot> shapes;
  std::vector<std::uint32_t> free_bodies, free_shapes;
  std::size_t live_bodies = 0;

  // Bodies whose bounds lag behind their pose. Bounds are worked out once per move: by the step for what it
  // simulates, or by the first query that needs them in between.
  // Each body is in the order it went stale; the solid ones are listed again on their own, since most queries
  // look at solid shapes only and a crowd's triggers are half of what moves. An entry stands for its body
  // only while the body's stale_mark is the entry's: a body refreshed through one list and marked again
  // leaves an old entry behind in the other.
  struct Stale {
    std::uint32_t index;
    std::uint64_t mark;
  };
  std::vector<Stale> stale_bounds, stale_solids;
  std::uint64_t stale_marks = 0;
  std::size_t compact_stale_at = 64;  // entries in both lists at which they drop those that stand for nothing
  bool current(const Stale& e) const {
    const BodySlot& b = bodies[e.index];
    return b.used && b.bounds_stale && b.stale_mark == e.mark;
  }
  // The camera's rays and the ground probe look at the same stale solids several times between two steps,
  // each time in a small box. While no pose, shape or membership changes, the solids in the world are kept
  // sorted into slabs along x by the lowest x their bounds can reach, so a query works out and tests the
  // bounds of only those in the slabs its box spans; what it finds is refreshed in list order, as a walk of
  // the whole list would.
  static constexpr std::size_t kIndexFrom = 48;  // stale solids below which a plain walk is cheaper
  static constexpr float kSlab = 2.0f;           // [m]
  bool solids_indexed = false;
  float slab_origin = 0.0f, widest = 0.0f;
  std::vector<std::uint32_t>
      slab_start;  // per slab, where its entries begin in slab_entries (one extra at the end)
  std::vector<std::uint32_t> slab_entries;  // positions in stale_solids
  std::vector<std::uint32_t> found;
  std::uint32_t slab_of(float x) const {
    const float at = (x - slab_origin) / kSlab;
    const auto last = static_cast<float>(slab_start.size() - 2);
    if (!(at > 0.0f)) return 0;
    return at >= last ? static_cast<std::uint32_t>(last) : static_cast<std::uint32_t>(at);
  }
  void know_box(BodySlot& b) {
    if (b.box_known) return;
    b.rb->getCollisionShape()->getAabb(b.rb->getWorldTransform(), b.box_min, b.box_max);
    b.box_known = true;
  }
  std::vector<std::uint32_t> indexed, slab_fill;  // scratch of index_solids
  std::vector<float> indexed_low;
  // The low x a body's bounds can reach in its pose, from its bounding sphere (slightly widened against
  // rounding), so indexing works out no bounds: a query works them out for the few bodies near it.
  float low_reach(BodySlot& b, float& width) {
    if (b.reach < 0.0f) {
      b.rb->getCollisionShape()->getBoundingSphere(b.reach_center, b.reach);
      b.reach = b.reach * 1.001f + 0.01f;
    }
    width = 2.0f * b.reach;
    return (b.rb->getWorldTransform() * b.reach_center).x() - b.reach;
  }
  void index_solids() {
    solids_indexed = true;
    indexed.clear();  // positions of the entries taking part
    indexed_low.clear();
    float lowest = 0.0f, highest = 0.0f;
    widest = 0.0f;
    for (std::size_t i = 0; i < stale_solids.size(); ++i) {
      if (!current(stale_solids[i])) continue;
      BodySlot& b = bodies[stale_solids[i].index];
      if (!b.in_world) continue;
      float width = 0.0f;
      const float x = low_reach(b, width);
      lowest = indexed.empty() ? x : std::min(lowest, x);
      highest = indexed.empty() ? x : std::max(highest, x);
      widest = std::max(widest, width);
      indexed.push_back(static_cast<std::uint32_t>(i));
      indexed_low.push_back(x);
    }
    slab_origin = lowest;
    const float span = (highest - lowest) / kSlab;
    const std::size_t slabs =
        std::isfinite(span) && span < 4096.0f ? static_cast<std::size_t>(span) + 1 : 4096;
    slab_start.assign(slabs + 1, 0);
    for (float x : indexed_low) ++slab_start[slab_of(x) + 1];
    for (std::size_t k = 1; k < slab_start.size(); ++k) slab_start[k] += slab_start[k - 1];
    slab_fill.assign(slab_start.begin(), slab_start.end() - 1);
    slab_entries.resize(indexed.size());
    for (std::size_t k = 0; k < indexed.size(); ++k)
      slab_entries[slab_fill[slab_of(indexed_low[k])]++] = indexed[k];
  }

  // The dynamic bodies in handle order, which the step gives their forces and marks moved; worked out again
  // whenever a body is added or removed or may have changed its motion.
  std::vector<std::uint32_t> dynamic_bodies;
  bool dynamic_bodies_known = false;
  const std::vector<std::uint32_t>& dynamic_list() {
    if (!dynamic_bodies_known) {
      dynamic_bodies.clear();
      for (std::size_t i = 0; i < bodies.size(); ++i)
        if (bodies[i].used && motion(bodies[i]) == BodyMotion::dynamic)
          dynamic_bodies.push_back(static_cast<std::uint32_t>(i));
      dynamic_bodies_known = true;
    }
    return dynamic_bodies;
  }

  // The rotation set_pose was last given and the basis it makes.
  glm::quat last_rotation{1.0f, 0.0f, 0.0f, 0.0f};
  btMatrix3x3 last_basis;
  bool last_basis_known = false;

  std::vector<Pair> trigger_pairs;  // sorted: (trigger shape, solid shape)
  std::vector<Pair> contact_pairs;  // sorted: (lower handle, higher handle)
  std::vector<PhysicsEvent> events;

  explicit Impl(glm::vec3 g) : gravity(g) {
    filter.impl = this;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(bt(g));
  }

  ~Impl() {
    for (auto& b : bodies)
      if (b.used && b.in_world) world.removeRigidBody(b.rb.get());
  }

  BodySlot* find(BodyId id) {
    if (!id || id.index >= bodies.size()) return nullptr;
    BodySlot& b = bodies[id.index];
    return b.used && b.generation == id.generation ? &b : nullptr;
  }
  const BodySlot* find(BodyId id) const { return const_cast<Impl*>(this)->find(id); }
  ShapeSlot* find(ShapeId id) {
    if (!id || id.index >= shapes.size()) return nullptr;
    ShapeSlot& s = shapes[id.index];
    return s.used && s.generation == id.generation ? &s : nullptr;
  }
  const ShapeSlot* find(ShapeId id) const { return const_cast<Impl*>(this)->find(id); }
  BodyId id_of(const BodySlot& b) const {
    return BodyId{static_cast<std::uint32_t>(&b - bodies.data()), b.generation};
  }

  BodyMotion motion(const BodySlot& b) const {
    if (b.kinematic) return BodyMotion::kinematic;
    if (b.mass <= 0.0f) return BodyMotion::static_body;
    return b.has_mesh(shapes) ? BodyMotion::kinematic : BodyMotion::dynamic;
  }

  bool may_interact(const BodySlot& x, const BodySlot& y) const {
    if (x.trigger && y.trigger) return false;
    if (!x.filter.meets(y.filter)) return false;
    BodyMotion mx = motion(x), my = motion(y);
    if ((x.filter.ignores_static && my == BodyMotion::static_body) ||
        (y.filter.ignores_static && mx == BodyMotion::static_body))
      return false;
    if (x.trigger || y.trigger) return !(mx == BodyMotion::static_body && my == BodyMotion::static_body);
    return mx == BodyMotion::dynamic || my == BodyMotion::dynamic;
  }

  template <class Slot>
  static std::uint32_t allocate(std::vector<Slot>& slots, std::vector<std::uint32_t>& free_list) {
    std::uint32_t index;
    if (!free_list.empty()) {
      index = free_list.back();
      free_list.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots.size());
      slots.emplace_back();
    }
    Slot& s = slots[index];
    s.used = true;
    if (++s.generation == 0) s.generation = 1;
    return index;
  }

  // Builds the collision shape of a definition, or explains why it cannot.
  std::string build_shape(const CollisionShapeDef& def, ShapeSlot& out) {
    if (!finite(def.offset) || !finite(def.rotation)) return "shape pose is not a finite number";
    switch (def.type) {
      case ShapeType::box: {
        if (!finite(def.half_extents)) return "box size is not a finite number";
        glm::vec3 h{size_of(def.half_extents.x), size_of(def.half_extents.y), size_of(def.half_extents.z)};
        auto box = std::make_unique<btBoxShape>(bt(h));
        // The margin lies inside the box; small boxes need a smaller one to keep their size.
        box->setMargin(std::min(0.04f, 0.25f * std::min({h.x, h.y, h.z})));
        out.shape = std::move(box);
        return {};
      }
      case ShapeType::sphere:
        if (!std::isfinite(def.radius)) return "sphere radius is not a finite number";
        out.shape = std::make_unique<btSphereShape>(size_of(def.radius));
        return {};
      case ShapeType::capsule: {
        if (!std::isfinite(def.radius) || !std::isfinite(def.height)) return "capsule size is not a finite number";
        float r = size_of(def.radius);
        float cylinder = std::max(0.0f, std::fabs(def.height) - 2.0f * r);
        if (def.axis == 0)
          out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
        else if (def.axis == 2)
          out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
        else if (def.axis == 1)
          out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
        else
          return "capsule axis " + std::to_string(def.axis) + " is not 0, 1 or 2";
        return {};
      }
      case ShapeType::mesh: {
        if (def.indices.empty() || def.indices.size() % 3 != 0)
          return "mesh needs three indices per triangle and at least one triangle (got " +
                 std::to_string(def.indices.size()) + " indices)";
        for (std::size_t i = 0; i < def.indices.size(); ++i)
          if (def.indices[i] >= def.vertices.size())
            return "mesh index " + std::to_string(i) + " is " + std::to_string(def.indices[i]) + ", past the " +
                   std::to_string(def.vertices.size()) + " vertices";
        for (std::size_t i = 0; i < def.vertices.size(); ++i)
          if (!finite(def.vertices[i])) return "mesh vertex " + std::to_string(i) + " is not a finite number";
        out.mesh = std::make_unique<btTriangleMesh>();
        for (std::size_t i = 0; i < def.indices.size(); i += 3)
          out.mesh->addTriangle(bt(def.vertices[def.indices[i]]), bt(def.vertices[def.indices[i + 1]]),
                                bt(def.vertices[def.indices[i + 2]]), true);
        out.shape = std::make_unique<btBvhTriangleMeshShape>(out.mesh.get(), true);
        out.is_mesh = true;
        return {};
      }
    }
    return "unknown shape type";
  }

  void update_mass(BodySlot& b) {
    btVector3 inertia(0, 0, 0);
    float m = 0.0f;
    if (motion(b) == BodyMotion::dynamic) {
      m = std::max(b.mass, kMinDynamicMass);
      if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(m, inertia);
    }
    b.rb->setMassProps(m, inertia);
    b.rb->updateInertiaTensor();
    b.rb->setGravity(b.gravity && m > 0.0f ? bt(gravity) : btVector3(0, 0, 0));
  }

  void apply_flags(BodySlot& b) {
    int flags = b.rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                               btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (motion(b) == BodyMotion::kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.rb->setCollisionFlags(flags);
    // Nothing sleeps: a resting body inside a trigger must keep reporting stay.
    b.rb->forceActivationState(DISABLE_DEACTIVATION);
  }

  void mark_bounds_stale(BodySlot& b) {
    b.box_known = false;
    solids_indexed = false;
    if (!b.in_world || b.bounds_stale) return;
    b.bounds_stale = true;
    b.stale_mark = ++stale_marks;
    const Stale entry{static_cast<std::uint32_t>(&b - bodies.data()), b.stale_mark};
    // Queries leave entries behind in the list they did not walk; without steps those would pile up.
    if (stale_bounds.size() + stale_solids.size() >= compact_stale_at) {
      auto gone = [&](const Stale& e) { return !current(e); };
      std::erase_if(stale_bounds, gone);
      std::erase_if(stale_solids, gone);
      compact_stale_at = std::max<std::size_t>(64, 2 * (stale_bounds.size() + stale_solids.size()));
    }
    stale_bounds.push_back(entry);
    if (!b.trigger) stale_solids.push_back(entry);
  }
  // Brings the bounds of moved bodies up to date where the step would not work them out itself.
  void refresh_bounds_for_step() {
    solids_indexed = false;
    for (const Stale& e : stale_bounds) {
      if (!current(e)) continue;
      BodySlot& b = bodies[e.index];
      b.bounds_stale = false;
      if (b.in_world && !b.rb->isActive()) world.updateSingleAabb(b.rb.get());
    }
    stale_bounds.clear();
    stale_solids.clear();
  }
  // A query only needs right bounds where it looks: stale bounds elsewhere at worst add a candidate that the
  // exact test then drops, but stale bounds of a body that moved into the query's box would hide it. So only
  // bodies the query can report whose new bounds reach into its box are brought up to date now, in the order
  // they went stale.
  void refresh_bounds_within(const btVector3& lo, const btVector3& hi, bool include_sensors) {
    if (!include_sensors && stale_solids.size() >= kIndexFrom) {
      if (!solids_indexed) index_solids();
      found.clear();
      // One slab more below: the low reach of a body whose bounds meet the query lies at most `widest` below
      // it.
      const std::uint32_t below = slab_of(lo.x() - widest);
      const std::uint32_t first = below > 0 ? below - 1 : 0, last = slab_of(hi.x());
      for (std::uint32_t j = slab_start[first]; j < slab_start[last + 1]; ++j) {
        const std::uint32_t i = slab_entries[j];
        if (!current(stale_solids[i])) continue;
        BodySlot& b = bodies[stale_solids[i].index];
        know_box(b);
        if (TestAabbAgainstAabb2(b.box_min, b.box_max, lo, hi)) found.push_back(i);
      }
      std::sort(found.begin(), found.end());
      for (std::uint32_t i : found) {
        BodySlot& b = bodies[stale_solids[i].index];
        b.bounds_stale = false;
        world.updateSingleAabb(b.rb.get());
      }
      return;
    }
    std::vector<Stale>& list = include_sensors ? stale_bounds : stale_solids;
    if (!include_sensors) solids_indexed = false;  // places in the list move
    std::size_t kept = 0;
    for (const Stale& e : list) {
      if (!current(e)) continue;
      BodySlot& b = bodies[e.index];
      bool refresh = b.in_world;
      if (refresh) {
        // Several queries between two steps (a camera's rays) look at the same stale bodies.
        know_box(b);
        refresh = TestAabbAgainstAabb2(b.box_min, b.box_max, lo, hi);
      }
      if (refresh) {
        b.bounds_stale = false;
        world.updateSingleAabb(b.rb.get());
      } else {
        list[kept++] = e;
      }
    }
    list.resize(kept);
  }

  void add_to_world(BodySlot& b) {
    if (b.in_world || !b.enabled) return;
    solids_indexed = false;
    world.addRigidBody(b.rb.get());
    b.in_world = true;
  }
  void remove_from_world(BodySlot& b) {
    if (!b.in_world) return;
    solids_indexed = false;
    world.removeRigidBody(b.rb.get());
    b.in_world = false;
  }

  // Motion changes go through a remove / add so the pair filter sees the body anew.
  void change_motion(BodySlot& b, float mass, bool kinematic) {
    dynamic_bodies_known = false;
    BodyMotion before = motion(b);
    b.mass = mass;
    b.kinematic = kinematic;
    if (motion(b) == before) {
      update_mass(b);
      return;
    }
    bool was_in = b.in_world;
    remove_from_world(b);
    apply_flags(b);
    choose_collision_shape(b);
    update_mass(b);
    b.rb->setLinearVelocity(btVector3(0, 0, 0));
    b.rb->setAngularVelocity(btVector3(0, 0, 0));
    b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
    b.force = glm::vec3(0.0f);
    if (was_in) add_to_world(b);
  }

  // A body of one shape collides through that shape itself: as the only child of a compound, every pair it is
  // in would take the slower compound path. For a kinematic body a child off the origin is taken into the
  // Bullet body's pose instead. Not for a dynamic body: that would move its centre of mass. Nor for a static
  // one: static colliders off their origin then met the cart differently and a level could no longer be
  // finished. The compound stays the record of the children and still gives the inertia, so mass and motion
  // are the same either way.
  void choose_collision_shape(BodySlot& b) {
    b.box_known = false;
    b.reach = -1.0f;
    solids_indexed = false;
    btCollisionShape* wanted = b.compound.get();
    btTransform shift = btTransform::getIdentity();
    if (b.compound->getNumChildShapes() == 1) {
      const btTransform& local = b.compound->getChildTransform(0);
      if (local == btTransform::getIdentity() || motion(b) == BodyMotion::kinematic) {
        wanted = b.compound->getChildShape(0);
        shift = local;
      }
    }
    if (b.rb->getCollisionShape() != wanted) b.rb->setCollisionShape(wanted);
    if (shift == b.shift) return;
    const btTransform undo = b.shift.inverse();
    b.rb->setWorldTransform(b.rb->getWorldTransform() * undo * shift);
    b.rb->setInterpolationWorldTransform(b.rb->getInterpolationWorldTransform() * undo * shift);
    b.shift = shift;
    b.shift_turns = !(shift.getBasis() == btMatrix3x3::getIdentity());
  }

  // The compound changed: forget cached child pairs, refresh bounds and mass.
  void shapes_changed(BodySlot& b) {
    b.compound->recalculateLocalAabb();
    choose_collision_shape(b);
    if (b.in_world) {
      broadphase.getOverlappingPairCache()->cleanProxyFromPairs(b.rb->getBroadphaseHandle(), &dispatcher);
      world.updateSingleAabb(b.rb.get());
    }
    update_mass(b);
  }

  ShapeId shape_at(const BodySlot& b, int child) const {
    if (b.shapes.size() == 1 || child < 0 || child >= static_cast<int>(b.shapes.size())) return b.shapes.front();
    return b.shapes[child];
  }

  PhysicsEvent make_event(PhysicsEventKind kind, const Pair& p) const {
    const ShapeSlot& a = shapes[p.a.index];
    const ShapeSlot& b = shapes[p.b.index];
    return PhysicsEvent{kind, p.a, p.b, a.body, b.body, a.user, b.user};
  }

  // Ends every pair that involves one of the shapes: trigger pairs exit now, contacts are forgotten.
  void end_pairs(const std::vector<ShapeId>& gone) {
    auto involved = [&](const Pair& p) {
      return std::find(gone.begin(), gone.end(), p.a) != gone.end() ||
             std::find(gone.begin(), gone.end(), p.b) != gone.end();
    };
    for (const Pair& p : trigger_pairs)
      if (involved(p)) events.push_back(make_event(PhysicsEventKind::trigger_exit, p));
    std::erase_if(trigger_pairs, involved);
    std::erase_if(contact_pairs, involved);
  }

  void free_shape(ShapeId id) {
    ShapeSlot& s = shapes[id.index];
    s.used = false;
    s.shape.reset();
    s.mesh.reset();
    s.is_mesh = false;
    free_shapes.push_back(id.index);
  }

  // Overlapping and touching pairs as the narrow phase of the last step found them.
  void collect_pairs(std::vector<Pair>& triggers, std::vector<Pair>& contacts) {
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      if (m->getNumContacts() == 0) continue;
      const BodySlot& b0 = bodies[m->getBody0()->getUserIndex()];
      const BodySlot& b1 = bodies[m->getBody1()->getUserIndex()];
      if (!may_interact(b0, b1) || b0.shapes.empty() || b1.shapes.empty()) continue;
      bool trigger = b0.trigger || b1.trigger;
      for (int k = 0; k < m->getNumContacts(); ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        if (trigger ? pt.getDistance() >= 0.0f : pt.getDistance() > kContactSlop) continue;
        ShapeId s0 = shape_at(b0, pt.m_index0), s1 = shape_at(b1, pt.m_index1);
        if (trigger)
          triggers.push_back(b0.trigger ? Pair{s0, s1} : Pair{s1, s0});
        else
          contacts.push_back(s0 < s1 ? Pair{s0, s1} : Pair{s1, s0});
      }
    }
    for (auto* list : {&triggers, &contacts}) {
      std::sort(list->begin(), list->end());
      list->erase(std::unique(list->begin(), list->end()), list->end());
    }
  }

  // Scratch lists of update_pairs(), kept between steps so a step allocates nothing once they have grown.
  std::vector<Pair> next_triggers, next_contacts, gone_pairs;

  void update_pairs() {
    std::vector<Pair>& triggers = next_triggers;
    std::vector<Pair>& contacts = next_contacts;
    triggers.clear();
    contacts.clear();
    collect_pairs(triggers, contacts);
    gone_pairs.clear();
    std::set_difference(trigger_pairs.begin(), trigger_pairs.end(), triggers.begin(), triggers.end(),
                        std::back_inserter(gone_pairs));
    for (const Pair& p : gone_pairs) events.push_back(make_event(PhysicsEventKind::trigger_exit, p));
    for (const Pair& p : triggers) {
      bool known = std::binary_search(trigger_pairs.begin(), trigger_pairs.end(), p);
      events.push_back(make_event(known ? PhysicsEventKind::trigger_stay : PhysicsEventKind::trigger_enter, p));
    }
    for (const Pair& p : contacts)
      if (!std::binary_search(contact_pairs.begin(), contact_pairs.end(), p))
        events.push_back(make_event(PhysicsEventKind::contact_enter, p));
    trigger_pairs.swap(triggers);
    contact_pairs.swap(contacts);
  }

  bool query_accepts(const btCollisionObject* o, const PhysicsQuery& q) const {
    const BodySlot& b = bodies[o->getUserIndex()];
    if (b.trigger && !q.include_sensors) return false;
    if (q.skip_dynamic && motion(b) == BodyMotion::dynamic) return false;
    return !(q.ignore && id_of(b) == q.ignore);
  }
};

PhysicsWorld::PhysicsWorld(glm::vec3 gravity) : impl_(std::make_unique<Impl>(gravity)) {}
PhysicsWorld::~PhysicsWorld() = default;

glm::vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

Result<BodyId> PhysicsWorld::create_body(const BodyDef& def) {
  auto fail = [](std::string why, std::string place = {}) {
    return Result<BodyId>(Error{"", std::move(place), std::move(why)});
  };
  if (!finite(def.position) || !finite(def.rotation) || !finite(def.velocity) || !std::isfinite(def.mass))
    return fail("body pose, velocity or mass is not a finite number");
  bool has_mesh = std::any_of(def.shapes.begin(), def.shapes.end(),
                              [](const CollisionShapeDef& s) { return s.type == ShapeType::mesh; });
  if (has_mesh && def.shapes.size() > 1) return fail("a mesh shape must be the only shape of its body");

  // Shapes first, so a bad one leaves nothing behind.
  std::vector<Impl::ShapeSlot> built(def.shapes.size());
  for (std::size_t i = 0; i < def.shapes.size(); ++i)
    if (std::string why = impl_->build_shape(def.shapes[i], built[i]); !why.empty())
      return fail(why, "shape " + std::to_string(i));

  std::uint32_t index = Impl::allocate(impl_->bodies, impl_->free_bodies);
  impl_->dynamic_bodies_known = false;
  Impl::BodySlot& b = impl_->bodies[index];
  BodyId id{index, b.generation};
  b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(def.shapes.size()));
  b.shapes.clear();
  for (std::size_t i = 0; i < def.shapes.size(); ++i) {
    std::uint32_t s = Impl::allocate(impl_->shapes, impl_->free_shapes);
    Impl::ShapeSlot& slot = impl_->shapes[s];
    std::uint32_t generation = slot.generation;
    slot = std::move(built[i]);
    slot.used = true;
    slot.generation = generation;
    slot.body = id;
    slot.user = def.shapes[i].user_data;
    b.compound->addChildShape(bt_transform(def.shapes[i].offset, def.shapes[i].rotation), slot.shape.get());
    b.shapes.push_back(ShapeId{s, generation});
  }
  b.mass = std::max(0.0f, def.mass);
  b.kinematic = def.kinematic;
  b.trigger = def.is_sensor;
  b.gravity = def.gravity;
  b.filter = def.filter;
  b.bounds_stale = false;
  b.box_known = false;
  // The slot's last body may have sat off its origin; this one starts from its own pose.
  b.shift = btTransform::getIdentity();
  b.shift_turns = false;
  b.enabled = true;
  b.in_world = false;
  b.force = glm::vec3(0.0f);

  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, b.compound.get());
  info.m_startWorldTransform = bt_transform(def.position, def.rotation);
  info.m_friction = def.friction;
  info.m_restitution = def.restitution;
  b.rb = std::make_unique<btRigidBody>(info);
  b.rb->setUserIndex(static_cast<int>(index));
  impl_->choose_collision_shape(b);
  b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  b.rb->setDamping(def.linear_damping, def.angular_damping);
  impl_->apply_flags(b);
  impl_->update_mass(b);
  set_locks(id, def.frozen.position, def.frozen.rotation);
  if (impl_->motion(b) == BodyMotion::dynamic) b.rb->setLinearVelocity(bt(def.velocity));
  impl_->add_to_world(b);
  ++impl_->live_bodies;
  return id;
}

void PhysicsWorld::remove(BodyId id) {
  Impl::BodySlot* b = impl_->find(id);
  if (!b) return;
  impl_->end_pairs(b->shapes);
  impl_->remove_from_world(*b);
  b->rb.reset();
  b->compound.reset();
  for (ShapeId s : b->shapes) impl_->free_shape(s);
  b->shapes.clear();
  b->used = false;
  impl_->free_bodies.push_back(id.index);
  impl_->dynamic_bodies_known = false;
  --impl_->live_bodies;
}

bool PhysicsWorld::valid(BodyId id) const { return impl_->find(id) != nullptr; }
bool PhysicsWorld::valid(ShapeId id) const { return impl_->find(id) != nullptr; }
std::size_t PhysicsWorld::body_count() const { return impl_->live_bodies; }

Result<ShapeId> PhysicsWorld::add_shape(BodyId id, const CollisionShapeDef& def) {
  Impl::BodySlot* b = impl_->find(id);
  auto fail = [](std::string why) { return Result<ShapeId>(Error{"", "", std::move(why)}); };
  if (!b) return fail("no such body");
  if (!b->shapes.empty() && (def.type == ShapeType::mesh || b->has_mesh(impl_->shapes)))
    return fail("a mesh shape must be the only shape of its body");
  Impl::ShapeSlot built;
  if (std::string why = impl_->build_shape(def, built); !why.empty()) return fail(why);

  std::uint32_t s = Impl::allocate(impl_->shapes, impl_->free_shapes);
  Impl::ShapeSlot& slot = impl_->shapes[s];
  std::uint32_t generation = slot.generation;
  slot = std::move(built);
  slot.used = true;
  slot.generation = generation;
  slot.body = id;
  slot.user = def.user_data;
  // A mesh decides the motion, so the body is rebuilt around it.
  bool motion_may_change = slot.is_mesh;
  if (motion_may_change) impl_->dynamic_bodies_known = false;
  bool was_in = b->in_world;
  if (motion_may_change) impl_->remove_from_world(*b);
  b->compound->addChildShape(bt_transform(def.offset, def.rotation), slot.shape.get());
  b->shapes.push_back(ShapeId{s, generation});
  if (motion_may_change) {
    impl_->apply_flags(*b);
    if (was_in) impl_->add_to_world(*b);
  }
  impl_->shapes_changed(*b);
  return ShapeId{s, generation};
}

void PhysicsWorld::remove_shape(ShapeId id) {
  Impl::ShapeSlot* s = impl_->find(id);
  if (!s) return;
  Impl::BodySlot& b = impl_->bodies[s->body.index];
  impl_->end_pairs({id});
  auto it = std::find(b.shapes.begin(), b.shapes.end(), id);
  assert(it != b.shapes.end());
  int child = static_cast<int>(it - b.shapes.begin());
  b.compound->removeChildShapeByIndex(child);  // swaps the last child into its place, as below
  *it = b.shapes.back();
  b.shapes.pop_back();
  bool was_mesh = s->is_mesh;
  if (was_mesh) impl_->dynamic_bodies_known = false;
  bool was_in = b.in_world;
  if (was_mesh) impl_->remove_from_world(b);
  impl_->free_shape(id);
  if (was_mesh) {
    impl_->apply_flags(b);
    if (was_in) impl_->add_to_world(b);
  }
  impl_->shapes_changed(b);
}

std::vector<ShapeId> PhysicsWorld::shapes(BodyId id) const {
  const Impl::BodySlot* b = impl_->find(id);
  return b ? b->shapes : std::vector<ShapeId>{};
}

BodyId PhysicsWorld::body_of(ShapeId id) const {
  const Impl::ShapeSlot* s = impl_->find(id);
  return s ? s->body : BodyId{};
}

std::uint64_t PhysicsWorld::user_data(ShapeId id) const {
  const Impl::ShapeSlot* s = impl_->find(id);
  return s ? s->user : 0;
}

void PhysicsWorld::set_shape_pose(ShapeId id, glm::vec3 offset, glm::quat rotation) {
  Impl::ShapeSlot* s = impl_->find(id);
  if (!s || !finite(offset) || !finite(rotation)) return;
  Impl::BodySlot& b = impl_->bodies[s->body.index];
  int child = static_cast<int>(std::find(b.shapes.begin(), b.shapes.end(), id) - b.shapes.begin());
  b.compound->updateChildTransform(child, bt_transform(offset, rotation), true);
  impl_->shapes_changed(b);
}

void PhysicsWorld::set_enabled(BodyId id, bool enabled) {
  Impl::BodySlot* b = impl_->find(id);
  if (!b || b->enabled == enabled) return;
  b->enabled = enabled;
  if (enabled) {
    impl_->add_to_world(*b);
  } else {
    impl_->end_pairs(b->shapes);
    impl_->remove_from_world(*b);
  }
}

void PhysicsWorld::set_filter(BodyId id, const CollisionFilter& filter) {
  Impl::BodySlot* b = impl_->find(id);
  if (!b || b->filter == filter) return;
  b->filter = filter;
  // Pairs are filtered as they form: the body goes out and back in so every pair is judged anew.
  if (b->in_world) {
    impl_->remove_from_world(*b);
    impl_->add_to_world(*b);
  }
}

CollisionFilter PhysicsWorld::filter(BodyId id) const {
  const Impl::BodySlot* b = impl_->find(id);
  return b ? b->filter : CollisionFilter{};
}

bool PhysicsWorld::enabled(BodyId id) const {
  const Impl::BodySlot* b = impl_->find(id);
  return b && b->enabled;
}

BodyMotion PhysicsWorld::motion(BodyId id) const {
  const Impl::BodySlot* b = impl_->find(id);
  return b ? impl_->motion(*b) : BodyMotion::static_body;
}

bool PhysicsWorld::is_sensor(BodyId id) const {
  const Impl::BodySlot* b = impl_->find(id);
  return b && b->trigger;
}

void PhysicsWorld::set_kinematic(BodyId id, bool kinematic) {
  if (Impl::BodySlot* b = impl_->find(id); b && b->kinematic != kinematic)
    impl_->change_motion(*b, b->mass, kinematic);
}

float PhysicsWorld::mass(BodyId id) const {
  const Impl::BodySlot* b = impl_->find(id);
  return b ? b->mass : 0.0f;
}

void PhysicsWorld::set_mass(BodyId id, float mass) {
  if (Impl::BodySlot* b = impl_->find(id); b && std::isfinite(mass) && mass != b->mass)
    impl_->change_motion(*b, std::max(0.0f, mass), b->kinematic);
}

void PhysicsWorld::set_use_gravity(BodyId id, bool gravity) {
  if (Impl::BodySlot* b = impl_->find(id); b && b->gravity != gravity) {
    b->gravity = gravity;
    impl_->update_mass(*b);
  }
}

void PhysicsWorld::set_locks(BodyId id, glm::bvec3 lock_position, glm::bvec3 lock_rotation) {
  Impl::BodySlot* b = impl_->find(id);
  if (!b) return;
  auto factor = [](glm::bvec3 locks) {
    return btVector3(locks.x ? 0.0f : 1.0f, locks.y ? 0.0f : 1.0f, locks.z ? 0.0f : 1.0f);
  };
  b->rb->setLinearFactor(factor(lock_position));
  b->rb->setAngularFactor(factor(lock_rotation));
}

void PhysicsWorld::set_damping(BodyId id, float linear, float angular) {
  if (Impl::BodySlot* b = impl_->find(id)) b->rb->setDamping(linear, angular);
}

BodyPose PhysicsWorld::pose(BodyId id) const {
  const Impl::BodySlot* b = impl_->find(id);
  if (!b) return {};
  const btTransform t = b->rb->getWorldTransform() * b->shift.inverse();
  return BodyPose{to_glm(t.getOrigin()), glm::normalize(to_glm(t.getRotation()))};
}

void PhysicsWorld::set_pose(BodyId id, glm::vec3 position, glm::quat rotation) {
  Impl::BodySlot* b = impl_->find(id);
  if (!b || !finite(position) || !finite(rotation)) return;
  // A walker's collider and its trigger are posed one after the other with the same rotation: its basis is
  // worked out once. Compared bit by bit, so a signed zero is no match.
  if (!impl_->last_basis_known || std::memcmp(&rotation, &impl_->last_rotation, sizeof rotation) != 0) {
    impl_->last_basis = btMatrix3x3(bt(glm::normalize(rotation)));
    impl_->last_rotation = rotation;
    impl_->last_basis_known = true;
  }
  btTransform t(impl_->last_basis, bt(position));
  // A body's shift is mostly a collider's centre, not turned: moving the origin gives what the full product
  // gives, and the walkers' colliders come through here every frame.
  if (!b->shift_turns)
    t.setOrigin(t(b->shift.getOrigin()));
  else
    t = t * b->shift;
  b->rb->setWorldTransform(t);
  // Kinematic bodies keep their previous interpolation pose: the step derives their velocity from the move.
  if (impl_->motion(*b) != BodyMotion::kinematic) b->rb->setInterpolationWorldTransform(t);
  impl_->mark_bounds_stale(*b);
}

glm::vec3 PhysicsWorld::velocity(BodyId id) const {
  const Impl::BodySlot* b = impl_->find(id);
  if (!b) return glm::vec3(0.0f);
  // Bullet's velocity is that of its own origin; the body's origin differs from it by the shift.
  const btTransform& t = b->rb->getWorldTransform();
  const btVector3 origin = (t * b->shift.inverse()).getOrigin();
  return to_glm(b->rb->getLinearVelocity() + b->rb->getAngularVelocity().cross(origin - t.getOrigin()));
}

void PhysicsWorld::set_velocity(BodyId id, glm::vec3 velocity) {
  Impl::BodySlot* b = impl_->find(id);
  if (b && finite(velocity) && impl_->motion(*b) == BodyMotion::dynamic) b->rb->setLinearVelocity(bt(velocity));
}

glm::vec3 PhysicsWorld::angular_velocity(BodyId id) const {
  const Impl::BodySlot* b = impl_->find(id);
  return b ? to_glm(b->rb->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::set_angular_velocity(BodyId id, glm::vec3 velocity) {
  Impl::BodySlot* b = impl_->find(id);
  if (b && finite(velocity) && impl_->motion(*b) == BodyMotion::dynamic) b->rb->setAngularVelocity(bt(velocity));
}

void PhysicsWorld::add_acceleration(BodyId id, glm::vec3 acceleration) {
  Impl::BodySlot* b = impl_->find(id);
  if (b && finite(acceleration) && impl_->motion(*b) == BodyMotion::dynamic)
    b->force += acceleration * std::max(b->mass, kMinDynamicMass);
}

void PhysicsWorld::add_force(BodyId id, glm::vec3 force) {
  Impl::BodySlot* b = impl_->find(id);
  if (b && finite(force) && impl_->motion(*b) == BodyMotion::dynamic) b->force += force;
}

void PhysicsWorld::step(double dt) {
  if (!(dt > 0.0)) return;
  auto push = [](Impl::BodySlot& b) {
    if (b.in_world && b.force != glm::vec3(0.0f)) b.rb->applyCentralForce(bt(b.force));
    b.force = glm::vec3(0.0f);
  };
  // Forces are only summed for dynamic bodies; a body that changed its motion since the list was made may
  // still hold some, so then every body is looked at.
  if (impl_->dynamic_bodies_known) {
    for (std::uint32_t i : impl_->dynamic_bodies) push(impl_->bodies[i]);
  } else {
    for (auto& b : impl_->bodies)
      if (b.used) push(b);
  }
  // The step works out the bounds of everything it simulates; bodies it leaves alone are done here.
  impl_->refresh_bounds_for_step();
  // No sub-stepping: one step of exactly dt.
  impl_->world.stepSimulation(static_cast<btScalar>(dt), 0);
  // Dynamic bodies moved after the step worked out their bounds: a query before the next step refreshes them.
  for (std::uint32_t i : impl_->dynamic_list())
    if (impl_->bodies[i].in_world) impl_->mark_bounds_stale(impl_->bodies[i]);
  impl_->update_pairs();
}

PhysicsStats PhysicsWorld::stats() const {
  // The pair cache lets go of pairs that drifted apart over a few steps; only bounds that overlap now count.
  std::size_t bounds = 0;
  const btBroadphasePairArray& pairs = impl_->broadphase.getOverlappingPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i)
    bounds += TestAabbAgainstAabb2(pairs[i].m_pProxy0->m_aabbMin, pairs[i].m_pProxy0->m_aabbMax,
                                   pairs[i].m_pProxy1->m_aabbMin, pairs[i].m_pProxy1->m_aabbMax);
  return {bounds, impl_->trigger_pairs.size(), impl_->contact_pairs.size()};
}

std::vector<PhysicsEvent> PhysicsWorld::take_events() { return std::exchange(impl_->events, {}); }
void PhysicsWorld::take_events(std::vector<PhysicsEvent>& into) {
  into.clear();
  into.swap(impl_->events);
}
bool PhysicsWorld::has_events() const { return !impl_->events.empty(); }

std::optional<RayHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                            const PhysicsQuery& query) const {
  float length = glm::length(direction);
  if (!(length > 1e-6f) || !(max_distance > 0.0f) || !finite(origin) || !std::isfinite(max_distance))
    return std::nullopt;
  glm::vec3 dir = direction / length;
  btVector3 from = bt(origin), to = bt(origin + dir * max_distance);
  {
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    impl_->refresh_bounds_within(lo, hi, query.include_sensors);
  }

  struct Callback : btCollisionWorld::RayResultCallback {
    const Impl* impl;
    const PhysicsQuery* query;
    int child = -1;
    btVector3 normal;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return impl->query_accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), *query);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
      // Bullet reports only hits closer than the best so far.
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      normal = normal_in_world ? r.m_hitNormalLocal
                               : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return r.m_hitFraction;
    }
  } callback;
  callback.impl = impl_.get();
  callback.query = &query;
  impl_->world.rayTest(from, to, callback);
  if (!callback.hasHit()) return std::nullopt;

  const Impl::BodySlot& b = impl_->bodies[callback.m_collisionObject->getUserIndex()];
  RayHit hit;
  hit.body = impl_->id_of(b);
  hit.shape = impl_->shape_at(b, callback.child);
  hit.user_data = impl_->shapes[hit.shape.index].user;
  hit.distance = callback.m_closestHitFraction * max_distance;
  hit.point = origin + dir * hit.distance;
  hit.normal = glm::normalize(to_glm(callback.normal));
  return hit;
}

std::vector<ShapeId> PhysicsWorld::overlap_sphere(glm::vec3 center, float radius, const PhysicsQuery& query) const {
  if (!finite(center) || !(radius > 0.0f) || !std::isfinite(radius)) return {};
  impl_->refresh_bounds_within(bt(center - glm::vec3(radius)), bt(center + glm::vec3(radius)), query.include_sensors);
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));

  struct Callback : btCollisionWorld::ContactResultCallback {
    const Impl* impl;
    const PhysicsQuery* query;
    const btCollisionObject* probe;
    std::vector<ShapeId> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return impl->query_accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), *query);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
      if (cp.getDistance() > 0.0f) return 0;
      bool probe_first = w0->getCollisionObject() == probe;
      const btCollisionObject* other = probe_first ? w1->getCollisionObject() : w0->getCollisionObject();
      found.push_back(impl->shape_at(impl->bodies[other->getUserIndex()], probe_first ? index1 : index0));
      return 0;
    }
  } callback;
  callback.impl = impl_.get();
  callback.query = &query;
  callback.probe = &probe;
  impl_->world.contactTest(&probe, callback);
  std::sort(callback.found.begin(), callback.found.end());
  callback.found.erase(std::unique(callback.found.begin(), callback.found.end()), callback.found.end());
  return callback.found;
}

}  // namespace engine
