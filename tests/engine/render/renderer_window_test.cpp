/*
 * Draws small scenes with the real renderer into a test window and checks the pixels read back and
 * the frame's statistics. A test fills the list with items, draws it, and looks up the pixel where
 * a chosen world point lands; many draw the same scene twice with one setting changed and compare.
 * Window and renderer live for the whole suite while list and materials are new for each test.
 * Settings are reset before a test, but pending messages and held meshes carry over, so tests that
 * count those drain or measure them first.
 */
#include "gl_test_window.h"

#include "engine/render/mesh_shapes.h"
#include "engine/render/renderer.h"
#include "engine/render/shape_def.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <filesystem>
#include <memory>
#include <set>

namespace engine {
namespace {

// The pixel spans worked out in the detail tests rest on these 360 rows and a 60 degree view.
constexpr glm::ivec2 kSize{640, 360};

// Every call makes a separate mesh object, even for equal contents. The tests on sharing copies
// depend on that.
MeshPtr share(MeshData m) { return std::make_shared<const MeshData>(std::move(m)); }

class RendererWindow : public ::testing::Test {
 protected:
  // The window opens first because the renderer needs its GL context. If opening fails, the
  // assertion returns early and `renderer_` stays null, which SetUp then reports for each test.
  static void SetUpTestSuite() {
    window_ = new testing::GlTestWindow;
    const Status opened = window_->open(kSize);
    ASSERT_TRUE(opened) << opened.error().text();
    renderer_ = new Renderer;
    const Status ready = renderer_->init({});
    ASSERT_TRUE(ready) << ready.error().text();
  }
  // The reverse of the set-up order: the renderer goes while the window and its context still
  // exist. Deleting null is harmless if set-up stopped early.
  static void TearDownTestSuite() {
    delete renderer_;
    delete window_;
    renderer_ = nullptr;
    window_ = nullptr;
  }
  void SetUp() override {
    // A failed assertion in the suite's set-up does not stop its tests, so this turns a missing
    // renderer into a failure and not a crash.
    ASSERT_TRUE(renderer_ && renderer_->initialised());
    // The renderer is shared, so without this a test would inherit the settings of the one before
    // it.
    renderer_->set_settings({});
    list_ = {};
    list_.camera = CameraView::look_at({0, 6, 12}, {0, 0, 0}, 60, float(kSize.x) / kSize.y);
    list_.environment.shadow_half_size = 20;
  }

  // Adds one item; the material lives in the fixture so the list can borrow it.
  Material& add(const MeshPtr& mesh, glm::mat4 world, Material material) {
    // Items keep a raw pointer to the material. Holding each one through its own pointer keeps
    // that address valid while the vector grows.
    materials_.push_back(std::make_unique<Material>(std::move(material)));
    // World bounds are worked out once, here. Changing an item's transform afterwards would leave
    // them stale.
    list_.items.push_back({mesh, materials_.back().get(), world, transform_bounds(mesh->bounds(), world)});
    return *materials_.back();
  }

  // Pixels are read before the swap, since the back buffer's contents are undefined after it.
  Image draw() {
    renderer_->draw(list_, kSize);
    Image img = renderer_->read_pixels(kSize);
    window_->swap();
    return img;
  }

  // Pixel (x right, y down) where a world point lands.
  glm::ivec2 project(glm::vec3 p) const {
    // Meant for points in front of the camera, where w is positive; the division by w applies the
    // perspective.
    const glm::vec4 clip = list_.camera.view_projection() * glm::vec4(p, 1);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // Maps -1..1 to pixels, so x 0 lands in column 320. Rows count downwards, hence the flipped y:
    // 1 becomes row 0 and -1 becomes 360, one past the last row.
    return {int((ndc.x * 0.5f + 0.5f) * kSize.x), int((0.5f - ndc.y * 0.5f) * kSize.y)};
  }
  // Widened to signed integers so that differences and doubled channels in the checks cannot wrap.
  static glm::ivec3 at(const Image& img, glm::ivec2 p) { return glm::ivec3(glm::uvec3(img.at(p.x, p.y))); }
  static int luma(glm::ivec3 c) { return (c.r + c.g + c.b) / 3; }

