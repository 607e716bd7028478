// Scenery: texture scrolling, ambience switching, mesh combining and the IK targets.
#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/animator.h"
#include "engine/audio/sound_emitter.h"
#include "engine/render/model.h"
#include "game/world/ambience_manager_script.h"
#include "game/world/ik_script.h"
#include "game/world/mesh_combiner.h"
#include "game/world/texture_offset_moving.h"
#include "tests/game/world/world_fixture.h"

namespace {

// Runs the scenery scripts in a fresh fixture world for every test and reads their effect from the
// engine components they drive: material offsets, emitter volumes, built meshes and animator
// weights. Some tests build their own objects and set the script's fields before the first frame,
// others use what the fixture already holds. Effects are read after one or more frames, apart from
// sensor handlers called by hand, whose result is checked at once.
struct SceneryTest : ::testing::Test {
  test::WorldFixture f;
  void step() { f.world.tick(test::WorldFixture::kFrame); }
};

TEST_F(SceneryTest, TextureOffsetStepsPerFrame) {
  struct Case {
    const char* what;
    bool x, y, positive, switching, from_pos, from_neg;
    glm::vec2 after_three;  // offset after three frames, in units of speed
  };
  // Offsets count in units of speed, so with a speed of 0.5 the entry -3 means -1.5. With both
  // legs on, each frame adds one step and takes one away, which leaves 0.
  const Case cases[] = {
      {"defaults stand still", true, true, true, false, true, false, {1, 2}},
      {"x only scrolls x", true, false, true, false, true, false, {3, 0}},
      {"x only, negative", true, false, false, false, true, false, {-3, 0}},
      {"switching from positive scrolls negative", true, false, true, true, true, false, {-3, 0}},
      {"switching both ways cancels", true, false, true, true, true, true, {0, 0}},
      {"switching on both axes ends on -y", true, true, true, true, true, false, {0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new strip for each row, so no offset carries over from the row before.
    engine::SceneObject& o = f.world.create_object("Strip");
    auto& r = o.add_component<engine::Model>();
    auto& t = o.add_component<game::TextureOffsetMoving>();
    t.OffSetX = c.x;
    t.OffSetY = c.y;
    t.DirectionPositive = c.positive;
    t.switchFromPositiveToNegative = c.switching;
    t.fromPositiv = c.from_pos;
    t.fromNegativ = c.from_neg;
    t.speed = 0.5f;
    for (int i = 0; i < 3; ++i) step();
    // Exact comparison works because multiples of 0.5 have no rounding error. Three frames give
    // three whole steps, so the step does not depend on the frame's length.
    EXPECT_EQ(r.material.offset, c.after_three * 0.5f);
  }
}

TEST_F(SceneryTest, SwitchingClearsTheNegativeLegAfterItsDelay) {
  engine::SceneObject& o = f.world.create_object("Strip");
  auto& r = o.add_component<engine::Model>();
  auto& t = o.add_component<game::TextureOffsetMoving>();
  t.OffSetY = false;
  t.switchFromPositiveToNegative = true;
  t.fromNegativ = true;
  t.timeForSwitchFromNegToPos = 1.0f;
  // Both legs run during the first 0.9 s and cancel, which is why the offset is still exactly 0.
  // The delay of 1.0 s ends within the next 0.2 s, and from then on one step of speed is lost per
  // frame.
  f.run(0.9);
  EXPECT_TRUE(t.fromNegativ);
  EXPECT_EQ(r.material.offset.x, 0.0f);
  f.run(0.2);
  EXPECT_FALSE(t.fromNegativ);
  const float x = r.material.offset.x;
  step();
  EXPECT_FLOAT_EQ(r.material.offset.x, x - t.speed);
}

TEST_F(SceneryTest, FixtureEscalatorScrolls) {
  auto& r = f.get<engine::Model>("Escalator");
  const float x = r.material.offset.x;
  f.run(0.5);
  // A lower bound and not an exact value, since the scroll speed comes from the fixture.
  EXPECT_GT(r.material.offset.x, x + 0.02f);
}

TEST_F(SceneryTest, AmbienceSwitchesOnTheEntranceAndExitForThePlayersVehicleOnly) {
  auto& mall = f.get<engine::SoundEmitter>("Audio/Mall");
  auto& music = f.get<engine::SoundEmitter>("Audio/Music");
  auto& in = f.get<game::AmbienceManagerScript>("AmbienceIn");
  auto& out = f.get<game::AmbienceManagerScript>("AmbienceOut");
  engine::SceneObject& traffic = f.at("TrafficCar/CarBody");
  // Volume 0 is also where the mall starts, so traffic at the entrance must leave it as it was.
  in.on_sensor_enter(traffic);
  EXPECT_FLOAT_EQ(mall.volume, 0.0f);

  // The real cart driving through the entrance trigger.
  engine::SceneObject& cart = f.at("PlayerCart");
  cart.set_position({0, 0, 8});
  // No handler is called here. The cart is put down at the entrance and the world itself has to
  // report the overlap.
  f.run(0.1);
  EXPECT_FLOAT_EQ(mall.volume, 1.0f);
  EXPECT_FLOAT_EQ(music.volume, 0.3f);
  // Traffic is tried at the exit while the mall is loud, because a wrong switch to 0 would not
  // show otherwise.
  out.on_sensor_enter(traffic);
  EXPECT_FLOAT_EQ(mall.volume, 1.0f);
  out.on_sensor_enter(cart);
  EXPECT_FLOAT_EQ(mall.volume, 0.0f);
  EXPECT_FLOAT_EQ(music.volume, 0.7f);
}

engine::SceneObject& add_box(engine::SceneObject& parent, const std::string& name, glm::vec3 at,
                             glm::vec3 size) {
  engine::SceneObject& o = parent.add_child(name);
  o.set_local_position(at);
  auto& model = o.add_component<engine::Model>();
  model.mesh.size = size;
  // The parts are red so that a white shelf after the merge shows their colour was not taken over.
  model.material.colour = {1, 0, 0, 1};
  return o;
}

TEST_F(SceneryTest, MeshCombinerMergesEveryPartInItsOwnSpace) {
  struct Case {
    const char* where;
    glm::vec3 position;
    float yaw;
  };
  // Both rows expect the same bounds. A merge in world space would pass at the origin and fail for
  // the moved and turned shelf.
  const Case cases[] = {{"at the origin", {0, 0, 0}, 0}, {"moved and turned", {5, 1, -3}, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    engine::SceneObject& shelf = f.world.create_object("Shelf");
    // Kept inactive until the parts and the combiner are in place, so the combiner starts with the
    // complete shelf.
    shelf.set_active(false);
    shelf.set_position(c.position);
    shelf.set_euler_angles({0, c.yaw, 0});
    auto& own = shelf.add_component<engine::Model>();
    own.mesh.size = {2, 0.1f, 1};
    engine::SceneObject& a = add_box(shelf, "A", {0, 1, 0}, {1, 1, 1});
    engine::SceneObject& b = add_box(shelf, "B", {3, 0, 0}, {1, 2, 1});
    b.set_local_euler_angles({0, 0, 90});
    // Placed at y = 9 so that merging it by mistake would raise the top from 1.5 to 9.5, besides
    // adding vertices.
    engine::SceneObject& inactive = add_box(shelf, "Hidden", {0, 9, 0}, {1, 1, 1});
    inactive.set_active(false);
    // Counted before the merge, because afterwards own holds the combined mesh.
    const std::size_t expected = own.built_mesh()->vertex_count() +
                                 a.find_component<engine::Model>()->built_mesh()->vertex_count() +
                                 b.find_component<engine::Model>()->built_mesh()->vertex_count();
    shelf.add_component<game::MeshCombiner>();
    shelf.set_active(true);
    step();

    engine::MeshPtr merged = own.built_mesh();
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->vertex_count(), expected);
    // In the shelf's own space: B, turned on its side, spans x 2..4 and y -0.5..0.5; A tops out at 1.5.
    const engine::Aabb box = merged->bounds();
    EXPECT_NEAR(box.max.x, 4.0f, 1e-4f);
    EXPECT_NEAR(box.max.y, 1.5f, 1e-4f);
    // The left edge comes from the shelf's own board, 2 wide and centred on 0, so its mesh must be
    // part of the result too.
    EXPECT_NEAR(box.min.x, -1.0f, 1e-4f);
    EXPECT_FALSE(a.active_flag());
    EXPECT_FALSE(b.active_flag());
    EXPECT_TRUE(shelf.active_flag());
    EXPECT_EQ(shelf.find_component<engine::Model>()->material.colour, glm::vec4(1.0f));
    // Removed before the next row builds another object of the same name.
    f.world.destroy(shelf);
    step();
  }
}

TEST_F(SceneryTest, IkTargetsFollowWhileActiveAndBothHandsLetGoWhenOff) {
  engine::SceneObject& civ = f.at("Civilian2");
  auto& animator = *civ.find_component<engine::Animator>();
  engine::SceneObject& rh = f.world.create_object("RightTarget");
  engine::SceneObject& lh = f.world.create_object("LeftTarget");
  engine::SceneObject& look = f.world.create_object("LookTarget");
  auto& ik = civ.add_component<game::IK_Script>();
  ik.rightHandObj = engine::Ref<engine::SceneObject>(&rh);
  ik.leftHandObj = engine::Ref<engine::SceneObject>(&lh);
  ik.lookObj = engine::Ref<engine::SceneObject>(&look);
  ik.ikActive = true;
  step();
  step();
  // The test sets no animator on the script, so it must have found the one on its own object.
  EXPECT_EQ(ik.animator.get(), &animator);
  EXPECT_FLOAT_EQ(animator.hand_target_weight(engine::IkHand::Right), 1.0f);
  EXPECT_FLOAT_EQ(animator.hand_rotation_weight(engine::IkHand::Left), 1.0f);
  EXPECT_FLOAT_EQ(animator.gaze_weight(), 1.0f);
  ik.ikActive = false;
  step();
  // The checks above sample one weight per hand. Here both weights of both hands are read, so a
  // hand left attached cannot slip through.
  for (engine::IkHand hand : {engine::IkHand::Right, engine::IkHand::Left}) {
    EXPECT_FLOAT_EQ(animator.hand_target_weight(hand), 0.0f);
    EXPECT_FLOAT_EQ(animator.hand_rotation_weight(hand), 0.0f);
  }
  EXPECT_FLOAT_EQ(animator.gaze_weight(), 0.0f);
}

TEST_F(SceneryTest, FixtureShelfIsOneMesh) {
  auto& filter = f.get<engine::Model>("Shelf");
  EXPECT_FALSE(f.at("Shelf/Board1").active_flag());
  // A box has 24 vertices, four for each of its six faces, so the shelf's mesh holds four boxes.
  EXPECT_EQ(filter.built_mesh()->vertex_count(), 4u * 24u);
}

}  // namespace
