/*
 * Replays the mall's physics and crowd directly on Bullet and Detour, to compare with the game's
 * own systems. capture() turns a live world into plain data: walkers, routes, and bodies with an
 * optional leader that moves them. RawMall builds its own simulation from that data, and each
 * frame runs the physics steps that are due and then moves the crowd. Bodies refer to walkers,
 * routes and other bodies by index, so the order of those lists must not change. The navigation
 * mesh is borrowed by pointer and must outlive both the captured data and the RawMall.
 */
#include "bench/mall/raw_mall.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh_impl.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/world.h"
#include "packages/waypoint/path_mover.h"
#include "packages/waypoint/waypoint_path.h"

namespace bench {

using engine::BodyMotion;
using Leader = RawPopulation::Leader;

// Bodies without shapes are left out, since they exist to lead others and collide with nothing.
int RawPopulation::count(BodyMotion m, bool t) const {
  return static_cast<int>(std::count_if(bodies.begin(), bodies.end(), [&](const Body& b) {
    return !b.parts.empty() && b.motion == m && b.trigger == t;
  }));
}

namespace {

// Uses dynamic_cast, so components of a derived type are found as well.
template <class T>
std::vector<T*> active(const engine::World& world) {
  std::vector<T*> out;
  for (engine::Component* c : world.components())
    if (c->active_and_enabled())
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  return out;
}

// Multiplies local scales axis by axis up to the root and ignores rotations between the levels. A
// parent of (2, 2, 2) and a child of (1, 0.5, 1) give (2, 1, 2).
glm::vec3 world_scale(const engine::SceneObject& o) {
  glm::vec3 scale(1.0f);
  for (const engine::SceneObject* p = &o; p; p = p->parent()) scale *= p->local_scale();
  return scale;
}

// Pose of `o` in the frame of `leader`.
void relative(const engine::SceneObject& leader, const engine::SceneObject& o, glm::vec3& offset,
              glm::quat& turn) {
  // follow() does the reverse: it turns the offset by the leader's rotation and adds the leader's
  // position.
  const glm::quat inv = glm::inverse(leader.rotation());
  offset = inv * (o.position() - leader.position());
  turn = inv * o.rotation();
}

}  // namespace

// The order matters: walkers and routes come first so that bodies can find their leaders, and
// rigid bodies come before colliders so that colliders can join them.
RawPopulation capture(const engine::World& world,
                      const std::map<const engine::NavAgent*, std::vector<glm::vec3>>& targets) {
  RawPopulation pop;
  if (auto* nav = world.service<engine::NavSystem>(); nav && nav->mesh()) {
    // A borrowed pointer; the navigation system keeps ownership. Without a mesh it stays unset and
    // RawMall makes no crowd.
    pop.navmesh = nav->mesh()->impl().mesh.get();
    pop.focus = nav->focus();
    pop.near_distance = nav->near_distance();
  }

  std::map<const engine::NavAgent*, int> walker_of;
  for (engine::NavAgent* a : active<engine::NavAgent>(world)) {
    // An agent off the mesh is not captured, so colliders below it find no walker to follow.
    if (!a->on_mesh()) continue;
    RawPopulation::Walker w{a->object().position(), {},         a->radius, a->height, a->speed, a->acceleration,
                            a->params().avoidance};
    // The first entry is the walker's starting place, so at least two are needed before there is
    // somewhere to go. Seen places S, A, B become the targets B, S, A.
    if (auto it = targets.find(a); it != targets.end() && it->second.size() > 1) {
      // Head for where the twin is heading, then round its earlier destinations.
      const auto& seen = it->second;
      w.targets.push_back(seen.back());
      w.targets.insert(w.targets.end(), seen.begin(), seen.end() - 1);
    }
    walker_of[a] = static_cast<int>(pop.walkers.size());
    pop.walkers.push_back(std::move(w));
  }
  std::map<const pkg::PathMover*, int> route_of;
  for (pkg::PathMover* m : active<pkg::PathMover>(world)) {
    if (!m->path) continue;
    route_of[m] = static_cast<int>(pop.routes.size());
    // Starts at the distance the mover has already covered, so the replay continues from the
    // captured moment.
    pop.routes.push_back({m->path->points(), m->path->loop || m->loop, m->speed, m->distance_along()});
  }

  // Moving things follow what moves them in the game; everything else stays put.
  auto lead = [&](RawPopulation::Body& b, const engine::SceneObject& o) {
    // A route is tried before a walker, so something below both follows the route.
    if (auto* m = o.find_component_above<pkg::PathMover>(); m && route_of.count(m)) {
      b.leader = Leader::route;
      b.leader_index = route_of[m];
      relative(m->object(), o, b.offset, b.turn);
    } else if (auto* a = o.find_component_above<engine::NavAgent>(); a && walker_of.count(a)) {
      b.leader = Leader::walker;
      b.leader_index = walker_of[a];
      // Kept in world axes, unlike the offset from a route, because a captured walker has a
      // position but no facing.
      b.offset = o.position() - a->object().position();
      // A walker standing at a window or a bench never moves: its colliders stay as the game has them (a
      // static collider turns kinematic only once it is moved).
      if (pop.walkers[static_cast<std::size_t>(b.leader_index)].targets.empty()) return;
    }
    // follow() sets the pose of a led body directly, so Bullet must treat it as kinematic and not
    // move it itself.
    if (b.leader != Leader::none) b.motion = BodyMotion::kinematic;
  };

  const auto* physics = world.service<engine::PhysicsSystem>();
  auto filter_of = [&](engine::BodyId id) {
    // Without a physics service the default filter is used.
    return physics ? physics->simulation().filter(id) : engine::CollisionFilter{};
  };
  std::map<const engine::RigidBody*, int> body_of;
  for (engine::RigidBody* r : active<engine::RigidBody>(world)) {
    if (!r->body_id()) continue;
    RawPopulation::Body b;
    b.motion = r->def().kinematic ? BodyMotion::kinematic : BodyMotion::dynamic;
    b.filter = filter_of(r->body_id());
    b.mass = r->def().mass;
    b.position = r->object().position();
    b.rotation = r->object().rotation();
    // Only kinematic bodies get a leader; a dynamic one is moved by the simulation.
    if (r->def().kinematic) lead(b, r->object());
    // The index is noted before the push, so it equals the place the body is about to take.
    body_of[r] = static_cast<int>(pop.bodies.size());
    pop.bodies.push_back(std::move(b));
  }
  for (engine::CollisionShape* c : active<engine::CollisionShape>(world)) {
    if (!c->in_simulation()) continue;
    const engine::SceneObject& o = c->object();
    // The scale is built into the shape, as bodies carry a position and a rotation but no scale.
    engine::Result<engine::CollisionShapeDef> made = c->make_shape(world_scale(o));
    if (!made) continue;
    engine::CollisionShapeDef& shape = *made;
    engine::RigidBody* r = c->body();
    // Solid, non-mesh colliders become parts of their rigid body. Sensors need a body of their own
    // because the trigger flag applies to a whole body, and meshes are kept apart as well.
    if (r && !c->sensor && shape.type != engine::ShapeType::mesh && body_of.count(r)) {
      glm::vec3 offset;
      glm::quat turn;
      relative(r->object(), o, offset, turn);
      // Places the shape in the body's frame: its own offset is turned with the collider, then
      // added to the collider's. With the collider at (1, 0, 0), turned 90 degrees about +Y, a
      // shape offset of (0, 0, 1) ends at (2, 0, 0).
      shape.offset = offset + turn * shape.offset;
      shape.rotation = turn * shape.rotation;
      pop.bodies[body_of[r]].parts.push_back({shape});
      continue;
    }
    RawPopulation::Body b;
    b.parts.push_back({shape});
    b.trigger = c->sensor;
    b.filter = filter_of(c->own_body_id());
    // A static collider that has been moved is kinematic in the game from then on.
    if (physics && physics->simulation().motion(c->own_body_id()) == BodyMotion::kinematic)
      b.motion = BodyMotion::kinematic;
    b.position = o.position();
    b.rotation = o.rotation();
    if (r && body_of.count(r)) {
      b.motion = BodyMotion::kinematic;
      b.leader = Leader::body;
      // The rigid bodies were all listed before this loop, so a leader has a lower index than its
      // follower. follow() depends on that.
      b.leader_index = body_of[r];
      relative(r->object(), o, b.offset, b.turn);
    } else {
      lead(b, o);
    }
    pop.bodies.push_back(std::move(b));
  }
  return pop;
}

namespace {

btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::vec3 to_glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// glm's constructor takes w first, Bullet's takes it last.
glm::quat to_glm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

// The pairs a game needs and no more, as the game's simulation decides them: triggers sense solids but not
// other triggers, solids meet when one of them is dynamic, two static bodies never meet, and collision layers
// keep apart what has nothing to say to each other.
bool may_interact(const RawPopulation::Body& x, const RawPopulation::Body& y) {
  if (x.trigger && y.trigger) return false;
  if (!x.filter.meets(y.filter)) return false;
  // Checked both ways round, as either body may be the one that ignores static ones.
  if ((x.filter.ignores_static && y.motion == BodyMotion::static_body) ||
      (y.filter.ignores_static && x.motion == BodyMotion::static_body))
    return false;
  // A trigger needs one side that is not static, so a kinematic walker meets a static trigger zone
  // although neither is dynamic.
  if (x.trigger || y.trigger) return !(x.motion == BodyMotion::static_body && y.motion == BodyMotion::static_body);
  // Two kinematic solids are not paired, nor is a kinematic one with a static one: neither could
  // be pushed.
  return x.motion == BodyMotion::dynamic || y.motion == BodyMotion::dynamic;
}

// A point `distance` metres along a route, and the way it faces there.
void route_pose(const pkg::PathShape& shape, float distance, glm::vec3& at, glm::quat& facing) {
  // Looks 1 m ahead and keeps the turn about +Y, so a slope does not tilt the follower.
  at = shape.position_at(distance);
  const glm::vec3 d = shape.position_at(distance + 1.0f) - at;
  facing = glm::angleAxis(std::atan2(d.x, d.z), glm::vec3(0, 1, 0));
}

constexpr float kSearchExtents[3] = {2.0f, 4.0f, 2.0f};  // [m] half box matched to the mesh
constexpr float kReached = 0.5f;                       // [m] a patrol point counts as reached this close
constexpr float kMaxAgentRadius = 1.0f;  // [m]
// Counted from zero, so this is the row {7, 2, 3} of the table in place_walkers().
constexpr unsigned char kAvoidancePreset = 2;
constexpr float kContactSlop = 0.01f;  // [m] solids this close count as touching, as in the game's count

}  // namespace

// Owns the Bullet world, the Detour crowd and the state that ties them together. The arrays about
// walkers run in parallel and share one index, as do those about routes.
struct RawMall::Impl {
  // Each of these is needed by the world declared after them. Members are destroyed in reverse
  // order, so the world goes before its parts.
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  // Decides in place of Bullet's default group and mask test. The broadphase asks when it is about
  // to add a pair, and the user index of each object must be its place in `bodies`.
  struct Filter : btOverlapFilterCallback {
    const Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
      const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
      return may_interact(impl->bodies[o0->getUserIndex()].def, impl->bodies[o1->getUserIndex()].def);
    }
  } filter;
  // Owns the shapes; bodies and compounds hold plain pointers to them. Declared before `bodies`,
  // so the shapes are still there while the bodies are destroyed.
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btTriangleMesh>> meshes;