  static testing::GlTestWindow* window_;
  static Renderer* renderer_;
  RenderList list_;
  std::vector<std::unique_ptr<Material>> materials_;
  // Items added with this one pointer share a mesh object outright, unlike those built by separate
  // calls to `share`.
  const MeshPtr box_ = share(make_box({1, 1, 1}));
  const MeshPtr floor_ = share(make_plane({40, 40}));
};

testing::GlTestWindow* RendererWindow::window_ = nullptr;
Renderer* RendererWindow::renderer_ = nullptr;

// An alpha below 1 is what the tests use to get a blended item.
Material coloured(glm::vec4 colour, std::string texture = "solid") {
  Material m;
  m.colour = colour;
  m.texture = std::move(texture);
  return m;
}

TEST_F(RendererWindow, DrawsLitColouredShapesWhereTheCameraSeesThemAndSavesAPng) {
  const MeshPtr ball = share(make_sphere(1));
  const MeshPtr column = share(make_cylinder(0.6f, 3));
  add(floor_, glm::mat4(1), coloured({0.7f, 0.7f, 0.7f, 1}, "tiles:4")).tiling = {10, 10};
  add(box_, glm::scale(glm::translate(glm::mat4(1), {-3, 1, 0}), {2, 2, 2}), coloured({0.9f, 0.1f, 0.1f, 1}));
  add(ball, glm::translate(glm::mat4(1), {0, 1, 0}), coloured({0.1f, 0.8f, 0.1f, 1}));
  add(column, glm::translate(glm::mat4(1), {3, 1.5f, 0}), coloured({0.1f, 0.2f, 0.9f, 1}));
  const Image img = draw();

  // Sample points sit a hair in front of each surface: the box scaled to 2 has its front at z 1,
  // the column of radius 0.6 at z 0.6.
  const glm::ivec3 red = at(img, project({-3, 1, 1.01f}));
  const glm::ivec3 green = at(img, project({0, 1, 1.0f}));
  const glm::ivec3 blue = at(img, project({3, 1.5f, 0.61f}));
  // Lighting changes brightness but not which channel leads, so the checks compare channels and
  // not exact colours.
  EXPECT_GT(red.r, 2 * red.g) << "box front";
  EXPECT_GT(green.g, 2 * green.r) << "sphere front";
  EXPECT_GT(blue.b, 2 * blue.r) << "column front";
  const glm::vec3 sky = list_.environment.clear_colour * 255.0f;
  EXPECT_NEAR(at(img, {5, 5}).b, sky.b, 2) << "above the floor's far edge the clear colour shows";

  std::set<std::uint32_t> colours;
  // Packs red, green and blue into one number and leaves alpha out, so the set counts distinct
  // visible colours.
  for (std::size_t i = 0; i < img.rgba.size(); i += 4)
    colours.insert(std::uint32_t(img.rgba[i]) << 16 | std::uint32_t(img.rgba[i + 1]) << 8 | img.rgba[i + 2]);
  EXPECT_GT(colours.size(), 100u) << "shading and tiles give a varied picture";

  const testsupport::ScratchDir dir("render-shapes");
  ASSERT_FALSE(dir.path().empty());
  const std::string path = (dir / "render_shapes.png").string();
  // `draw` has already swapped its frame away, so the scene is drawn again and saved before the
  // next swap.
  renderer_->draw(list_, kSize);
  const Status saved = renderer_->screenshot(path, kSize);
  ASSERT_TRUE(saved) << saved.error().text();
  window_->swap();
  const auto back = read_png(path);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(back->width, kSize.x);
  // PNG loses nothing, so the file must equal the earlier frame byte for byte, which also demands
  // that two draws of one list agree exactly.
  EXPECT_EQ(back->rgba, img.rgba);
}

TEST_F(RendererWindow, CullingDropsItemsOutOfViewWithoutChangingThePicture) {
  for (int x = -20; x <= 20; x += 2)
    for (int z = -20; z <= 20; z += 2)
      add(box_, glm::translate(glm::mat4(1), {x, 0.5f, z}),
          coloured({0.3f + 0.02f * float(x + 20), 0.5f, 0.3f + 0.02f * float(z + 20), 1}));
  // 21 x 21 = 441 boxes reach well past the edges of the view.
  const Image culled = draw();
  const FrameStats with = renderer_->stats();
  renderer_->set_settings({.shadows = true, .shadow_map_size = 2048, .frustum_culling = false});
  const Image full = draw();
  const FrameStats without = renderer_->stats();

  // With culling off, the count of visible items must be the whole list.
  EXPECT_EQ(without.visible, list_.items.size());
  // At most 329 of 441. The lower bound that follows guards against culling nearly everything.
  EXPECT_LT(with.visible, list_.items.size() * 3 / 4);
  EXPECT_GT(with.visible, 50u);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < culled.rgba.size(); ++i) differing += culled.rgba[i] != full.rgba[i];
  // Allows 920 of the 921,600 bytes to differ.
  EXPECT_LT(differing, culled.rgba.size() / 1000);
}

TEST_F(RendererWindow, BoxesBehindABlockAreNotDrawnAndThePictureStaysTheSame) {
  // An eye 2 m up looks past a 7 m block, 10 m wide, onto a field of boxes behind and beside it.
  list_.camera = CameraView::look_at({0, 2, 14}, {0, 1, 0}, 60, float(kSize.x) / kSize.y);
  add(floor_, glm::mat4(1), coloured({0.7f, 0.7f, 0.7f, 1}, "tiles:4")).tiling = {10, 10};
  const glm::mat4 block = glm::scale(glm::translate(glm::mat4(1), {0, 3.5f, 6}), {10, 7, 1});
  add(box_, block, coloured({0.6f, 0.55f, 0.5f, 1}));
  for (int x = -16; x <= 16; x += 2)
    for (int z = -16; z <= 4; z += 2)
      add(box_, glm::translate(glm::mat4(1), {x, 0.5f, z}),
          coloured({0.3f + 0.02f * float(x + 16), 0.5f, 0.3f + 0.02f * float(z + 16), 1}));
  // Drawn before the list has an occluder, so this frame and its counts are the reference.
  const Image all = draw();
  const FrameStats drawn_all = renderer_->stats();
  // As in the mall, the occluder reaches below the floor, where nothing is drawn, so boxes standing on the
  // floor lie within its height.
  list_.occlusion.reset(list_.camera);
  // Added after the reset, which takes the camera that occluders are judged from. Centred at y 3
  // and 8 high, it spans -1 to 7, while the drawn block stands from 0 to 7.
  ASSERT_TRUE(list_.occlusion.add(glm::scale(glm::translate(glm::mat4(1), {0, 3, 6}), {10, 8, 1})));
  const Image hidden = draw();
  const FrameStats drawn_hidden = renderer_->stats();

  EXPECT_EQ(drawn_all.occluded, 0u);
  EXPECT_GT(drawn_hidden.occluded, 20u);
  // Each hidden box must move from one count to the other, with none lost or counted twice.
  EXPECT_EQ(drawn_hidden.visible + drawn_hidden.occluded, drawn_all.visible) << "the block itself is drawn";
  EXPECT_LT(drawn_hidden.triangles, drawn_all.triangles);
  EXPECT_EQ(drawn_hidden.shadow_casters, drawn_all.shadow_casters) << "hidden boxes still cast shadows";
  std::size_t differing = 0;
  for (std::size_t i = 0; i < all.rgba.size(); ++i) differing += all.rgba[i] != hidden.rgba[i];
  // Hiding may drop only what contributes no pixel, so not one byte may change.
  EXPECT_EQ(differing, 0u);
}

TEST_F(RendererWindow, BoxShadowsTheFloorAlongTheSunDirection) {
  list_.environment.sun_direction = {-0.3f, -1.0f, 0.2f};
  add(floor_, glm::mat4(1), coloured({0.8f, 0.8f, 0.8f, 1}));
  const glm::vec3 centre(0, 2.5f, 0);
  add(box_, glm::scale(glm::translate(glm::mat4(1), centre), {2, 1, 2}), coloured({0.8f, 0.6f, 0.2f, 1}));
  const glm::vec3 d = glm::normalize(list_.environment.sun_direction);
  // Scales the sun's direction until it has dropped the centre's height: 2.5 down moves it -0.75
  // in x and 0.5 in z, so the shade falls at (-0.75, 0, 0.5).
  const glm::vec3 shade = centre + d * (centre.y / -d.y);  // where the box's centre falls on the floor
  const glm::vec3 open_floor(6, 0, 4);

  const Image with = draw();
  renderer_->set_settings({.shadows = false});
  const Image without = draw();
  // The same pixel with shadows off is the yardstick, which keeps the floor's own lighting out of
  // the comparison.
  EXPECT_LT(luma(at(with, project(shade))), luma(at(without, project(shade))) - 40);
  // Away from the box, turning shadows on must not darken the floor.
  EXPECT_NEAR(luma(at(with, project(open_floor))), luma(at(without, project(open_floor))), 3);
  EXPECT_GT(renderer_->stats().draw_calls, 0u);
}

TEST_F(RendererWindow, TheShadowMapCoversWhatTheCameraSeesAndWhatShadowsItFromBehind) {
  // The sun shines away from the camera: a tall post behind it throws its shadow into the view.
  list_.environment.sun_direction = {0.0f, -1.0f, -1.0f};
  add(floor_, glm::mat4(1), coloured({0.8f, 0.8f, 0.8f, 1}));
  // A sun this steep moves a shadow 1 m towards -z per metre of height, so the post at z 14, 16 m
  // tall, darkens the floor to about z -2.
  add(box_, glm::scale(glm::translate(glm::mat4(1), {0, 8, 14}), {0.6f, 16, 0.6f}), coloured({1, 1, 1, 1}));
  const Image with = draw();
  const FrameStats fitted = renderer_->stats();
  renderer_->set_settings({.shadows = false});
  const Image without = draw();

  const int size = renderer_->settings().shadow_map_size;
  EXPECT_GT(fitted.shadow_texels, 0u);
  // The square runs 8 m behind the camera: that part is left out.
  EXPECT_LT(fitted.shadow_texels, std::size_t(size) * std::size_t(size) * 9 / 10);
  // The post stands behind the camera at z 12, yet it must count as a caster along with the floor.
  EXPECT_EQ(fitted.shadow_casters, 2u);
  // The shade at z 6 comes from 8 m up the post and at z 2 from 12 m, so a map that cut off its
  // upper part would miss these.
  for (const float z : {6.0f, 2.0f}) {
    EXPECT_LT(luma(at(with, project({0, 0, z}))), luma(at(without, project({0, 0, z}))) - 40) << "z " << z;
  }
  // Four metres to the side of a post 0.6 m wide the floor must stay lit.
  EXPECT_NEAR(luma(at(with, project({4, 0, 4}))), luma(at(without, project({4, 0, 4}))), 3);
}

TEST_F(RendererWindow, TextureOffsetScrollsThePatternByItsPeriod) {
  list_.camera = CameraView::look_at({0, 8, 0}, {0, 0, 0}, 60, float(kSize.x) / kSize.y);
  renderer_->set_settings({.shadows = false});
  Material& stripes = add(floor_, glm::mat4(1), coloured({1, 1, 1, 1}, "stripes:4"));
  // Full emission shows the pattern at its own brightness, so lighting does not blur the
  // comparison.
  stripes.emission = 1;
  // Gives the share of pixels whose red channel moved by more than 60; one channel is enough for a
  // white striped floor.
  auto differing = [](const Image& a, const Image& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) n += std::abs(int(a.rgba[i]) - int(b.rgba[i])) > 60;
    return double(n) / double(a.rgba.size() / 4);
  };
  const Image still = draw();
  // The list borrows this material, so writing through the reference is all the next draw needs.
  stripes.offset = {0.125f, 0};  // half a stripe period: light and dark swap
  const Image half = draw();
  stripes.offset = {0.25f, 0};  // one full period: the same picture again
  const Image full = draw();
  EXPECT_GT(differing(still, half), 0.8);
  EXPECT_LT(differing(still, full), 0.02);
}

