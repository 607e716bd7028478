#include "app/desktop/desktop_front_end.h"

#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/input.h"
#include "engine/scene/world.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace app {
namespace {

constexpr int kWidth = 640, kHeight = 360;

class DesktopWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(window_.open(kWidth, kHeight, "desktop test", error, settings())) << error;
  }
  static DesktopSettings settings() {
    DesktopSettings s;
    s.vsync = false;
    s.resizable = false;
    return s;
  }

  void push_key(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
  }
  void push_button(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }

  engine::GameObject& add_box(const char* name, glm::vec3 at, glm::vec4 colour) {
    engine::GameObject& o = world_.create_object(name);
    o.set_position(at);
    o.add_component<engine::MeshFilter>().mesh.size = {2, 2, 2};
    o.add_component<engine::MeshRenderer>().material.colour = colour;
    return o;
  }

  DesktopFrontEnd window_;
  engine::World world_;
};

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
  auto events = input.take_pointer_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, engine::PointerEvent::Kind::Down);
  EXPECT_EQ(events[0].position, glm::vec2(320, 360)) << "interface units over a 640 x 360 window";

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
  EXPECT_EQ(input.axis("Horizontal"), 0.0f) << "no gamepad under Xvfb";

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(window_.poll_events(input));
}

TEST_F(DesktopWindow, DrawsTheWorldFromItsCameraAndTheViewFollowsTheCamera) {
  add_box("Red", {-3, 0, 10}, {0.9f, 0.1f, 0.1f, 1});
  add_box("Blue", {3, 0, 10}, {0.1f, 0.2f, 0.9f, 1});
  engine::GameObject& camera = world_.create_object("Camera");
  camera.add_component<engine::Camera>();
  world_.tick(1.0 / 60);

  const auto dir = std::filesystem::path(::testing::TempDir());
  std::string error;
  auto shot = [&](const char* name) {
    window_.render(world_);
    const std::string path = (dir / name).string();
    EXPECT_TRUE(window_.screenshot(path, error)) << error;
    window_.present();
    auto img = engine::read_png(path, error);
    EXPECT_TRUE(img) << error;
    return img.value_or(engine::Image{});
  };
  const engine::Image ahead = shot("desktop_ahead.png");
  ASSERT_EQ(ahead.width, window_.drawable_size().x);
  // The camera looks along +z with +x to the right: red (x = -3) on the left, blue on the right.
  const glm::u8vec4 left = ahead.at(kWidth / 2 - 80, kHeight / 2), right = ahead.at(kWidth / 2 + 80, kHeight / 2);
  EXPECT_GT(left.r, 2 * left.b);
  EXPECT_GT(right.b, 2 * right.r);

  camera.set_euler_angles({0, 180, 0});  // turn round: nothing but background
  const engine::Image behind = shot("desktop_behind.png");
  std::size_t changed = 0;
  for (std::size_t i = 0; i < ahead.rgba.size(); i += 4) changed += ahead.rgba[i] != behind.rgba[i];
  EXPECT_GT(changed, std::size_t(kWidth * kHeight / 50));
  const glm::u8vec4 centre = behind.at(kWidth / 2, kHeight / 2);
  EXPECT_EQ(centre, behind.at(5, 5)) << "only the background colour is left";
}

TEST_F(DesktopWindow, WithoutACameraOnlyTheBackgroundShows) {
  add_box("Box", {0, 0, 0}, {1, 0, 0, 1});
  window_.render(world_);
  const engine::Image img = window_.renderer().read_pixels(window_.drawable_size());
  window_.present();
  for (int y = 0; y < img.height; y += 37)
    for (int x = 0; x < img.width; x += 37) ASSERT_EQ(img.at(x, y), img.at(0, 0));
}

TEST(DesktopFrontEndClosed, ScreenshotWithoutAWindowIsAnError) {
  DesktopFrontEnd closed;
  std::string error;
  EXPECT_FALSE(closed.screenshot("/tmp/never.png", error));
  EXPECT_NE(error.find("/tmp/never.png"), std::string::npos);
  engine::Input input;
  EXPECT_FALSE(closed.poll_events(input));
}

}  // namespace
}  // namespace app
