/*
 * Runs the desktop front end with a real SDL window and checks both directions of its work. Input
 * tests push made-up SDL events into the queue, call poll_events and read the engine's Input,
 * while drawing tests fill a world, render it and look at the pixels. Rendered pixels are read
 * between render and present. The fixture gives each of its tests a fresh window and world; the
 * closing test uses a front end that was never opened.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/desktop/desktop_front_end.h"
#include "engine/render/camera.h"
#include "engine/render/model.h"
#include "engine/scene/input.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "packages/navmarker/navigation_marker.h"
#include "tests/support/scratch_dir.h"

namespace app {
namespace {

// Half the 1280 x 720 interface screen on both axes, so one pixel is two interface units. The
// expected positions below rest on that factor.
constexpr int kWidth = 640, kHeight = 360;

// world_ is declared after window_ and so is destroyed first, while the window is still there.
class DesktopWindow : public ::testing::Test {
 protected:
  // The window opens here and not in a constructor because ASSERT needs a function it can return
  // from. A fatal failure in SetUp also makes gtest skip the test body, so no test runs on a
  // window that failed to open.
  void SetUp() override {
    const engine::Status opened = window_.open(kWidth, kHeight, "desktop test", settings());
    ASSERT_TRUE(opened) << opened.error().text();
  }
  // Without vsync, present need not wait for the display, and a fixed size keeps the sampled pixel
  // positions valid.
  static DesktopSettings settings() {
    DesktopSettings s;
    s.vsync = false;
    s.resizable = false;
    return s;
  }

  // The event only joins SDL's queue; Input sees nothing of it until the next poll_events. Several
  // pushes before one poll therefore count as input of the same frame.
  void push_key(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
  }
  // x and y are window pixels, as SDL reports them, not interface units.
  void push_button(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }

  // The object belongs to world_; the returned reference is good only as long as the object stays
  // in it.
  engine::SceneObject& add_box(const char* name, glm::vec3 at, glm::vec4 colour) {
    engine::SceneObject& o = world_.create_object(name);
    o.set_position(at);
    auto& model = o.add_component<engine::Model>();
    model.mesh.size = {2, 2, 2};
    model.material.colour = colour;
    return o;
  }

  DesktopFrontEnd window_;
  engine::World world_;
};

// Two polls with an end_frame between them: the first presses, the second repeats or lets go. A
// last poll carries the quit event.
TEST_F(DesktopWindow, KeysMouseAndCloseReachTheEngineInput) {
  engine::Input& input = world_.input();
  push_key(SDL_SCANCODE_W, true);
  push_key(SDL_SCANCODE_SPACE, true);
  push_key(SDL_SCANCODE_ESCAPE, true);
  push_button(kWidth / 4, kHeight / 2, true);
  ASSERT_TRUE(window_.poll_events(input));
  EXPECT_TRUE(input.key(engine::Key::W));
  EXPECT_TRUE(input.key(engine::Key::Space));
  EXPECT_TRUE(input.back_pressed()) << "Escape is the back key";
  EXPECT_TRUE(input.pointer_held());
  // Taking the events also empties the list, so the second call below finds just the release.
  auto events = input.take_pointer_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, engine::PointerEvent::Kind::Down);
  // The press at pixel (160, 180) doubles to (320, 360).
  EXPECT_EQ(events[0].position, glm::vec2(320, 360)) << "interface units over a 640 x 360 window";

  // Ends the frame in which W went down. Only after this can key_pressed show that the auto-repeat
  // was not taken for a new press.
  input.end_frame();
  push_key(SDL_SCANCODE_W, true, /*repeat=*/true);  // auto-repeat changes nothing
  push_key(SDL_SCANCODE_SPACE, false);
  push_button(kWidth / 2, kHeight / 2, false);
  ASSERT_TRUE(window_.poll_events(input));
  EXPECT_TRUE(input.key(engine::Key::W));
  EXPECT_FALSE(input.key_pressed(engine::Key::W));
  EXPECT_FALSE(input.key(engine::Key::Space));
  EXPECT_TRUE(input.key_released(engine::Key::Space));
  EXPECT_FALSE(input.pointer_held());
  events = input.take_pointer_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, engine::PointerEvent::Kind::Up);
  EXPECT_EQ(input.axis("steer"), 0.0f) << "no gamepad under Xvfb";

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // False is the signal to stop running; the polls before it returned true.
  EXPECT_FALSE(window_.poll_events(input));
}