TEST_F(RendererWindow, BlendedItemsShowWhatIsBehindThem) {
  renderer_->set_settings({.shadows = false});
  // Both items glow fully, so the mixed colour depends on blending and not on the sun.
  add(box_, glm::scale(glm::translate(glm::mat4(1), {0, 1, -2}), {3, 3, 1}), coloured({1, 0, 0, 1})).emission = 1;
  const MeshPtr pane = share(make_box({4, 4, 0.05f}));
  add(pane, glm::translate(glm::mat4(1), {0, 1, 2}), coloured({0, 0, 1, 0.5f})).emission = 1;
  // The box's front is at z -2 + 0.5 = -1.5. A half-transparent blue pane over it should leave
  // plenty of both channels.
  const glm::ivec3 c = at(draw(), project({0, 1, -1.49f}));  // the red front, seen through the pane
  EXPECT_GT(c.r, 90);
  EXPECT_GT(c.b, 90);
}

TEST_F(RendererWindow, MirroredItemsShowTheirOutsideLikeTheirTwins) {
  // The sun lights faces towards the camera, so seeing a back face instead would read much darker.
  list_.environment.sun_direction = {0, -0.5f, -1};
  list_.camera = CameraView::look_at({0, 1, 10}, {0, 1, 0}, 60, float(kSize.x) / kSize.y);
  renderer_->set_settings({.shadows = false});
  add(box_, glm::scale(glm::translate(glm::mat4(1), {-2, 1, 0}), {2, 2, 2}), coloured({0.9f, 0.2f, 0.2f, 1}));
  // A negative scale along x reverses the winding of every triangle, so a renderer that ignored it
  // would cull the front and show the inside.
  add(box_, glm::scale(glm::translate(glm::mat4(1), {2, 1, 0}), {-2, 2, 2}), coloured({0.9f, 0.2f, 0.2f, 1}));
  const Image img = draw();
  const glm::ivec3 plain = at(img, project({-2, 1, 1})), mirrored = at(img, project({2, 1, 1}));
  EXPECT_GT(plain.r, 150);
  // The two boxes face the sun alike, so they must match within 3 levels.
  EXPECT_NEAR(mirrored.r, plain.r, 3);
  EXPECT_NEAR(mirrored.g, plain.g, 3);
}

