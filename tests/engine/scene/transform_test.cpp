#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>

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

// Every change to an object reaches the kept world poses of all below it, whatever was read before.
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
    for (SceneObject* o : {&root, &mid, &leaf, &other}) (void)o->position(), (void)o->rotation();
    c.apply();
    for (SceneObject* o : {&root, &mid, &leaf, &other}) {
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

}  // namespace
