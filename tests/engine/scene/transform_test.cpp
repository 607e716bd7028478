#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <map>

#include "engine/scene/world.h"

namespace {

using engine::SceneObject;
using engine::World;

// The world pose worked out afresh from the local transforms, as the chain defines it.
glm::mat4 fresh_matrix(const SceneObject& o) {
  return o.parent() ? fresh_matrix(*o.parent()) * o.local_matrix() : o.local_matrix();
}
glm::quat fresh_rotation(const SceneObject& o) {
  return o.parent() ? glm::normalize(fresh_rotation(*o.parent()) * o.local_rotation()) : o.local_rotation();
}

// Every change to an object reaches the kept world poses of all below it, whatever was read before, and makes
// exactly the objects whose chain (as it is after the change) holds a changed object report a change.
TEST(Transform, KeptWorldPosesFollowEveryChangeUpTheChain) {
  World world;
  SceneObject& root = world.create_object("root");
  SceneObject& mid = root.add_child("mid");
  SceneObject& leaf = mid.add_child("leaf");
  SceneObject& other = world.create_object("other");
  mid.set_local_position({1, 0, 0});
  leaf.set_local_position({0, 2, 0});
  other.set_local_position({0, 0, 5});
  const glm::quat quarter = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));

  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"root moves", [&] { root.set_local_position({3, 0, 0}); }},
      {"root turns", [&] { root.set_local_rotation(quarter); }},
      {"mid scales", [&] { mid.set_local_scale({2, 2, 2}); }},
      {"leaf placed in world space", [&] { leaf.set_position({0, 0, 0}); }},
      {"mid turned in world space", [&] { mid.set_rotation(glm::quat(1, 0, 0, 0)); }},
      {"mid moves under other", [&] { mid.set_parent(&other); }},
      {"old root moves after losing mid", [&] { root.set_local_position({-7, 0, 0}); }},
      {"other moves", [&] { other.set_local_position({0, 1, 0}); }},
      {"mid becomes a root", [&] { mid.set_parent(nullptr); }},
      {"leaf looks at a point", [&] { leaf.look_at({10, 0, 10}); }},
  };
  for (const Change& c : changes) {
    struct Local {
      glm::vec3 position, scale;
      glm::quat rotation;
      SceneObject* parent;
      bool operator==(const Local&) const = default;
    };
    std::map<const SceneObject*, Local> was;
    for (SceneObject* o : {&root, &mid, &leaf, &other}) {
      (void)o->position(), (void)o->rotation(), (void)o->transform_changed_since(0);
      was[o] = {o->local_position(), o->local_scale(), o->local_rotation(), o->parent()};
    }
    const std::uint64_t before = world.transform_clock();
    c.apply();
    for (SceneObject* o : {&root, &mid, &leaf, &other}) {
      bool moved = false;
      for (SceneObject* p = o; p; p = p->parent())
        moved = moved ||
                !(was[p] == Local{p->local_position(), p->local_scale(), p->local_rotation(), p->parent()});
      EXPECT_EQ(o->transform_changed_since(before), moved) << c.name << ": " << o->name();
      EXPECT_EQ(o->world_matrix(), fresh_matrix(*o)) << c.name << ": " << o->name();
      EXPECT_EQ(o->rotation(), fresh_rotation(*o)) << c.name << ": " << o->name();
      const glm::vec3 expected =
          o->parent() ? glm::vec3(fresh_matrix(*o->parent()) * glm::vec4(o->local_position(), 1.0f))
                      : o->local_position();
      EXPECT_EQ(o->position(), expected) << c.name << ": " << o->name();
    }
  }
}

// Each World keeps its own transform clock: a busy World does not make a quiet one look changed to whoever
// mirrors its poses.
TEST(Transform, ChangeStampsCountPerWorld) {
  World busy, quiet;
  SceneObject& mover = busy.create_object("Mover");
  SceneObject& still = quiet.create_object("Still");
  still.set_position({1, 0, 0});
  const std::uint64_t seen = quiet.transform_clock();
  const std::uint64_t busy_before = busy.transform_clock();
  mover.set_position({0, 0, 5});
  EXPECT_GT(busy.transform_clock(), busy_before);
  EXPECT_TRUE(mover.transform_changed_since(busy_before));
  EXPECT_EQ(quiet.transform_clock(), seen);
  EXPECT_FALSE(still.transform_changed_since(seen));
}

// A pose set in one call lands where setting the position and then the rotation puts it, to the bit, and
// where the parent's inverse puts it, under a parent at the origin (the short way) and under a moved, turned
// and scaled one; and it is one change.
TEST(Transform, SetPoseEqualsPositionThenRotationUnderAnyParent) {
  struct Case {
    const char* name;
    glm::vec3 position, euler, scale;
  };
  const Case parents[] = {
      {"none", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
      {"at the origin", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
      {"moved", {3, -1, 7.5f}, {0, 0, 0}, {1, 1, 1}},
      {"moved, turned and scaled", {-2, 4, 1}, {10, 75, -20}, {2, 0.5f, 1.5f}},
  };
  const glm::vec3 p{1.25f, 0.0f, -3.5f};
  const glm::quat r = glm::angleAxis(2.2f, glm::normalize(glm::vec3(0.1f, 1.0f, 0.0f)));
  for (const Case& c : parents) {
    World world;
    SceneObject& parent = world.create_object("parent");
    parent.set_local_position(c.position);
    parent.set_local_euler_angles(c.euler);
    parent.set_local_scale(c.scale);
    const bool rooted = std::string(c.name) == "none";
    SceneObject& a = rooted ? world.create_object("a") : parent.add_child("a");
    SceneObject& b = rooted ? world.create_object("b") : parent.add_child("b");
    a.set_position(p);
    a.set_rotation(r);
    const std::uint64_t before = world.transform_clock();
    b.set_pose(p, r);
    EXPECT_EQ(world.transform_clock(), before + 1) << c.name;
    EXPECT_EQ(b.local_position(), a.local_position()) << c.name;
    EXPECT_EQ(b.local_rotation(), a.local_rotation()) << c.name;
    EXPECT_EQ(b.position(), a.position()) << c.name;
    EXPECT_EQ(b.rotation(), a.rotation()) << c.name;
    EXPECT_NEAR(glm::distance(b.position(), p), 0.0f, 1e-4f) << c.name;
    if (rooted) continue;
    // The general way, by the parent's inverse, which the short way must match.
    EXPECT_EQ(b.local_position(), glm::vec3(glm::inverse(parent.world_matrix()) * glm::vec4(p, 1.0f)))
        << c.name;
    EXPECT_EQ(b.local_rotation(), glm::normalize(glm::inverse(parent.rotation()) * r)) << c.name;
  }
}

}  // namespace