TEST_F(RendererWindow, ItemsSharingMeshAndTextureGoInOneDraw) {
  // 50 columns by 40 rows. Colours vary over seven values, which must not split a draw; only the
  // two textures may.
  for (int i = 0; i < 2000; ++i)
    add(box_, glm::translate(glm::mat4(1), {float(i % 50) - 25, 0.5f, -float(i / 50)}),
        coloured({0.5f, 0.5f, float(i % 7) / 7, 1}, i % 2 ? "tiles" : "solid"));
  draw();
  const FrameStats s = renderer_->stats();
  EXPECT_GT(s.visible, 500u);
  // Two textures in two passes make 4, and the shadow pass adds 1.
  EXPECT_LE(s.draw_calls, 5u) << "two textures in the depth and colour passes, one mesh in the shadow pass";
}

TEST_F(RendererWindow, MeshesWithEqualContentsShareOneCopyAndOneDraw) {
  renderer_->set_settings({.shadows = false});
  // An empty frame, drawn to refresh the statistics read on the next line.
  draw();
  const std::size_t held_before = renderer_->stats().meshes;  // earlier tests' copies wait for the sweep
  // Twenty boxes, each its own mesh built alike (as a scene builds one per object), and one box unlike them.
  std::vector<MeshPtr> alike;
  for (int i = 0; i < 20; ++i) {
    alike.push_back(share(make_box({1, 1, 1})));
    add(alike.back(), glm::translate(glm::mat4(1), {float(i % 5) * 1.5f - 3, 0.5f, -float(i / 5) * 1.5f}),
        coloured({0.2f + 0.04f * float(i), 0.5f, 0.7f, 1}));
  }
  const MeshPtr other = share(make_box({1, 2, 1}));
  add(other, glm::translate(glm::mat4(1), {4, 1, 2}), coloured({0.9f, 0.2f, 0.1f, 1}));
  const Image shared = draw();
  // Twenty-one mesh objects but two different contents, so two more copies are held.
  EXPECT_EQ(renderer_->stats().meshes, held_before + 2);
  EXPECT_EQ(renderer_->stats().draw_calls, 4u) << "depth and colour passes, one draw for each kind of box";
  const glm::ivec3 red = at(shared, project({4, 1, 2.51f}));
  EXPECT_GT(red.r, 2 * red.g) << "the unlike box keeps its own shape";

  // The mesh the copy was made from goes away: its twins still draw the same picture.
  alike.front().reset();
  // The item was the other owner besides `alike`, so with both gone the test no longer keeps the
  // first mesh alive.
  list_.items.erase(list_.items.begin());
  // A new mesh with equal contents takes the same slot, material and place as the first box, at x
  // 0 * 1.5 - 3 = -3.
  list_.items.insert(list_.items.begin(), {share(make_box({1, 1, 1})),
                                           materials_.front().get(),
                                           glm::translate(glm::mat4(1), {-3, 0.5f, 0}),
                                           {}});
  EXPECT_EQ(draw().rgba, shared.rgba);
}