  struct Live {
    RawPopulation::Body def;
    std::unique_ptr<btRigidBody> rb;  // none for a body without shapes (it still leads its followers)
    // The pose of the body's own frame, before `shift`. follow() updates it for led bodies; for
    // others it stays at the starting pose.
    btTransform pose;
    btTransform shift = btTransform::getIdentity();  // of the Bullet body in the body's frame
  };
  std::vector<Live> bodies;
  std::vector<RawPopulation::Route> routes;
  std::vector<pkg::PathShape> route_shapes;
  // Metres along each route. It keeps growing and is not wrapped here.
  std::vector<float> route_at;

  struct FreeCrowd {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
  };
  std::unique_ptr<dtCrowd, FreeCrowd> crowd;
  std::vector<RawPopulation::Walker> walkers;
  std::vector<int> agent;           // crowd index per walker, -1 when not placed
  std::vector<std::size_t> heading;  // target index per walker
  std::vector<float> travel;
  std::vector<glm::vec3> last;
  std::vector<char> far;  // per walker: walking with the light work
  std::optional<glm::vec3> focus;
  float near_distance = 0.0f;

  double accumulator = 0.0;
  // Adds up over steps, so one pair that touches for ten steps counts ten times.
  long seen = 0;
  engine::PhysicsStats last_step;

