/*
 * Follows scene JSON all the way to a render list: text goes into a scratch file, is parsed and
 * validated, loaded into a World and gathered into a RenderList, whose camera, environment, items
 * and occlusion are then checked. Other tests build their objects in code and start at the gather.
 * World and list belong to the fixture, so a test begins with both empty, but gathers within one
 * test reuse the same list and have to replace what the last one left. Render components must be
 * registered before a scene that names them is loaded.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/behaviour/registry.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_shapes.h"
#include "engine/render/model.h"
#include "engine/render/register_render_components.h"
#include "engine/render/render_gather.h"
#include "engine/render/sunlight.h"
#include "engine/render/view_occluder.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// `objects_json` is pasted in unchecked as the value of "objects", so it must be a whole JSON
// array. A second call with the same name overwrites the first file.
std::string write_scene(const std::string& name, const std::string& objects_json) {
  // One folder per process (ctest runs the cases of this file in parallel processes), removed at its exit.
  static const testsupport::ScratchDir dir("render-scene");
  const fs::path path = dir / name;
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before the caller reads the path.
  std::ofstream(path) << R"({"name": "RenderTest", "objects": )" << objects_json << "}";
  return path.string();
}

class RenderScene : public ::testing::Test {
 protected:
  // Runs before each test against one process-wide registry, so registering has to bear being
  // repeated.
  void SetUp() override { register_render_components(ComponentRegistry::global()); }

  // Returns true only when the file both parses and validates. On failure `errors` holds the lines
  // to show and the world is left untouched; on success it is empty.
  bool load(const std::string& objects_json, std::vector<std::string>& errors) {
    const std::string path = write_scene("scene.json", objects_json);
    auto data = load_scene(path, fs::path(path).parent_path().string());
    if (!data) {
      errors = error_lines(data.errors());
      return false;
    }
    // A file that parses can still have errors here. Returning before the load is what keeps a bad
    // scene from creating objects.
    errors = error_lines(validate_scene_file(path, fs::path(path).parent_path().string()));
    if (!errors.empty()) return false;
    world_.load_scene_now(*data, data->name, 0);
    return true;
  }

  // Relies on the default Model being a box one unit on a side, so bounds in the tests follow from
  // position and scale alone.
  SceneObject& drawn_box(const std::string& name, glm::vec3 position) {
    SceneObject& o = world_.create_object(name);
    o.set_position(position);
    o.add_component<Model>();
    return o;
  }

  World world_;
  RenderList list_;
};

TEST_F(RenderScene, SceneFileComponentsBecomeCameraLightAndItems) {
  std::vector<std::string> errors;
  ASSERT_TRUE(load(R"([
    {"name": "Main Camera", "position": [0, 5, -10], "rotation": [20, 0, 0],
     "components": [{"type": "Camera", "fov_degrees": 50, "far": 300, "fog": true}]},
    {"name": "Sun", "rotation": [50, 30, 0],
     "components": [{"type": "Sunlight", "intensity": 0.5, "shadow_distance": 25}]},
    {"name": "Floor", "position": [0, 0, 10], "components": [
      {"type": "Model", "mesh": {"shape": "Plane", "size": [40, 30]}, "material": {"colour": [0.5, 0.5, 0.5], "texture": "tiles:8", "tiling": [20, 15]}}]},
    {"name": "Pillar", "position": [3, 2, 10], "components": [
      {"type": "Model", "mesh": {"shape": "Cylinder", "radius": 0.5, "height": 4, "segments": 16}, "material": {"colour": [1, 1, 1, 0.5], "emission": 0.25, "castShadows": false}}]},
    {"name": "Shop", "position": [0, 1.5, 25], "components": [
      {"type": "Model", "mesh": {"shape": "Extrusion", "outline": [[-4, 0], [4, 0], [4, 2], [-4, 2]],
                                      "height": 3}, "material": {"texture": "sign:SHOES", "offset": [0.5, 0]}}]}
  ])",
                   errors))
      << errors.front();

  ASSERT_TRUE(gather_render_list(world_, 16.0f / 9.0f, list_));
  EXPECT_EQ(list_.camera.position, glm::vec3(0, 5, -10));
  // Both are unit vectors, so a dot product of 1 means the same direction.
  EXPECT_NEAR(glm::dot(list_.camera.forward, world_.find("Main Camera")->forward()), 1.0f, 1e-5f);
  EXPECT_NEAR(list_.camera.far_plane, 300, 1e-3f);
  EXPECT_TRUE(list_.environment.fog);
  const glm::vec3 sun = glm::normalize(list_.environment.sun_direction);
  EXPECT_NEAR(glm::dot(sun, world_.find("Sun")->forward()), 1.0f, 1e-5f);
  EXPECT_NEAR(list_.environment.shadow_half_size, 25, 1e-5f);
  // Intensity scales the light's colour: default red 0.95 times 0.5 gives 0.475.
  EXPECT_NEAR(list_.environment.sun_colour.r, 0.95f * 0.5f, 1e-5f);

  // Camera and Sun carry no Model, so three items remain, in the order of the scene file. The
  // indices below depend on that order.
  ASSERT_EQ(list_.items.size(), 3u);
  const RenderItem& floor = list_.items[0];
  EXPECT_EQ(floor.material->texture, "tiles:8");
  EXPECT_EQ(floor.material->tiling, glm::vec2(20, 15));
  // Three numbers in the file, four in the material: a colour given without alpha is opaque.
  EXPECT_EQ(floor.material->colour, glm::vec4(0.5f, 0.5f, 0.5f, 1));
  // The plane is centred on its object: 40 wide about x 0 starts at -20, and 30 deep about z 10
  // ends at 25.
  EXPECT_NEAR(floor.world_bounds.min.x, -20, 1e-4f);
  EXPECT_NEAR(floor.world_bounds.max.z, 25, 1e-4f);
  const RenderItem& pillar = list_.items[1];
  // Height 4 centred on y 2 tops out at 4, and radius 0.5 about x 3 reaches 3.5.
  EXPECT_NEAR(pillar.world_bounds.max.y, 4, 1e-4f);
  EXPECT_NEAR(pillar.world_bounds.max.x, 3.5f, 1e-4f);
  EXPECT_FALSE(pillar.material->cast_shadows);
  EXPECT_NEAR(pillar.material->emission, 0.25f, 1e-6f);
  const RenderItem& shop = list_.items[2];
  EXPECT_EQ(shop.material->offset, glm::vec2(0.5f, 0));
  // An outline's second coordinate runs along z, so 25 + 2 = 27. Its height is centred on the
  // object: 1.5 + 3 / 2 = 3.
  EXPECT_NEAR(shop.world_bounds.max.z, 27, 1e-4f);
  EXPECT_NEAR(shop.world_bounds.max.y, 3, 1e-4f);
}

TEST_F(RenderScene, GatherTellsWhatTheActiveBlocksHideFromTheCamera) {
  // A block turned a quarter, so its 4 x 10 m box spans 10 m across the camera's view, 10 m ahead.
  std::vector<std::string> errors;
  ASSERT_TRUE(load(R"([
    {"name": "Camera", "position": [0, 2, 0], "components": [{"type": "Camera"}]},
    {"name": "Block", "position": [0, 0, 12], "rotation": [0, 90, 0], "components": [
      {"type": "ViewOccluder", "size": [4, 7, 10], "center": [0, 3.5, 0]}]},
    {"name": "Off", "position": [-30, 0, 0], "components": [
      {"type": "ViewOccluder", "size": [4, 7, 10], "center": [0, 3.5, 0]}]}
  ])",
                   errors))
      << errors.front();
  // The object stays active and just the component is switched off, which must be enough to leave
  // it out of the count below.
  world_.find("Off")->find_component<ViewOccluder>()->set_enabled(false);
  ASSERT_TRUE(gather_render_list(world_, 16.0f / 9.0f, list_));
  EXPECT_EQ(list_.occlusion.occluders(), 1u);
  const auto box = [](glm::vec3 c) { return Aabb{c - glm::vec3(0.5f), c + glm::vec3(0.5f)}; };
  // The block covers x -5 to 5, y 0 to 7 and z 10 to 14, so from an eye 2 m up this box at z 30
  // lies wholly behind it.
  EXPECT_TRUE(list_.occlusion.hides(box({0, 1, 30})));
  EXPECT_FALSE(list_.occlusion.hides(box({0, 1, 5}))) << "in front";
  EXPECT_FALSE(list_.occlusion.hides(box({-40, 1, 0}))) << "behind the disabled one";
  world_.find("Camera")->set_position({0, 9, 0});
  gather_render_list(world_, 16.0f / 9.0f, list_);
  EXPECT_FALSE(list_.occlusion.hides(box({0, 1, 30}))) << "seen over the top";

  // A single number where three are expected must fail, and the error must lead to the exact
  // field.
  EXPECT_FALSE(load(R"([{"name": "Block", "components": [{"type": "ViewOccluder", "size": 4}]}])", errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.front().find("/objects/0/components/0/size"), std::string::npos) << errors.front();
}

TEST_F(RenderScene, BadRenderFieldsAreErrorsNamingFileAndPlace) {
  // `pointer` is relative to the component and `says` is a fragment of the message. Both are
  // matched as substrings, so a longer pointer or sentence also passes.
  struct Bad {
    const char* component;
    const char* pointer;
    const char* says;
  } cases[] = {
      {R"({"type": "Model", "material": {"texture": "marble"}})", "/material/texture", "unknown kind"},
      {R"({"type": "Model", "material": {"colour": [1.5, 0, 0]}})", "/material/colour", "0 to 1"},
      {R"({"type": "Model", "material": {"color": [1, 0, 0]}})", "/material/color", "unknown key"},
      {R"({"type": "Model", "material": {"emission": 2}})", "/material/emission", "from 0 to 1"},
      {R"({"type": "Model", "material": "red"})", "/material", "expected a material object"},
      {R"({"type": "Model", "mesh": {"shape": "Cone"}})", "/mesh/shape", "one of Box"},
      {R"({"type": "Model", "mesh": {"shape": "Box", "radius": 2}})", "/mesh/radius", "takes no"},
      {R"({"type": "Model", "mesh": {"shape": "Box", "size": [1, -2, 1]}})", "/mesh", "positive"},
      {R"({"type": "Model", "mesh": {"shape": "Plane", "size": [1, 2, 3]}})", "/mesh/size", "2 numbers"},
      {R"({"type": "Model", "mesh": {"shape": "Sphere", "segments": 2}})", "/mesh/segments", "3 to 128"},
      {R"({"type": "Model", "mesh": {"shape": "Cylinder", "height": 0}})", "/mesh/height", "0.001"},
      {R"({"type": "Model", "mesh": {"shape": "Extrusion", "outline": [[0, 0], [1, 1], [1, 0], [0, 2]]}})",
       "/mesh", "crosses itself"},
      {R"({"type": "Model", "mesh": {"shape": "Extrusion", "outline": [[0, 0], [1]]}})", "/mesh/outline/1",
       "2 numbers"},
  };
  for (const Bad& c : cases) {
    std::vector<std::string> errors;
    // Wrapping each component in a scene of one object fixes the front of the JSON pointer at
    // /objects/0/components/0.
    EXPECT_FALSE(load(std::string(R"([{"name": "Thing", "components": [)") + c.component + "]}]", errors))
        << c.component;
    ASSERT_FALSE(errors.empty()) << c.component;
    // Only the first error is looked at, so a case should hold a single mistake.
    const std::string& e = errors.front();
    EXPECT_NE(e.find("scene.json"), std::string::npos) << e;
    EXPECT_NE(e.find(std::string("/objects/0/components/0") + c.pointer), std::string::npos) << e;
    EXPECT_NE(e.find(c.says), std::string::npos) << e;
  }
  // All cases share one world, so this one check covers every load above.
  EXPECT_TRUE(world_.roots().empty()) << "a broken scene creates nothing";
}

TEST_F(RenderScene, GatherDrawsOnlyActiveEnabledLiveModelsWithAMesh) {
  SceneObject& cam = world_.create_object("Camera");
  cam.add_component<Camera>();
  drawn_box("Shown", {0, 0, 5});
  drawn_box("Hidden", {1, 0, 5}).set_active(false);
  drawn_box("Disabled", {2, 0, 5}).find_component<Model>()->set_enabled(false);
  SceneObject& doomed = drawn_box("Destroyed", {3, 0, 5});
  world_.create_object("NoMesh").add_component<Model>().replace_mesh(nullptr);
  SceneObject& parent = world_.create_object("Parent");
  parent.set_active(false);
  SceneObject& child = parent.add_child("Child");
  child.add_component<Model>();
  // Destruction is deferred, so the object still exists during the gather below and has to be
  // skipped by its state.
  world_.destroy(doomed);  // removed at the end of the frame, but no longer drawn from now on

  ASSERT_TRUE(gather_render_list(world_, 1, list_));
  // Six models exist, and five drop out: inactive, disabled, destroyed, without a mesh, and under
  // an inactive parent.
  ASSERT_EQ(list_.items.size(), 1u);
  EXPECT_NEAR(list_.items[0].world_bounds.centre().z, 5, 1e-5f);

  // The child's own flag was never changed, so waking the parent is enough to bring it back.
  parent.set_active(true);
  gather_render_list(world_, 1, list_);
  EXPECT_EQ(list_.items.size(), 2u);
}

TEST_F(RenderScene, TheDeepestActiveCameraDraws) {
  drawn_box("Box", {0, 0, 0});
  // The return value tells whether a camera was found, not whether there is anything to draw.
  EXPECT_FALSE(gather_render_list(world_, 1, list_)) << "no camera";
  EXPECT_EQ(list_.items.size(), 1u) << "items are gathered anyway";

  SceneObject& low = world_.create_object("Low");
  low.set_position({0, 1, 0});
  low.add_component<Camera>().priority = -1;
  SceneObject& high = world_.create_object("High");
  high.set_position({0, 2, 0});
  high.add_component<Camera>().priority = 3;
  SceneObject& tie = world_.create_object("Tie");
  tie.set_position({0, 3, 0});
  tie.add_component<Camera>().priority = 3;
  // Heights tell the cameras apart: y 1 has priority -1, while y 2 and y 3 tie at 3 and the one
  // created first wins.
  ASSERT_TRUE(gather_render_list(world_, 1, list_));
  EXPECT_EQ(list_.camera.position.y, 2) << "highest priority, first of equals";
  high.set_active(false);
  gather_render_list(world_, 1, list_);
  EXPECT_EQ(list_.camera.position.y, 3);
}

TEST_F(RenderScene, MaterialEditsShowInTheNextGather) {
  world_.create_object("Camera").add_component<Camera>();
  SceneObject& box = drawn_box("Box", {0, 0, 5});
  gather_render_list(world_, 1, list_);
  ASSERT_EQ(list_.items.size(), 1u);
  // A plain field write with no call to announce it, so the gather has to pick up the current
  // material by itself.
  box.find_component<Model>()->material.offset.x += 0.25f;
  gather_render_list(world_, 1, list_);
  EXPECT_EQ(list_.items[0].material->offset.x, 0.25f);
}

TEST_F(RenderScene, BoxesOfAnySizeShareOneUnitMeshStretchedToSize) {
  SceneObject& small = drawn_box("Small", {0, 0, 0});
  SceneObject& large = drawn_box("Large", {10, 0, 0});
  large.find_component<Model>()->mesh.size = {4, 2, 6};
  large.set_local_scale({2, 1, 1});
  gather_render_list(world_, 1, list_);
  ASSERT_EQ(list_.items.size(), 2u);
  // Same pointer although the sizes are 1 x 1 x 1 and 4 x 2 x 6: the size travels in the item's
  // transform, which lets the renderer batch them.
  EXPECT_EQ(list_.items[0].mesh, list_.items[1].mesh);
  const Aabb& b = list_.items[1].world_bounds;
  // Size 4 times object scale 2 gives 8 along x, and 6 times 1 gives 6 along z.
  EXPECT_NEAR(b.max.x - b.min.x, 8, 1e-4f) << "filter size, then object scale";
  EXPECT_NEAR(b.max.z - b.min.z, 6, 1e-4f);
  // The mesh others read (colliders, combining) has the real size.
  const Aabb real = large.find_component<Model>()->built_mesh()->bounds();
  // The built mesh includes the model's size but not the object's scale, hence 4 and not 8.
  EXPECT_NEAR(real.max.x - real.min.x, 4, 1e-4f);
  EXPECT_NE(small.find_component<Model>()->built_mesh(), large.find_component<Model>()->built_mesh());
}

TEST_F(RenderScene, FilterRebuildsWhenItsShapeChangesAndKeepsAGivenMeshUntilThen) {
  SceneObject& o = drawn_box("Thing", {0, 0, 0});
  auto& filter = *o.find_component<Model>();
  EXPECT_NEAR(filter.built_mesh()->bounds().max.y, 0.5f, 1e-5f);
  // Nothing asks for a rebuild: `built_mesh` must notice that the definition changed, raising the
  // top from 0.5 to 3 / 2 = 1.5.
  filter.mesh.size.y = 3;
  EXPECT_NEAR(filter.built_mesh()->bounds().max.y, 1.5f, 1e-5f);

  auto merged = std::make_shared<const MeshData>(make_sphere(2));
  filter.replace_mesh(merged);
  // Comparing pointers shows that the given mesh is handed out as it is, neither copied nor
  // regenerated.
  EXPECT_EQ(filter.built_mesh(), merged);
  EXPECT_EQ(filter.drawable().mesh, merged);
  filter.mesh.shape = ShapeDef::Shape::Sphere;
  EXPECT_NE(filter.built_mesh(), merged) << "editing the def goes back to generating";

  // A def made bad in code draws nothing and is logged once, naming the object.
  filter.mesh.radius = -1;
  // Counted before the first use of the bad definition, because the two calls below must add one
  // line between them, not one each.
  const std::size_t lines = world_.log_lines().size();
  EXPECT_EQ(filter.drawable().mesh, nullptr);
  EXPECT_EQ(filter.built_mesh(), nullptr);
  ASSERT_EQ(world_.log_lines().size(), lines + 1);
  EXPECT_NE(world_.log_lines().back().find("Thing"), std::string::npos);
  EXPECT_NE(world_.log_lines().back().find("radius"), std::string::npos);
}

}  // namespace
}  // namespace engine
