/*
 * Checks a sensor zone that runs its configured operations when the player's vehicle comes in,
 * either at once or after a hold. The tests move bodies in and out by setting their position, then
 * run a few frames so that physics can notice the overlap. The effect is read back as health lost
 * by a counter object, one point for each time the zone fires.
 */
#include "game/template/player_zone_script.h"

#include <gtest/gtest.h>

#include "engine/scene/world.h"
#include "engine/ui/ui_image.h"
#include "game/template/game_manager_script.h"
#include "template_world.h"

namespace {

using nlohmann::json;
using test::TemplateWorld;

// A cart body held at a position by the test, and a zone that raises a counter operation.
json zone_scene(float hold, bool repeat) {
  json zone = {{"name", "Zone"},
               {"components",
                {{{"type", "BoxShape"}, {"sensor", true}, {"size", {4, 2, 4}}, {"center", {0, 1, 0}}},
                 {{"type", "PlayerZoneScript"},
                  {"holdSeconds", hold},
                  {"repeat", repeat},
                  {"progressDisplay", "Bar"},
                  {"progressFill", "Bar/Fill"},
                  {"onReached",
                   {{{"target", "Counter"},
                     {"component", "GameManagerScript"},
                     {"operation", "ReducePlayerHealth"},
                     {"argument", 1.0}}}}}}}};
  // Starts hidden, so a visible bar means that the zone is timing a hold.
  json bar = {{"name", "Bar"},
              {"active", false},
              {"children",
               {{{"name", "Fill"}, {"components", {{{"type", "Image"}, {"draw", "filled"}, {"fill", 0}}}}}}}};
  // The tag is what marks this body as the player. Being kinematic, it stays where the test puts
  // it instead of falling.
  json cart = {{"name", "Cart"},
               {"tag", "VehiclePlayer"},
               {"position", {0, 0.5, -20}},
               {"components",
                {{{"type", "RigidBody"}, {"kinematic", true}}, {{"type", "BoxShape"}, {"size", {1, 1, 2}}}}}};
  // Set up like the cart but without the tag, so the zone can tell them apart by nothing but the
  // tag.
  json stranger = {
      {"name", "Stranger"},
      {"position", {0, 0.5, 20}},
      {"components",
       {{{"type", "RigidBody"}, {"kinematic", true}}, {{"type", "BoxShape"}, {"size", {1, 1, 1}}}}}};
  // The counter is a manager with no level: each reach takes one point of its health.
  json counter = {{"name", "Counter"},
                  {"components", {{{"type", "GameManagerScript"}, {"playerHealth", 100}}}}};
  return json::array({zone, cart, stranger, counter, bar});
}

float reached(TemplateWorld& w) { return 100.0f - w.get<game::GameManagerScript>("Counter").playerHealth; }
// Moves along z alone: 0 is inside the zone, and 20 either way is far outside it.
void put(TemplateWorld& w, const char* path, float z) { w.find(path).set_position({0, 0.5f, z}); }

TEST(PlayerZoneScript, ACheckpointRunsOnceWhenThePlayerEntersAndIgnoresOthers) {
  TemplateWorld w;
  ASSERT_TRUE(w.load(zone_scene(0.0f, false)));
  w.frames(3);
  put(w, "Stranger", 0);
  w.frames(3);
  EXPECT_EQ(reached(w), 0.0f);
  put(w, "Cart", 0);
  w.frames(3);
  EXPECT_EQ(reached(w), 1.0f);
  // Leaving and coming back must not fire again, because repeat is false.
  put(w, "Cart", -20);
  w.frames(3);
  put(w, "Cart", 0);
  w.frames(3);
  EXPECT_EQ(reached(w), 1.0f);
}

TEST(PlayerZoneScript, AParkingPointNeedsItsHoldTimeInsideAndLeavingStartsOver) {
  TemplateWorld w;
  ASSERT_TRUE(w.load(zone_scene(1.0f, false)));
  w.frames(3);
  put(w, "Cart", 0);
  w.run(0.6);
  EXPECT_TRUE(w.active("Bar"));
  put(w, "Cart", -20);
  w.frames(3);
  EXPECT_EQ(reached(w), 0.0f);
  EXPECT_FALSE(w.active("Bar"));
  put(w, "Cart", 0);
  // 0.6 s before and 0.8 s now make 1.4 s, more than the 1.0 s hold. Nothing fires, so time from
  // the first visit was dropped.
  w.run(0.8);
  EXPECT_EQ(reached(w), 0.0f);
  EXPECT_GT(w.get<game::PlayerZoneScript>("Zone").hold_progress(), 0.5f);
  EXPECT_TRUE(w.active("Bar"));
  EXPECT_GT(w.get<engine::UiImage>("Bar/Fill").fill(), 0.5f);
  // This stay now reaches 1.2 s and passes the hold.
  w.run(0.4);
  EXPECT_EQ(reached(w), 1.0f);
  EXPECT_FALSE(w.active("Bar"));
  // Staying for twice the hold time must not fire again.
  w.run(2.0);
  EXPECT_EQ(reached(w), 1.0f);
}

TEST(PlayerZoneScript, AHazardHitsOnEveryEntry) {
  TemplateWorld w;
  ASSERT_TRUE(w.load(zone_scene(0.0f, true)));
  w.frames(3);
  for (int i = 0; i < 3; ++i) {
    put(w, "Cart", 0);
    w.frames(3);
    // The cart has to leave each time, as a hit comes from entering and not from being inside.
    put(w, "Cart", -20);
    w.frames(3);
  }
  EXPECT_EQ(reached(w), 3.0f);
}

}  // namespace
