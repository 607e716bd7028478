#pragma once
// The desktop window of the game: an SDL window with an OpenGL 3.3 core context, the event pump that feeds
// the engine's Input (keyboard, mouse, gamepads), the 3D renderer and the interface pass (ImGui draw lists).
// No SDL, GL or ImGui type appears here; the window runner and window tests drive it:
//
//   DesktopFrontEnd window;  if (auto opened = window.open(1280, 720, "Mallcart"); !opened) ...
//   while (window.poll_events(world.input())) { runtime.frame(dt); window.render(world); window.present(); }
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/render_scale.h"
#include "engine/render/renderer.h"

namespace engine {
class SceneObject;
class Input;
class World;
}  // namespace engine
namespace pkg {
class AdNetwork;
}

namespace app {

struct DesktopSettings {
  bool vsync = true;
  bool hidden = false;  // tests and benchmarks under Xvfb may draw without mapping a window
  bool resizable = true;
  bool fullscreen = false;
  // The interface fonts; DejaVu comes from the Debian fonts-dejavu-core package.
  std::string font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string bold_font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  engine::RendererSettings renderer;
  // The 3D scene's size against the window (the interface is always full size); full size unless asked.
  engine::RenderScaleSettings render_scale;
};

// Window happenings that are not game input; poll_events() fills them for the runner.
struct WindowEvents {
  bool toggle_fullscreen = false;  // F11
  bool screenshot = false;         // F12
  bool focus_lost = false;         // the window stopped receiving keyboard input
};

// What the window draws over the World besides its interface.
struct FrameOverlay {
  std::vector<const engine::SceneObject*> pressed;  // controls held by keys, shown pressed
  const pkg::AdNetwork* ads = nullptr;              // shown advert and banners
  const engine::SceneObject* focused = nullptr;     // the keyboard's focus in a menu, outlined
  // The ghost: a see-through copy of this object's models (the player's cart) drawn at `ghost_pose`.
  const engine::SceneObject* ghost_of = nullptr;
  glm::mat4 ghost_pose{1.0f};
};

class DesktopFrontEnd {
 public:
  DesktopFrontEnd();
  ~DesktopFrontEnd();
  DesktopFrontEnd(const DesktopFrontEnd&) = delete;
  DesktopFrontEnd& operator=(const DesktopFrontEnd&) = delete;

  // Opens the window and its context, or says why not (no display, no GL 3.3, shader failure, missing font);
  // then nothing stays open. Without a display the message says to run --headless.
  engine::Status open(int width, int height, const std::string& title, const DesktopSettings& settings = {});
  bool is_open() const;

  // Moves the window's pending events into `input`: keyboard keys as typed (arrows, letters, digits, Space,
  // Escape as the back key, Enter, Tab, F1-F3, Shift, Ctrl; Input applies the player's key map), the left
  // mouse button as pointer presses in interface units, and the first gamepad through PadInput (left stick
  // and triggers as the "steer"/"throttle" axes, X held as "brake", A = Space, B = back, Start = P, the
  // pad's arrows = arrow keys). False once the player has closed the window.
  bool poll_events(engine::Input& input, WindowEvents* events = nullptr);

  // Draws the World's current state into the back buffer: screen-space-camera canvases as a backdrop, the
  // 3D scene from its camera, the overlay canvases, then adverts. The control under a held mouse button is
  // drawn pressed. Renderer problems go to the World's log.
  void render(engine::World& world, const FrameOverlay& overlay = {});
  // Takes the pointer presses and the back key that the ad network's shown advert or banners receive out of
  // `input` (call it after poll_events); the close button and the back key close a shown advert.
  void filter_advert_input(engine::Input& input, pkg::AdNetwork& ads);
  // Saves what render() drew as a PNG; call it before present(), which hands the buffer to the screen.
  engine::Status screenshot(const std::string& path);
  void present();
  void close();
  void set_fullscreen(bool on);
  bool fullscreen() const;

  // How long the last frame took [s], for the automatic render scale; with it on, render() waits for its
  // pixels, so the time says what the frame cost.
  void add_frame_time(double seconds);
  const engine::RenderScaleController& render_scale() const;
  // Changes how the scene is sized from the next render() on (the player's Picture setting); the automatic
  // choice starts again from full size.
  void set_render_scale(const engine::RenderScaleSettings& settings);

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