  // The world holds plain pointers to the bodies, so they are taken out while both still exist.
  ~Impl() {
    for (Live& b : bodies)
      if (b.rb) world.removeRigidBody(b.rb.get());
  }

  // Builds the Bullet shape and keeps it in `shapes`; the returned pointer is not the caller's to
  // delete.
  btCollisionShape* make(const engine::CollisionShapeDef& d) {
    std::unique_ptr<btCollisionShape> s;
    switch (d.type) {
      case engine::ShapeType::box: {
        auto box = std::make_unique<btBoxShape>(bt(d.half_extents));
        // The margin is limited to a quarter of the thinnest half extent, so it stays small beside
        // a thin box: 0.02 gives 0.005, while 1.0 keeps 0.04.
        box->setMargin(std::min(0.04f, 0.25f * std::min({d.half_extents.x, d.half_extents.y, d.half_extents.z})));
        s = std::move(box);
        break;
      }
      case engine::ShapeType::sphere: s = std::make_unique<btSphereShape>(d.radius); break;
      case engine::ShapeType::capsule: {
        // `height` includes both round ends and Bullet wants the part between them: height 1.8 and
        // radius 0.3 give 1.2. A height below two radii gives 0, which leaves a sphere.
        const float cylinder = std::max(0.0f, d.height - 2.0f * d.radius);
        if (d.axis == 0) s = std::make_unique<btCapsuleShapeX>(d.radius, cylinder);
        else if (d.axis == 2) s = std::make_unique<btCapsuleShapeZ>(d.radius, cylinder);
        else s = std::make_unique<btCapsuleShape>(d.radius, cylinder);
        break;
      }
      case engine::ShapeType::mesh: {
        auto mesh = std::make_unique<btTriangleMesh>();
        // Reads whole triangles; one or two leftover indices are ignored.
        for (std::size_t i = 0; i + 2 < d.indices.size(); i += 3)
          mesh->addTriangle(bt(d.vertices[d.indices[i]]), bt(d.vertices[d.indices[i + 1]]),
                            bt(d.vertices[d.indices[i + 2]]), true);
        s = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        // The shape refers to the triangle data without owning it, so the mesh has to be kept as
        // long as the shape is in use.
        meshes.push_back(std::move(mesh));
        break;
      }
    }
    shapes.push_back(std::move(s));
    return shapes.back().get();
  }