TEST_F(RendererWindow, DepthFirstShowsWhatTheColourPassAloneShows) {
  // Overlapping boxes in any order, a mirrored one, a blended pane in front and a floor under them all.
  add(floor_, glm::mat4(1), coloured({0.7f, 0.7f, 0.7f, 1}, "tiles"));
  for (int i = 0; i < 12; ++i) {
    glm::mat4 m = glm::translate(glm::mat4(1), {float(i % 4) * 1.4f - 2, 0.8f, -float(i / 4) * 1.3f});
    // Mirrors boxes 0, 5 and 10, so both windings occur among the overlapping ones.
    if (i % 5 == 0) m = glm::scale(m, {-1, 1, 1});
    add(box_, glm::rotate(m, float(i), glm::vec3(0, 1, 0)), coloured({float(i % 3) / 2, 0.4f, 0.8f, 1}));
  }
  add(box_, glm::scale(glm::translate(glm::mat4(1), {0, 1.5f, 3}), {4, 2, 0.1f}),
      coloured({0.2f, 0.9f, 0.3f, 0.4f}));
  // A mirrored open plane between the camera and the boxes: its depth must be laid down like its colour.
  add(floor_, glm::scale(glm::translate(glm::mat4(1), {0, 2.5f, 3.3f}), {-0.1f, 1, 0.1f}),
      coloured({1, 0, 0, 1}));
  renderer_->set_settings({.depth_prepass = false});
  const Image plain = draw();
  // Had the two passes disagreed on a depth or on which faces to cull, the colour pass would leave
  // holes or show the wrong surface.
  renderer_->set_settings({.depth_prepass = true});
  const Image depth_first = draw();
  ASSERT_EQ(plain.rgba.size(), depth_first.rgba.size());
  int differing = 0;
  for (std::size_t i = 0; i < plain.rgba.size(); ++i)
    differing += std::abs(plain.rgba[i] - depth_first.rgba[i]) > 2;
  // A channel may be off by 2 levels, but none by more.
  EXPECT_EQ(differing, 0);
}