// Fingers come as SDL's finger events (fractions of the window): the first is pointer 0, the next its own
// pointer; a hidden window (a browser tab put in the background) lets them go and counts as focus lost.
TEST_F(DesktopWindow, FingersArePointersOfTheirOwnAndAHiddenWindowLetsThemGo) {
  engine::Input& input = world_.input();
  // SDL tells fingers apart by fingerId, here 41 and 42, while the engine numbers its pointers
  // from 0. The positions are fractions of the window: 0.1 of 1280 gives 128 units and 0.8 of 720
  // gives 576.
  auto push_finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  };
  push_finger(SDL_FINGERDOWN, 41, 0.1f, 0.8f);
  push_finger(SDL_FINGERDOWN, 42, 0.9f, 0.8f);
  WindowEvents events;
  ASSERT_TRUE(window_.poll_events(input, &events));
  EXPECT_FALSE(events.focus_lost);
  auto pressed = input.take_pointer_events();
  ASSERT_EQ(pressed.size(), 2u);
  EXPECT_EQ(pressed[0].pointer, 0);
  EXPECT_EQ(pressed[1].pointer, 1);
  EXPECT_NEAR(pressed[0].position.x, 128.0f, 0.5f) << "interface units";
  EXPECT_NEAR(pressed[1].position.y, 576.0f, 0.5f);
  EXPECT_TRUE(input.pointer_held());

  SDL_Event hidden{};
  hidden.type = SDL_WINDOWEVENT;
  hidden.window.event = SDL_WINDOWEVENT_HIDDEN;
  SDL_PushEvent(&hidden);
  // No finger-up event was pushed. The two Up events below come from the window event alone, so a
  // finger whose release never arrives does not stay down.
  ASSERT_TRUE(window_.poll_events(input, &events));
  EXPECT_TRUE(events.focus_lost);
  auto released = input.take_pointer_events();
  ASSERT_EQ(released.size(), 2u);
  EXPECT_EQ(released[0].kind, engine::PointerEvent::Kind::Up);
  EXPECT_EQ(released[1].kind, engine::PointerEvent::Kind::Up);
  EXPECT_FALSE(input.pointer_held());
}

// Both edges must survive a poll that ends with the key up. Looking only at the state after the
// poll would lose the tap.
TEST_F(DesktopWindow, AKeyTappedBetweenTwoFramesCountsOnce) {
  engine::Input& input = world_.input();
  push_key(SDL_SCANCODE_ESCAPE, true);  // a 1 ms tap: both events wait in the same poll
  push_key(SDL_SCANCODE_ESCAPE, false);
  ASSERT_TRUE(window_.poll_events(input));
  EXPECT_TRUE(input.key_pressed(engine::Key::Escape));
  EXPECT_TRUE(input.back_pressed());
  EXPECT_TRUE(input.key_released(engine::Key::Escape));
  EXPECT_FALSE(input.key(engine::Key::Escape)) << "no longer held";
  // Clears the pressed and released edges; the empty poll after it must not bring them back.
  input.end_frame();
  ASSERT_TRUE(window_.poll_events(input));
  EXPECT_FALSE(input.key_pressed(engine::Key::Escape)) << "the tap counted in its own frame only";
  EXPECT_FALSE(input.back_pressed());
}

TEST_F(DesktopWindow, WindowKeysAndFocusLossAreReportedToTheRunner) {
  engine::Input& input = world_.input();
  // D goes down first so that the loss of focus further on has a held key to let go.
  push_key(SDL_SCANCODE_D, true);
  push_key(SDL_SCANCODE_F11, true);
  push_key(SDL_SCANCODE_F12, true);
  WindowEvents events;
  ASSERT_TRUE(window_.poll_events(input, &events));
  EXPECT_TRUE(events.toggle_fullscreen);
  EXPECT_TRUE(events.screenshot);
  EXPECT_FALSE(events.focus_lost);
  EXPECT_EQ(input.axis("steer"), 1.0f) << "D steers right";

  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  focus.window.windowID = 0;
  // The same WindowEvents object is passed again, still holding the flags of the first poll, so
  // poll_events has to reset it before it fills it.
  SDL_PushEvent(&focus);
  ASSERT_TRUE(window_.poll_events(input, &events));
  EXPECT_FALSE(events.toggle_fullscreen) << "each poll reports only its own events";
  EXPECT_TRUE(events.focus_lost);
  EXPECT_FALSE(input.key(engine::Key::D)) << "a key let go in another window must not stay held";

  window_.set_fullscreen(true);
  EXPECT_TRUE(window_.fullscreen());
  window_.set_fullscreen(false);
  EXPECT_FALSE(window_.fullscreen());
}