  // Appends the body and its Bullet counterpart but does not put it into the world. A body without
  // parts gets no Bullet body, yet it still takes a place in the list, so indices from capture()
  // stay valid.
  void add_body(const RawPopulation::Body& def) {
    Live live{def, nullptr, btTransform(bt(def.rotation), bt(def.position))};
    if (!def.parts.empty()) {
      btCollisionShape* shape = nullptr;
      const engine::CollisionShapeDef& first = def.parts.front().shape;
      const btTransform local(bt(first.rotation), bt(first.offset));
      // One shape collides through itself: at the origin always, off the origin for kinematic bodies by
      // taking its pose into the body's. Static and dynamic bodies keep a compound for an off-origin shape.
      if (def.parts.size() == 1 && (local == btTransform::getIdentity() || def.motion == BodyMotion::kinematic)) {
        shape = make(first);
        live.shift = local;
      } else {
        // The compound refers to its child shapes, which make() has stored in `shapes`.
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(def.parts.size()));
        for (const auto& p : def.parts)
          compound->addChildShape(btTransform(bt(p.shape.rotation), bt(p.shape.offset)), make(p.shape));
        shapes.push_back(std::move(compound));
        shape = shapes.back().get();
      }
      const bool dynamic = def.motion == BodyMotion::dynamic;
      // Bullet takes zero mass as not moved by forces, so a dynamic body needs a small positive
      // mass even if its definition says 0.
      const float mass = dynamic ? std::max(def.mass, 1e-4f) : 0.0f;
      btVector3 inertia(0, 0, 0);
      if (dynamic) shape->calculateLocalInertia(mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
      // The shift places the Bullet body where the shape belongs; follow() applies the same
      // product when it moves the body.
      info.m_startWorldTransform = live.pose * live.shift;
      live.rb = std::make_unique<btRigidBody>(info);
      // Set before the push below, so the size of the list is the index this body will have. The
      // pair filter relies on it.
      live.rb->setUserIndex(static_cast<int>(bodies.size()));
      int flags = live.rb->getCollisionFlags();
      if (def.motion == BodyMotion::kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      // Overlaps are still reported but push nothing. read_pairs() tells triggers from solids by
      // this flag.
      if (def.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      live.rb->setCollisionFlags(flags);
      // Nothing sleeps in the game: a body resting in a trigger keeps reporting.
      live.rb->forceActivationState(DISABLE_DEACTIVATION);
    }
    bodies.push_back(std::move(live));
  }

  // Bodies join the world once all are listed: the pair filter reads them by index.
  void add_to_world() {
    for (Live& b : bodies)
      if (b.rb) world.addRigidBody(b.rb.get());
  }

  // Fills the arrays for all walkers before anything can end the setup. An agent of -1 marks a
  // walker without a place in the crowd, which then stays at its captured position.
  void place_walkers(const RawPopulation& pop) {
    walkers = pop.walkers;
    agent.assign(walkers.size(), -1);
    heading.assign(walkers.size(), 0);
    travel.assign(walkers.size(), 0.0f);
    last.assign(walkers.size(), glm::vec3(0.0f));
    far.assign(walkers.size(), 0);
    focus = pop.focus;
    near_distance = pop.near_distance;
    if (!pop.navmesh || walkers.empty()) return;
    crowd.reset(dtAllocCrowd());
    // The game's crowd: room for engine::NavSystem::kCrowdCapacity agents, a neighbour grid sized for agents up
    // to 1 m, and its four avoidance presets, the walkers using the third.
    crowd->init(engine::NavSystem::kCrowdCapacity, kMaxAgentRadius, static_cast<dtNavMesh*>(pop.navmesh));
    static constexpr unsigned char kPresets[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i) {
      // Starts from preset 0 for the fields not set here. The first pass changes preset 0 itself,
      // but those four fields are written anew for each preset.
      dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
      avoid.velBias = 0.5f;
      avoid.adaptiveDivs = kPresets[i][0];
      avoid.adaptiveRings = kPresets[i][1];
      avoid.adaptiveDepth = kPresets[i][2];
      crowd->setObstacleAvoidanceParams(i, &avoid);
    }
    for (std::size_t i = 0; i < walkers.size(); ++i) {
      const auto& w = walkers[i];
      const dtCrowdAgentParams p = params(i);
      float at[3];
      dtPolyRef ref = 0;
      // Passes the vector as three consecutive floats. A result of 0 in `ref` means that no
      // polygon lies in the search box.
      crowd->getNavMeshQuery()->findNearestPoly(&w.position.x, kSearchExtents, crowd->getFilter(0), &ref, at);
      if (!ref) continue;
      agent[i] = crowd->addAgent(at, &p);
      // Uses the point on the mesh, so the shift onto it does not count as travel.
      last[i] = glm::vec3(at[0], at[1], at[2]);
      if (agent[i] >= 0 && !w.targets.empty()) head_for(i);
    }
  }

  // The game's agent parameters; far walkers sample no avoidance and take no visibility shortcuts.
  dtCrowdAgentParams params(std::size_t i) const {
    const auto& w = walkers[i];
    dtCrowdAgentParams p{};
    p.radius = w.radius;
    p.height = w.height;
    p.maxAcceleration = w.acceleration;
    p.maxSpeed = w.speed;
    // For a radius of 0.3 m, neighbours are looked for within 3.6 m when near and 1.2 m when far.
    p.collisionQueryRange = w.radius * (far[i] ? 4.0f : 12.0f);
    p.pathOptimizationRange = w.radius * 30.0f;
    p.separationWeight = w.avoidance ? 2.0f : 0.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
    if (!far[i]) p.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
    if (w.avoidance) p.updateFlags |= DT_CROWD_SEPARATION;
    if (w.avoidance && !far[i]) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = kAvoidancePreset;
    return p;
  }

  // The game's rule for who is far from the focus, with its slack.
  void judge_distance() {
    // Without a focus nobody is far, and each walker keeps the full work.
    if (!focus) return;
    for (std::size_t i = 0; i < walkers.size(); ++i) {
      if (agent[i] < 0) continue;
      const float* at = crowd->getAgent(agent[i])->npos;
      const float d = glm::distance(glm::vec2(at[0], at[2]), glm::vec2(focus->x, focus->z));
      // A near walker turns far beyond the near distance plus the slack, and turns near again at
      // the near distance. With 20 m and a slack of 2 m, one at 21 m keeps its state, so walkers
      // on the border do not switch every frame.
      const bool now = far[i] ? d > near_distance : d > near_distance + engine::NavCrowd::kFarSlack;
      if (now == static_cast<bool>(far[i])) continue;
      far[i] = now;
      const dtCrowdAgentParams p = params(i);
      crowd->updateAgentParameters(agent[i], &p);
    }
  }

  // Needs a walker that is in the crowd and has targets. If no polygon lies near the target, no
  // new request is made.
  void head_for(std::size_t i) {
    const glm::vec3& t = walkers[i].targets[heading[i]];
    float at[3];
    dtPolyRef ref = 0;
    crowd->getNavMeshQuery()->findNearestPoly(&t.x, kSearchExtents, crowd->getFilter(0), &ref, at);
    if (ref) crowd->requestMoveTarget(agent[i], ref, at);
  }

  glm::vec3 walker_position(int i) const {
    if (agent[i] < 0) return walkers[i].position;
    const float* p = crowd->getAgent(agent[i])->npos;
    return {p[0], p[1], p[2]};
  }

  // Moves led bodies in list order. The leader of a body comes earlier in the list, so its new
  // pose is ready when the follower reads it.
  void follow() {
    for (Live& b : bodies) {
      const RawPopulation::Body& d = b.def;
      glm::vec3 at;
      // Stays the identity for bodies led by a walker, as just their position is tracked.
      glm::quat facing(1, 0, 0, 0);
      switch (d.leader) {
        case Leader::none: continue;
        case Leader::walker: at = walker_position(d.leader_index) + d.offset; break;
        case Leader::route: {
          route_pose(route_shapes[d.leader_index], route_at[d.leader_index], at, facing);
          at += facing * d.offset;
          facing = facing * d.turn;
          break;
        }
        case Leader::body: {
          const Live& l = bodies[d.leader_index];
          // Removing the shift turns Bullet's pose back into the frame that the offsets were
          // captured in. A leader without shapes has just its stored pose.
          const btTransform t = l.rb ? l.rb->getWorldTransform() * l.shift.inverse() : l.pose;
          const glm::quat r = to_glm(t.getRotation());
          at = to_glm(t.getOrigin()) + r * d.offset;
          facing = r * d.turn;
          break;
        }
      }
      b.pose = btTransform(bt(facing), bt(at));
      if (b.rb) b.rb->setWorldTransform(b.pose * b.shift);
    }
  }

  // Leaders advance before their bodies follow, and pairs are read after the simulation has found
  // them. Walkers move in walk(), so their bodies take the positions left by the last crowd
  // update.
  void step() {
    for (std::size_t i = 0; i < routes.size(); ++i) route_at[i] += routes[i].speed * static_cast<float>(kStep);
    follow();
    // With zero substeps Bullet advances once by exactly this time, without its own accumulator;
    // frame() already cuts time into fixed steps.
    world.stepSimulation(static_cast<btScalar>(kStep), 0);
    read_pairs();
  }

  // What any user of triggers and contacts reads after a step: the touching pairs.
  void read_pairs() {
    // Cleared on each step, while `seen` goes on counting.
    last_step = {};
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const bool trigger = (m->getBody0()->getCollisionFlags() | m->getBody1()->getCollisionFlags()) &
                           btCollisionObject::CF_NO_CONTACT_RESPONSE;
      // Bullet can keep a manifold while shapes are merely close, so the distance decides. A
      // trigger needs real overlap, below 0; solids count up to 0.01 m apart. The break counts a
      // manifold once, however many points it has.
      for (int k = 0; k < m->getNumContacts(); ++k)
        if (trigger ? m->getContactPoint(k).getDistance() < 0.0f
                    : m->getContactPoint(k).getDistance() <= kContactSlop) {
          ++seen;
          ++(trigger ? last_step.trigger_pairs : last_step.contact_pairs);
          break;
        }
    }
  }

  void walk(float dt) {
    if (!crowd) return;
    // Done before the update, so a changed distance class takes effect in this frame.
    judge_distance();
    crowd->update(dt, nullptr);
    for (std::size_t i = 0; i < walkers.size(); ++i) {
      if (agent[i] < 0) continue;
      const glm::vec3 p = walker_position(static_cast<int>(i));
      travel[i] += glm::distance(p, last[i]);
      last[i] = p;
      const auto& targets = walkers[i].targets;
      if (targets.empty()) continue;
      const glm::vec3 t = targets[heading[i]];
      // Compares on the ground plane, so a target noted above or below the mesh can still be
      // reached.
      if (glm::distance(glm::vec2(p.x, p.z), glm::vec2(t.x, t.z)) < kReached) {
        // Goes round the list: with three targets, index 2 is followed by 0.
        heading[i] = (heading[i] + 1) % targets.size();
        head_for(i);
      }
    }
  }
};

// The filter and its pointer must be in place before bodies enter the world, because Bullet asks
// it as soon as bounds overlap. The bodies are listed in captured order, which keeps leader
// indices valid.
RawMall::RawMall(const RawPopulation& population) : impl_(std::make_unique<Impl>()) {
  impl_->world.setGravity(btVector3(0, -9.81f, 0));
  impl_->routes = population.routes;
  for (const auto& r : population.routes) {
    impl_->route_shapes.emplace_back(r.points, r.closed);
    impl_->route_at.push_back(r.start);
  }
  impl_->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&impl_->filter);
  impl_->filter.impl = impl_.get();
  impl_->place_walkers(population);
  for (const auto& b : population.bodies) impl_->add_body(b);
  impl_->add_to_world();
}