TEST_F(RendererWindow, AScaledSceneIsStretchedOverTheWholeViewportWhereTheFullOneIs) {
  const MeshPtr ball = share(make_sphere(1));
  add(floor_, glm::mat4(1), coloured({0.7f, 0.7f, 0.7f, 1}, "tiles:4")).tiling = {10, 10};
  add(box_, glm::scale(glm::translate(glm::mat4(1), {-3, 1, 0}), {2, 2, 2}), coloured({0.9f, 0.1f, 0.1f, 1}));
  add(ball, glm::translate(glm::mat4(1), {0, 1, 0}), coloured({0.1f, 0.8f, 0.1f, 1}));
  add(box_, glm::scale(glm::translate(glm::mat4(1), {3, 1, 0}), {1.5f, 2, 1.5f}),
      coloured({0.1f, 0.2f, 0.9f, 1}));
  const Image full = draw();
  // Read from the reference frame, so the default scale is known to be full size.
  EXPECT_EQ(renderer_->stats().scene_size, kSize);

  auto count = [](const Image& img, auto&& test) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) n += test(at(img, {x, y}));
    return n;
  };
  auto red = [](glm::ivec3 c) { return c.r > 2 * c.g && c.r > 2 * c.b; };
  auto green = [](glm::ivec3 c) { return c.g > 2 * c.r && c.g > 2 * c.b; };
  for (const float scale : {0.75f, 0.5f}) {
    SCOPED_TRACE(scale);
    // Replaces all settings, so whatever is not named here returns to its default, as in the
    // reference frame.
    renderer_->set_settings({.render_scale = scale});
    const Image scaled = draw();
    // 640 x 360 becomes 480 x 270 at 0.75 and 320 x 180 at 0.5.
    EXPECT_EQ(renderer_->stats().scene_size, glm::ivec2(glm::round(glm::vec2(kSize) * scale)));
    ASSERT_EQ(scaled.rgba.size(), full.rgba.size());
    // Each shape where the full-size frame has it, about as large, and the sky in every top corner.
    EXPECT_TRUE(red(at(scaled, project({-3, 1, 1.01f}))));
    EXPECT_TRUE(green(at(scaled, project({0, 1, 1.0f}))));
    const glm::ivec3 blue = at(scaled, project({3, 1, 0.76f}));
    EXPECT_GT(blue.b, 2 * blue.r);
    // Counting coloured pixels catches a shape that is in the right place but the wrong size; 6
    // percent leaves room for softened edges.
    EXPECT_NEAR(count(scaled, red), count(full, red), count(full, red) * 0.06);
    EXPECT_NEAR(count(scaled, green), count(full, green), count(full, green) * 0.06);
    const glm::vec3 sky = list_.environment.clear_colour * 255.0f;
    for (const glm::ivec2 corner : {glm::ivec2(1, 1), glm::ivec2(kSize.x - 2, 1)})
      EXPECT_NEAR(at(scaled, corner).b, sky.b, 2);
    // The bottom row is floor, not a band left unpainted below a short picture.
    EXPECT_NEAR(luma(at(scaled, {kSize.x / 2, kSize.y - 1})), luma(at(full, {kSize.x / 2, kSize.y - 1})), 40);
    long difference = 0;
    for (std::size_t i = 0; i < full.rgba.size(); ++i) difference += std::abs(full.rgba[i] - scaled.rgba[i]);
    // The mean difference over all bytes, out of 255. A shifted or cropped picture would be
    // expected to exceed it.
    EXPECT_LT(double(difference) / double(full.rgba.size()), 6.0) << "softer, not another picture";
  }
  // Back at full size the frame is the one drawn before, to the bit; a backdrop frame is never scaled.
  renderer_->set_settings({});
  EXPECT_EQ(draw().rgba, full.rgba);
  renderer_->set_settings({.render_scale = 0.5f});
  // Called directly because the fixture's `draw` does not pass this last argument, so the swap has
  // to be done by hand below.
  renderer_->draw(list_, kSize, false);
  EXPECT_EQ(renderer_->stats().scene_size, kSize);
  window_->swap();
}

TEST_F(RendererWindow, BadTextureSpecsAndBrokenMeshesAreReportedOnce) {
  // Empties the queue of messages left by earlier tests, so the count below belongs to this one.
  renderer_->take_messages();
  renderer_->set_settings({.shadows = false});
  add(box_, glm::scale(glm::translate(glm::mat4(1), {0, 1, 0}), {3, 2, 3}), coloured({1, 1, 1, 1}, "marble"))
      .emission = 1;
  MeshData broken = make_box({1, 1, 1});
  // An index far beyond the box's vertices, which must be caught before the mesh reaches the GPU.
  broken.indices.back() = 1000;
  add(share(std::move(broken)), glm::translate(glm::mat4(1), {4, 1, 0}), coloured({1, 0, 0, 1}));
  // Two frames use the same bad texture and mesh, and the messages must still come to one for
  // each.
  draw();
  const Image img = draw();
  const auto messages = renderer_->take_messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find("\"marble\""), std::string::npos) << messages[0];
  EXPECT_NE(messages[1].find("index"), std::string::npos) << messages[1];
  // An unknown texture does not drop the item: it falls back to plain white, fully lit by its
  // emission.
  EXPECT_GT(luma(at(img, project({0, 1, 1.51f}))), 240) << "drawn white";
  // The broken mesh is skipped, so the badly textured box is the one item left.
  EXPECT_EQ(renderer_->stats().visible, 1u);
}

// A figure's upper leg as the humanoid prefab has it: its bounding sphere is 0.51 m across.
MeshPtr leg_part(float radius = 0.07f) {
  ShapeDef part;
  part.shape = ShapeDef::Shape::Capsule;
  part.radius = radius;
  part.height = 0.47f;
  part.segments = 12;
  return drawable_shape(part).value().mesh;
}