TEST_F(DesktopWindow, DrawsTheWorldFromItsCameraAndTheViewFollowsTheCamera) {
  add_box("Red", {-3, 0, 10}, {0.9f, 0.1f, 0.1f, 1});
  add_box("Blue", {3, 0, 10}, {0.1f, 0.2f, 0.9f, 1});
  engine::SceneObject& camera = world_.create_object("Camera");
  camera.add_component<engine::Camera>();
  world_.tick(1.0 / 60);

  const testsupport::ScratchDir dir("desktop-shots");
  ASSERT_FALSE(dir.path().empty());
  // The order matters: the screenshot is taken before present, since a back buffer need not keep
  // its contents after the swap. The lambda returns a value, so it can use only EXPECT; when
  // reading fails it hands back an empty image.
  auto shot = [&](const char* name) {
    window_.render(world_);
    const std::string path = (dir / name).string();
    const engine::Status saved = window_.screenshot(path);
    EXPECT_TRUE(saved) << saved.error().text();
    window_.present();
    auto img = engine::read_png(path);
    EXPECT_TRUE(img) << img.error().text();
    return img ? *img : engine::Image{};
  };
  const engine::Image ahead = shot("desktop_ahead.png");
  // Also stops the test on an empty image, before any pixel is looked up.
  ASSERT_EQ(ahead.width, window_.drawable_size().x);
  // The camera looks along +z with +x to the right: red (x = -3) on the left, blue on the right.
  const glm::u8vec4 left = ahead.at(kWidth / 2 - 80, kHeight / 2), right = ahead.at(kWidth / 2 + 80, kHeight / 2);
  // Comparing one channel with another leaves room for shading, which changes the exact colour.
  EXPECT_GT(left.r, 2 * left.b);
  EXPECT_GT(right.b, 2 * right.r);

  camera.set_euler_angles({0, 180, 0});  // turn round: nothing but background
  const engine::Image behind = shot("desktop_behind.png");
  std::size_t changed = 0;
  // Steps over four bytes per pixel and compares the red byte only. At least 640 * 360 / 50 = 4608
  // pixels, a fiftieth of the window, have to be exceeded. Both shots must have the same size for
  // the shared index to hold.
  for (std::size_t i = 0; i < ahead.rgba.size(); i += 4) changed += ahead.rgba[i] != behind.rgba[i];
  EXPECT_GT(changed, std::size_t(kWidth * kHeight / 50));
  const glm::u8vec4 centre = behind.at(kWidth / 2, kHeight / 2);
  EXPECT_EQ(centre, behind.at(5, 5)) << "only the background colour is left";
}

// Pixels of nearly the marker's magenta in the box [x0, x1) x [y0, y1) of a window shot.
int magenta_pixels(const engine::Image& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  // Clamping the box to the image lets callers pass one that reaches past the edges; a box wholly
  // outside counts as 0.
  for (int y = std::max(y0, 0); y < std::min(y1, img.height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, img.width); ++x) {
      const glm::u8vec4 p = img.at(x, y);
      n += p.r > 200 && p.b > 200 && p.g < 60;
    }
  return n;
}

// Looks for the marker by its colour: magenta appears nowhere else in this world, so a count of
// pixels in a box tells where it was drawn.
TEST_F(DesktopWindow, TheObjectiveMarkerIsDrawnOverItsPlaceOrOnTheEdgeTowardsIt) {
  engine::SceneObject& camera = world_.create_object("Camera");
  camera.add_component<engine::Camera>();
  engine::SceneObject& stop = world_.create_object("Stop");
  stop.set_position({0, 0, 20});
  auto& marker = stop.add_component<pkg::NavigationMarker>();
  marker.label = "Pharmacy";
  marker.color = {1, 0, 1, 1};
  // Puts the marker on the stop itself, which lies on the camera's axis and therefore in the
  // middle of the window.
  marker.offset = {0, 0, 0};
  world_.tick(1.0 / 60);
  const testsupport::ScratchDir dir("marker-shots");
  ASSERT_FALSE(dir.path().empty());
  auto shot = [&](const char* name) {
    window_.render(world_);
    const std::string path = (dir / name).string();
    const engine::Status saved = window_.screenshot(path);
    EXPECT_TRUE(saved) << saved.error().text();
    window_.present();
    auto img = engine::read_png(path);
    EXPECT_TRUE(img) << img.error().text();
    return img ? *img : engine::Image{};
  };
  const engine::Image ahead = shot("marker_ahead.png");
  // The box covers x 290 to 349 and y 140 to 184, mostly above the centre row 180, as the chevron
  // stands over its place.
  EXPECT_GT(magenta_pixels(ahead, kWidth / 2 - 30, kHeight / 2 - 40, kWidth / 2 + 30, kHeight / 2 + 5), 50)
      << "a chevron over the stop straight ahead";
  EXPECT_EQ(magenta_pixels(ahead, 0, 0, kWidth / 4, kHeight), 0);

  // A yaw of 90 degrees turns the view from +z to +x, which leaves the stop on +z at the left and
  // out of view.
  camera.set_euler_angles({0, 90, 0});  // the stop is now to the left
  const engine::Image turned = shot("marker_left.png");
  // The left eighth is 80 pixels wide, and the rows run from 90 to 269, around the middle height.
  EXPECT_GT(magenta_pixels(turned, 0, kHeight / 4, kWidth / 8, kHeight * 3 / 4), 50) << "an arrow on the left edge";
  EXPECT_EQ(magenta_pixels(turned, kWidth / 4, 0, kWidth, kHeight), 0);

  // Takes effect at the next render, with no world tick between.
  marker.set_enabled(false);
  EXPECT_EQ(magenta_pixels(shot("marker_off.png"), 0, 0, kWidth, kHeight), 0) << "a disabled marker is not drawn";
}

