#pragma once
// The desktop window of the game: an SDL window with an OpenGL 3.3 core context, the event pump that feeds
// the engine's Input (keyboard, mouse, gamepads), the 3D renderer and the interface pass (ImGui draw lists).
// No SDL, GL or ImGui type appears here; the window runner and window tests drive it:
//
//   DesktopFrontEnd window;  window.open(1280, 720, "Mallcart", error);
//   while (window.poll_events(world.input())) { runtime.frame(dt); window.render(world); window.present(); }
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/render/renderer.h"

namespace engine {
class Input;
class World;
}  // namespace engine

namespace app {

struct DesktopSettings {
  bool vsync = true;
  bool hidden = false;  // tests and benchmarks under Xvfb may draw without mapping a window
  bool resizable = true;
  // The interface font; DejaVu comes from the Debian fonts-dejavu-core package.
  std::string font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  engine::RendererSettings renderer;
};

class DesktopFrontEnd {
 public:
  DesktopFrontEnd();
  ~DesktopFrontEnd();
  DesktopFrontEnd(const DesktopFrontEnd&) = delete;
  DesktopFrontEnd& operator=(const DesktopFrontEnd&) = delete;

  // Opens the window and its context. False with one line in `error` (no display, no GL 3.3, shader
  // failure); then nothing stays open.
  bool open(int width, int height, const std::string& title, std::string& error,
            const DesktopSettings& settings = {});
  bool is_open() const;

  // Moves the window's pending events into `input`: keys (arrows/WASD, Space, Escape as the back key, P,
  // Enter, Tab, F1-F3, M, R), the left mouse button as pointer presses in interface units, and the first
  // gamepad (left stick and triggers as the "Horizontal"/"Vertical" axes, X held as "Brake", A = Space,
  // B = back, Start = P, the pad's arrows = arrow keys). False once the player has closed the window.
  bool poll_events(engine::Input& input);

  // Draws the World's current state into the back buffer: the 3D scene from its camera, then the
  // interface. Renderer problems go to the World's log.
  void render(engine::World& world);
  // Saves what render() drew as a PNG; call it before present(), which hands the buffer to the screen.
  bool screenshot(const std::string& path, std::string& error);
  void present();
  void close();

  glm::ivec2 drawable_size() const;  // pixels
  glm::ivec2 window_size() const;    // window coordinates (differs from pixels on high-density screens)
  engine::Renderer& renderer();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Window coordinates -> interface units (the 1280 x 720 interface screen, origin top-left), stretched to
// the window as the interface is.
glm::vec2 window_to_interface(glm::vec2 window_point, glm::ivec2 window_size);

}  // namespace app