TEST_F(RendererWindow, FarItemsDrawCoarserCopiesAndNearOnesTheirFullMesh) {
  list_.camera = CameraView::look_at({0, 1, 0}, {0, 1, 10}, 60, float(kSize.x) / kSize.y);
  const MeshPtr part = leg_part();
  // Copies are ordered from finer to coarser, and the cases below rely on both being there.
  ASSERT_EQ(part->coarser.size(), 2u);
  const std::size_t full = part->triangle_count(), first = part->coarser[0]->triangle_count(),
                    coarsest = part->coarser[1]->triangle_count();
  // In a picture 360 pixels high the part spans 80 pixels at 2 m, 13 at 12 m and 4 at 40 m.
  struct Case {
    float distance;
    RendererSettings settings;
    std::size_t triangles;
  };
  // `detail_pixels` holds the spans below which the first and second copies take over, and 0
  // switches a step off. With {24, 0}, 4 pixels is under 24 but never under 0, so the first copy
  // stays. At half scale the 13 pixels at 12 m become about 6.6, enough for the coarsest.
  const std::vector<Case> cases = {
      {2, {.shadows = false}, full},
      {12, {.shadows = false}, first},
      {40, {.shadows = false}, coarsest},
      {40, {.shadows = false, .detail_pixels = {0, 0}}, full},
      {40, {.shadows = false, .detail_pixels = {24, 0}}, first},
      {12, {.shadows = false, .render_scale = 0.5f}, coarsest},  // judged at the size the scene is drawn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.distance) + " m, scale " + std::to_string(c.settings.render_scale));
    // One item at a time, so the frame's triangle count is that of the copy chosen.
    list_.items.clear();
    add(part, glm::translate(glm::mat4(1), {0, 1, c.distance}), coloured({0.8f, 0.3f, 0.2f, 1}));
    renderer_->set_settings(c.settings);
    draw();
    EXPECT_EQ(renderer_->stats().triangles, c.triangles);
    EXPECT_EQ(renderer_->stats().coarse, c.triangles == full ? 0u : 1u);
  }
}

TEST_F(RendererWindow, AFarCoarserCopyCoversThePixelsOfTheFullMesh) {
  // A ball 2 m across at 60 m: its bounds' sphere spans 18 pixels, so it draws with its first copy.
  list_.camera = CameraView::look_at({0, 1, 0}, {0, 1, 10}, 60, float(kSize.x) / kSize.y);
  ShapeDef ball;
  ball.shape = ShapeDef::Shape::Sphere;
  ball.radius = 1;
  ball.segments = 12;
  const DrawableShape drawn = drawable_shape(ball).value();
  // The mesh comes in a shared size with a scale beside it, so the scale must go into the
  // transform for the ball to be 2 m across.
  add(drawn.mesh, glm::scale(glm::translate(glm::mat4(1), {0, 1, 60}), drawn.scale), coloured({1, 0, 0, 1}))
      .emission = 1;
  auto covered = [&](const RendererSettings& settings, std::size_t& coarse) {
    renderer_->set_settings(settings);
    const Image img = draw();
    coarse = renderer_->stats().coarse;
    int n = 0;
    // Counts pixels that are clearly red. Full emission keeps them so whatever way a facet faces.
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) n += img.rgba[i] > 200 && img.rgba[i + 1] < 80;
    return n;
  };
  std::size_t coarse_far = 0, coarse_full = 0;
  const int far = covered({.shadows = false}, coarse_far);
  // Zero thresholds switch the copies off, giving the full mesh as the yardstick.
  const int whole = covered({.shadows = false, .detail_pixels = {0, 0}}, coarse_full);
  EXPECT_EQ(coarse_far, 1u);
  EXPECT_EQ(coarse_full, 0u);
  // Keeps the comparison from passing on two empty pictures; a disc about 10 pixels across covers
  // some 85.
  EXPECT_GT(whole, 50);
  EXPECT_NEAR(far, whole, whole / 4) << "the coarse ball keeps its place and size";
}

TEST_F(RendererWindow, CoarserCopiesOfAlikeMeshesShareOneCopyAndOneDraw) {
  renderer_->set_settings({.shadows = false});
  list_.camera = CameraView::look_at({0, 1, 0}, {0, 1, 10}, 60, float(kSize.x) / kSize.y);
  draw();
  const std::size_t held_before = renderer_->stats().meshes;
  // Ten parts built one by one, as a crowd's figures build theirs, all far away.
  std::vector<MeshPtr> parts;
  for (int i = 0; i < 10; ++i) {
    // A radius the other tests do not use. Had this leg's contents been held already, the count of
    // new copies would come out short.
    parts.push_back(leg_part(0.09f));
    add(parts.back(), glm::translate(glm::mat4(1), {float(i) - 5, 1, 40}), coloured({0.3f, 0.4f, 0.9f, 1}));
  }
  draw();
  const FrameStats s = renderer_->stats();
  EXPECT_EQ(s.coarse, 10u);
  // Thirty meshes arrive, ten full ones with two copies each, and they must come down to three.
  EXPECT_EQ(s.meshes, held_before + 3) << "the full mesh and its two copies, once each";
  // At 40 m all ten pick the same coarsest copy, so each pass needs a single draw.
  EXPECT_EQ(s.draw_calls, 2u) << "depth and colour passes, one draw each";
}