// An interface element at (x, y) with size (w, h) in interface units (the window is half as many pixels).
engine::SceneObject& ui_element(engine::World& world, engine::SceneObject& parent, const char* name,
                                glm::vec2 at, glm::vec2 size) {
  engine::SceneObject& o = world.create_object(name);
  o.set_parent(&parent);
  auto& rect = o.add_component<engine::UiRect>();
  // With anchors and pivot all at (0, 0) the offset counts from the parent's top-left corner and
  // size is the full width and height, so a rectangle's pixels are simply its numbers halved.
  rect.anchor_min = rect.anchor_max = rect.pivot = {0, 0};
  rect.offset = at;
  rect.size = size;
  return o;
}

engine::UiImage& image(engine::SceneObject& o, glm::vec4 colour) {
  auto& img = o.add_component<engine::UiImage>();
  img.color = colour;
  return img;
}

// Layers a camera-space canvas, a 3D box and an ordinary canvas, then samples one spot for each.
// The expected order from back to front is backdrop, scene, interface.
TEST_F(DesktopWindow, PaintsTheInterfaceOverTheSceneAndABackdropBehindIt) {
  add_box("Box", {0, 0, 10}, {0.9f, 0.1f, 0.1f, 1});
  world_.create_object("Camera").add_component<engine::Camera>();
  engine::SceneObject& back = world_.create_object("Backdrop");
  // Camera space puts this canvas behind the scene; the other canvas keeps the default and is
  // drawn over it.
  back.add_component<engine::Canvas>().space = engine::UiSpace::camera;
  image(ui_element(world_, back, "Sky", {0, 0}, {1280, 720}), {0.1f, 0.2f, 0.9f, 1});
  engine::SceneObject& canvas = world_.create_object("Canvas");
  canvas.add_component<engine::Canvas>();
  engine::UiImage& bar = image(ui_element(world_, canvas, "Bar", {100, 100}, {400, 100}), {1, 1, 0, 1});
  bar.type = engine::ImageDraw::filled;
  // Half of 400 units: yellow runs from x 100 to 300, or pixels 50 to 150.
  bar.set_fill(0.5f);
  engine::SceneObject& label = ui_element(world_, canvas, "Label", {700, 100}, {500, 200});
  auto& text = label.add_component<engine::Text>();
  text.set_text("HELLO");
  text.font_size = 80;
  text.color = {1, 1, 1, 1};
  text.align = engine::TextAlign::center;
  engine::SceneObject& go = ui_element(world_, canvas, "Go", {100, 500}, {200, 100});
  image(go, {0.1f, 0.9f, 0.1f, 1});
  go.add_component<engine::Button>();
  engine::SceneObject& locked = ui_element(world_, canvas, "Locked", {900, 500}, {200, 100});
  image(locked, {0.1f, 0.9f, 0.1f, 1});
  locked.add_component<engine::Button>().interactive = false;
  world_.tick(1.0 / 60);

  // Reads the pixels straight from the renderer, before present, without the detour through a PNG
  // file.
  auto frame = [&] {
    window_.render(world_);
    engine::Image img = window_.renderer().read_pixels(window_.drawable_size());
    window_.present();
    return img;
  };
  const engine::Image img = frame();
  // Pixels are half interface units here.
  const glm::u8vec4 box = img.at(kWidth / 2, kHeight / 2);
  EXPECT_GT(box.r, 2 * box.b) << "the 3D box stands in front of the backdrop";
  const glm::u8vec4 sky = img.at(5, kHeight - 5);
  EXPECT_GT(sky.b, 150) << "the backdrop canvas replaces the clear colour";
  EXPECT_LT(sky.r, 60);
  // Pixel 75 is unit 150, inside the filled half; pixel 225 is unit 450, inside the bar but past
  // the fill.
  const glm::u8vec4 filled = img.at(75, 75), empty = img.at(225, 75);
  EXPECT_GT(filled.r, 200);
  EXPECT_GT(filled.g, 200) << "the filled half of the bar is yellow";
  // Exact equality works because the backdrop is one flat colour.
  EXPECT_EQ(empty, sky) << "the unfilled half shows what is behind";
  // The label's rectangle is pixels 350 to 599 by 50 to 149. Blue alone would also count the
  // backdrop, so a pixel has to be high in red as well to pass as white text.
  int lit = 0;
  for (int y = 50; y < 150; ++y)
    for (int x = 350; x < 600; ++x) lit += img.at(x, y).r > 200 && img.at(x, y).b > 200;
  EXPECT_GT(lit, 300) << "the text's glyphs are drawn in its rectangle";
  // The centres of the two buttons. Both images have the same green, so a difference comes from
  // the button state.
  const glm::u8vec4 go_up = img.at(100, 275), locked_look = img.at(500, 275);
  EXPECT_GT(go_up.g, 200);
  EXPECT_LT(locked_look.g, go_up.g - 40) << "a locked button is dimmed";

  SDL_Event e{};  // hold the mouse on the button
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 100;
  e.button.y = 275;
  SDL_PushEvent(&e);
  // Only the input changes here; the world is not ticked, and the next frame already shows the
  // button pressed.
  ASSERT_TRUE(window_.poll_events(world_.input()));
  const glm::u8vec4 go_down = frame().at(100, 275);
  EXPECT_LT(go_down.g, go_up.g - 30) << "a held button is drawn pressed";
  // The press on one button must not alter the look of the other.
  EXPECT_EQ(frame().at(500, 275), locked_look);
}