RawMall::~RawMall() = default;

// Physics runs in fixed steps and carries the remainder over; at half a step per call, every
// second call steps. The small tolerance stops rounding from putting off a step that is due. The
// crowd takes the whole `dt` once, after the physics.
void RawMall::frame(double dt) {
  impl_->accumulator += dt;
  while (impl_->accumulator >= kStep - 1e-9) {
    impl_->accumulator -= kStep;
    impl_->step();
  }
  impl_->walk(static_cast<float>(dt));
}

// Counts walkers the crowd accepted, so it can be lower than the number captured.
int RawMall::walkers() const {
  return static_cast<int>(std::count_if(impl_->agent.begin(), impl_->agent.end(), [](int a) { return a >= 0; }));
}

int RawMall::walkers_sent() const {
  int n = 0;
  for (std::size_t i = 0; i < impl_->walkers.size(); ++i)
    n += impl_->agent[i] >= 0 && !impl_->walkers[i].targets.empty();
  return n;
}

// Walkers without an agent keep a travel of 0 and so are not counted for any distance of 0 or
// more.
int RawMall::walkers_moved(float metres) const {
  return static_cast<int>(std::count_if(impl_->travel.begin(), impl_->travel.end(), [&](float t) { return t > metres; }));
}

long RawMall::overlaps_seen() const { return impl_->seen; }
engine::PhysicsStats RawMall::stats() const {
  engine::PhysicsStats s = impl_->last_step;
  const btBroadphasePairArray& pairs = impl_->broadphase.getOverlappingPairCache()->getOverlappingPairArray();
  // Bullet's tree keeps pairs by enlarged bounds, so the exact bounds are tested again here. The
  // sum goes into a copy, so repeated calls do not add up.
  for (int i = 0; i < pairs.size(); ++i)
    s.bounds_pairs += TestAabbAgainstAabb2(pairs[i].m_pProxy0->m_aabbMin, pairs[i].m_pProxy0->m_aabbMax,
                                           pairs[i].m_pProxy1->m_aabbMin, pairs[i].m_pProxy1->m_aabbMax);
  return s;
}

// Advances neither routes nor walkers and does not move led bodies, so the pairs of the present
// arrangement are worked through again. Dynamic bodies still move, and the touching pairs are
// added to the running total.
void RawMall::step_in_place() {
  impl_->world.stepSimulation(static_cast<btScalar>(kStep), 0);
  impl_->read_pairs();
}

}  // namespace bench