TEST_F(RendererWindow, SmallFarCastersCastNothingAndNearOnesCastTheirCopyForTheMap) {
  list_.camera = CameraView::look_at({0, 1.5f, 0}, {0, 0.5f, 10}, 60, float(kSize.x) / kSize.y);
  list_.environment.shadow_half_size = 40;  // 1024 texels over 80 m: the part spans 6.5 of them
  list_.environment.shadow_focus = {0, 0, 30};
  add(share(make_plane({160, 160})), glm::translate(glm::mat4(1), {0, 0, 30}),
      coloured({0.8f, 0.8f, 0.8f, 1}));
  const MeshPtr part = leg_part();
  // The near leg spans 40 pixels on screen but 6.5 texels in the shadow map. Its caster is chosen
  // by the texels, so the coarsest copy casts.
  add(part, glm::translate(glm::mat4(1), {0, 0.3f, 4}), coloured({0.8f, 0.3f, 0.2f, 1}));   // 40 pixels
  add(part, glm::translate(glm::mat4(1), {0, 0.3f, 60}), coloured({0.8f, 0.3f, 0.2f, 1}));  // 2.7 pixels
  // A ball 2 m across spans 44 texels and casts its full mesh.
  ShapeDef ball;
  ball.shape = ShapeDef::Shape::Sphere;
  ball.radius = 1;
  ball.segments = 12;
  const DrawableShape round = drawable_shape(ball).value();
  add(round.mesh, glm::scale(glm::translate(glm::mat4(1), {3, 1, 8}), round.scale), coloured({1, 1, 1, 1}));
  // The plane is two triangles, which lets the expected shadow total be written out exactly.
  const std::size_t plane = 2, coarsest = part->coarser[1]->triangle_count(), whole = part->triangle_count();

  draw();
  EXPECT_EQ(renderer_->stats().shadow_casters, 3u) << "the floor, the near part and the ball";
  EXPECT_EQ(renderer_->stats().shadow_triangles, plane + coarsest + round.mesh->triangle_count());
  EXPECT_EQ(renderer_->stats().visible, 4u) << "the far part is still drawn";

  // Zeros switch off both the coarser copies and the smallest size for casting, so the far leg
  // casts too and both legs use their full mesh.
  renderer_->set_settings({.detail_pixels = {0, 0}, .shadow_min_pixels = 0});
  draw();
  EXPECT_EQ(renderer_->stats().shadow_casters, 4u);
  EXPECT_EQ(renderer_->stats().shadow_triangles, plane + 2 * whole + round.mesh->triangle_count());
}

TEST_F(RendererWindow, AMalformedCoarserCopyIsReportedOnceAndTheFullMeshDrawsInItsPlace) {
  renderer_->take_messages();
  renderer_->set_settings({.shadows = false});
  list_.camera = CameraView::look_at({0, 1, 0}, {0, 1, 10}, 60, float(kSize.x) / kSize.y);
  MeshData ball = make_sphere(1, 12, 6);
  MeshData broken = make_sphere(1, 6, 3);
  broken.indices.back() = 5000;
  // Attached before the ball is shared, because a shared mesh is const.
  ball.coarser.push_back(share(std::move(broken)));
  const MeshPtr mesh = share(std::move(ball));
  add(mesh, glm::translate(glm::mat4(1), {0, 1, 80}), coloured({1, 0, 0, 1}));  // 13 pixels: the copy draws
  // Drawn twice so that a message repeated every frame would show up in the count.
  draw();
  draw();
  const auto messages = renderer_->take_messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("index"), std::string::npos) << messages[0];
  // Falling back must give the full mesh's triangles, and the item must not be counted as coarse.
  EXPECT_EQ(renderer_->stats().triangles, mesh->triangle_count());
  EXPECT_EQ(renderer_->stats().coarse, 0u);
}

TEST_F(RendererWindow, AGoodMeshMadeWhereABrokenOneWasDraws) {
  renderer_->set_settings({.shadows = false});
  MeshData broken = make_box({1, 1, 1});
  broken.indices.back() = 1000;
  // Made apart from their shared counts, so a mesh's memory goes as soon as its last owner lets go.
  MeshPtr bad(new MeshData(std::move(broken)));
  // Kept for comparing addresses only. It dangles once the mesh is freed and is never read
  // through.
  const MeshData* where = bad.get();
  add(bad, glm::translate(glm::mat4(1), {0, 1, 0}), coloured({1, 0, 0, 1}));
  draw();
  EXPECT_EQ(renderer_->stats().visible, 0u);
  // The list holds an owner too, so both it and `bad` must let go before the memory is freed.
  list_.items.clear();
  bad.reset();
  // The allocator hands the freed place to a mesh made next, as a scene rebuilding its objects does.
  std::vector<MeshPtr> made;
  // Each attempt stays alive in `made`, so the allocator has to offer a different place next time.
  // Gives up after 64.
  while (made.size() < 64 && (made.empty() || made.back().get() != where))
    made.push_back(MeshPtr(new MeshData(make_box({1, 1, 1}))));
  if (made.back().get() != where) GTEST_SKIP() << "the allocator did not reuse the address";
  add(made.back(), glm::translate(glm::mat4(1), {0, 1, 0}), coloured({1, 0, 0, 1}));
  draw();
  // A renderer that remembered broken meshes by address alone would refuse this good one.
  EXPECT_EQ(renderer_->stats().visible, 1u);
  // Takes away the message about the broken mesh so it does not linger for a later test.
  renderer_->take_messages();
}

}  // namespace
}  // namespace engine