TEST_F(DesktopWindow, WithoutACameraOnlyTheBackgroundShows) {
  add_box("Box", {0, 0, 0}, {1, 0, 0, 1});
  window_.render(world_);
  const engine::Image img = window_.renderer().read_pixels(window_.drawable_size());
  window_.present();
  // Samples a grid 37 pixels apart and compares it with the corner, which is enough to find a
  // box-sized patch without reading every pixel.
  for (int y = 0; y < img.height; y += 37)
    for (int x = 0; x < img.width; x += 37) ASSERT_EQ(img.at(x, y), img.at(0, 0));
}

// Goes from full size to a fixed half and on to automatic, on one open window, to show that a new
// setting needs no reopening.
TEST_F(DesktopWindow, ASizeChosenWhileRunningDrawsTheNextFrameAtIt) {
  add_box("Box", {0, 0, 10}, {1, 0, 0, 1});
  world_.create_object("Camera").add_component<engine::Camera>();
  world_.tick(1.0 / 60);
  auto drawn = [&] {
    window_.render(world_);
    window_.present();
    // The size belongs to the frame just drawn, so a setting shows up here only after a render.
    return window_.renderer().stats().scene_size;
  };
  const glm::ivec2 full = drawn();
  ASSERT_EQ(full, window_.drawable_size());
  engine::RenderScaleSettings half;
  half.fixed = 0.5f;
  window_.set_render_scale(half);
  EXPECT_FLOAT_EQ(window_.render_scale().scale(), 0.5f);
  const glm::ivec2 halved = drawn();
  // One pixel of slack allows for rounding either way.
  EXPECT_NEAR(halved.x, full.x / 2, 1);
  EXPECT_NEAR(halved.y, full.y / 2, 1);
  engine::RenderScaleSettings automatic;
  automatic.automatic = true;
  window_.set_render_scale(automatic);
  EXPECT_TRUE(window_.render_scale().settings().automatic);
  EXPECT_EQ(drawn(), full) << "the automatic choice starts again from full size";
}

// Uses TEST and not the fixture, whose SetUp would open a window.
TEST(DesktopFrontEndClosed, ScreenshotWithoutAWindowIsAnError) {
  DesktopFrontEnd closed;
  const testsupport::ScratchDir dir("desktop-closed");
  const std::string never = (dir / "never.png").string();
  const engine::Status saved = closed.screenshot(never);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().file, never);
  // A failed screenshot must not leave a file behind.
  EXPECT_FALSE(std::filesystem::exists(never));
  engine::Input input;
  // The same answer as after a quit event, so a loop that runs while polling succeeds ends at
  // once.
  EXPECT_FALSE(closed.poll_events(input));
}

}  // namespace
}  // namespace app
