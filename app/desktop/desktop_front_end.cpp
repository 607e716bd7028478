#include "app/desktop/desktop_front_end.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "app/desktop/advert_overlay.h"
#include "app/desktop/interface_painter.h"
#include "app/desktop/marker_painter.h"
#include "app/desktop/pad_input.h"
#include "app/desktop/touch_pointers.h"
#include "engine/render/model.h"
#include "engine/render/render_gather.h"
#include "engine/scene/input.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_box.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_rect.h"

namespace app {
namespace {

using engine::Key;

constexpr std::size_t kKeyCount = engine::kKeyCount;
#ifdef __EMSCRIPTEN__
constexpr bool kBrowser = true;  // a canvas of a web page with a WebGL 2 context
#else
constexpr bool kBrowser = false;
#endif
// Glyphs are rasterised once at this height and scaled to every text size.
constexpr float kFontPixels = 48.0f;

// SDL's own words for "there is no display to open a window on" differ by driver; all of them mean the same.
bool no_display(const std::string& sdl_error) {
  for (const char* sign : {"No available video device", "Couldn't open X11 display", "DISPLAY", "wayland"})
    if (sdl_error.find(sign) != std::string::npos) return true;
  return false;
}

std::optional<Key> key_for(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_W: return Key::W;
    case SDL_SCANCODE_A: return Key::A;
    case SDL_SCANCODE_S: return Key::S;
    case SDL_SCANCODE_D: return Key::D;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_AC_BACK: return Key::Escape;
    case SDL_SCANCODE_P: return Key::P;
    case SDL_SCANCODE_RETURN: return Key::Enter;
    case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_F1: return Key::F1;
    case SDL_SCANCODE_F2: return Key::F2;
    case SDL_SCANCODE_F3: return Key::F3;
    case SDL_SCANCODE_M: return Key::M;
    case SDL_SCANCODE_R: return Key::R;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return Key::Shift;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return Key::Ctrl;
    default:
      break;
  }
  // The other letters and the digits, for the player's key bindings; their names are their characters.
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
    return engine::key_from_name(std::string(1, char('A' + (code - SDL_SCANCODE_A))));
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
    return engine::key_from_name(std::string(1, char('1' + (code - SDL_SCANCODE_1))));
  if (code == SDL_SCANCODE_0) return Key::Num0;
  return std::nullopt;
}

PadButton pad_button(Uint8 button) {
  switch (static_cast<SDL_GameControllerButton>(button)) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::DpadRight;
    default:
      return PadButton::Other;
  }
}

PadAxis pad_axis(Uint8 axis) {
  switch (static_cast<SDL_GameControllerAxis>(axis)) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      return PadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
      return PadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      return PadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      return PadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      return PadAxis::TriggerLeft;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      return PadAxis::TriggerRight;
    default:
      return PadAxis::Count;
  }
}

}  // namespace

glm::vec2 window_to_interface(glm::vec2 p, glm::ivec2 window_size) {
  const glm::vec2 size = glm::max(glm::vec2(window_size), glm::vec2(1.0f));
  return p * engine::interface_screen_for(size) / size;
}

struct DesktopFrontEnd::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  SDL_GameController* pad = nullptr;
  bool imgui = false;
  bool sdl = false;
  InterfaceFonts fonts;
  AdvertOverlay adverts;
  glm::vec2 press_at{0.0f};  // interface units of the held mouse press
  PadInput pad_input;
  TouchPointers fingers;
  engine::Renderer renderer;
  engine::RenderScaleController scale;
  engine::RenderList list;
  std::vector<engine::Material> ghost_materials;  // the ghost's, alive until the list is drawn
  // Keyboard keys held, as typed; Input counts them through the player's key map.
  std::array<bool, kKeyCount> keyboard{};

  void set_typed(engine::Input& input, Key key, bool down) {
    keyboard[static_cast<std::size_t>(key)] = down;
    input.set_typed_key(key, down);
  }
  // The models of `cart` and its children, moved from where the cart is to `pose`, see-through and casting
  // no shadow; the renderer draws blended items after the rest.
  void add_ghost(const engine::SceneObject& cart, const glm::mat4& pose) {
    std::vector<engine::Model*> models;
    std::function<void(const engine::SceneObject&)> visit = [&](const engine::SceneObject& o) {
      if (!o.active_in_tree()) return;
      if (auto* m = o.find_component<engine::Model>(); m && m->active_and_enabled()) models.push_back(m);
      for (const auto& child : o.children()) visit(*child);
    };
    visit(cart);
    ghost_materials.clear();
    ghost_materials.reserve(models.size());
    const glm::mat4 from_cart = pose * glm::inverse(cart.world_matrix());
    for (engine::Model* m : models) {
      const engine::Model::Drawable& d = m->drawable();
      if (!d.mesh) continue;
      engine::Material& look = ghost_materials.emplace_back(m->material);
      look.colour = glm::vec4(glm::mix(glm::vec3(look.colour), glm::vec3(0.55f, 0.85f, 1.0f), 0.5f), 0.4f);
      look.cast_shadows = false;
      list.items.push_back({d.mesh, &look, from_cart * m->object().world_matrix() * d.to_object, {}});
    }
  }
  void open_first_pad() {
    for (int i = 0; i < SDL_NumJoysticks() && !pad; ++i)
      if (SDL_IsGameController(i)) pad = SDL_GameControllerOpen(i);
  }
  void release_pad(engine::Input& input) {
    pad_input.disconnect(input);
    SDL_GameControllerClose(pad);
    pad = nullptr;
  }
};

DesktopFrontEnd::DesktopFrontEnd() : impl_(std::make_unique<Impl>()) {
  // Fingers arrive as finger events only, each a pointer of its own (TouchPointers); SDL's stand-in mouse
  // for the first finger would press a second time.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
}
DesktopFrontEnd::~DesktopFrontEnd() { close(); }

engine::Status DesktopFrontEnd::open(int width, int height, const std::string& title,
                                     const DesktopSettings& settings) {
  auto fail = [](std::string message) { return engine::Status(engine::Error{"", "", std::move(message)}); };
  close();
  Impl& s = *impl_;
  constexpr const char* kHint = "; run with --headless to play without a window";
  const char* chosen_driver = std::getenv("SDL_VIDEODRIVER");
  const bool driver_chosen = chosen_driver && *chosen_driver;
  auto env_set = [](const char* name) { const char* v = std::getenv(name); return v && *v; };
  // Without a display SDL would quietly fall back to an invisible off-screen window; a player would see a
  // run with nothing on the screen. SDL_VIDEODRIVER still picks any driver on purpose (a console, tests).
  // The browser's page is always there to draw on.
  if (!kBrowser && !driver_chosen && !env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY")) {
    return fail(
        std::string("cannot open a window: no display found (DISPLAY and WAYLAND_DISPLAY are not set)") +
        kHint);
  }
  // A display server that is restarting (a virtual one resets when its last window closes) refuses
  // connections for a moment, and SDL then settles for an invisible off-screen driver: try again shortly.
  for (int attempt = 0;; ++attempt) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
      const std::string why = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);  // the sound device may still use SDL
      return fail("cannot open a window: " + why + (no_display(why) ? kHint : ""));
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible =
        driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy");
    if (driver_chosen || !invisible) break;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    if (attempt == 3) {
      return fail(std::string("cannot open a window: no display could be opened") + kHint);
    }
    SDL_Delay(250);
  }
  s.sdl = true;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kBrowser ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      kBrowser ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  s.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!s.window) {
    engine::Status failed = fail(std::string("cannot open a window: ") + SDL_GetError());
    close();
    return failed;
  }
  s.context = SDL_GL_CreateContext(s.window);
  if (!s.context) {
    engine::Status failed = fail(std::string(kBrowser ? "cannot create a WebGL 2 context: "
                                                      : "cannot create an OpenGL 3.3 core context: ") +
                                 SDL_GetError());
    close();
    return failed;
  }
  SDL_GL_MakeCurrent(s.window, s.context);
  // Adaptive vsync first (a late frame tears rather than waiting a whole refresh), plain vsync otherwise.
  // The browser paces frames by its own animation frames.
  if (!kBrowser && (!settings.vsync || SDL_GL_SetSwapInterval(-1) != 0))
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
  s.scale.set_settings(settings.render_scale);
  engine::RendererSettings drawing = settings.renderer;
  drawing.render_scale = s.scale.scale();
  if (engine::Status ready = s.renderer.init(drawing); !ready) {
    close();
    return engine::Error{"", "renderer", ready.error().text()};
  }

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of the interface is saved between runs
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;  // the interface is painted, not an ImGui window
  // Latin text and the stars of the best times (U+2605, U+2606); the atlas reads the ranges when it is built,
  // after this function, so they outlive it.
  static ImVector<ImWchar> glyphs;
  if (glyphs.empty()) {
    ImFontGlyphRangesBuilder ranges;
    ranges.AddRanges(io.Fonts->GetGlyphRangesDefault());
    ranges.AddChar(0x2605);
    ranges.AddChar(0x2606);
    ranges.BuildRanges(&glyphs);
  }
  for (const std::string* file : {&settings.font_file, &settings.bold_font_file}) {
    ImFont* font = std::filesystem::exists(*file)
                       ? io.Fonts->AddFontFromFileTTF(file->c_str(), kFontPixels, nullptr, glyphs.Data)
                       : nullptr;
    if (!font) {
      ImGui::DestroyContext();
      close();
      return engine::Error{*file, "", "cannot load the interface font (Debian package fonts-dejavu-core)"};
    }
    (file == &settings.font_file ? s.fonts.regular : s.fonts.bold) = font;
  }
  ImGui_ImplOpenGL3_Init(engine::Renderer::shader_version());
  s.imgui = true;
  s.open_first_pad();
  return engine::Ok{};
}

bool DesktopFrontEnd::is_open() const { return impl_->window != nullptr; }

bool DesktopFrontEnd::poll_events(engine::Input& input, WindowEvents* events) {
  Impl& s = *impl_;
  if (!s.window) return false;
  WindowEvents ignored;
  WindowEvents& out = events ? *events : ignored;
  out = {};
  // The frame about to run lays its interface out in the window's shape (a resize lands here too).
  engine::set_interface_screen(engine::interface_screen_for(glm::vec2(window_size())));
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: open = false; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
        // A hidden window (a minimised one, a browser tab in the background) pauses like one without focus.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_HIDDEN ||
            e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
          out.focus_lost = true;
          // Keys and fingers let go while another window has the input never report their release here.
          for (std::size_t i = 0; i < kKeyCount; ++i)
            if (s.keyboard[i]) s.set_typed(input, static_cast<Key>(i), false);
          s.fingers.release_all(input);
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (e.key.repeat) break;
        if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11) out.toggle_fullscreen = true;
        if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F12) out.screenshot = true;
        if (auto key = key_for(e.key.keysym.scancode)) s.set_typed(input, *key, e.type == SDL_KEYDOWN);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Finger positions are fractions of the window.
        const glm::vec2 at = window_to_interface(
            glm::vec2(e.tfinger.x, e.tfinger.y) * glm::vec2(window_size()), window_size());
        if (e.type == SDL_FINGERDOWN) s.fingers.down(input, e.tfinger.fingerId, at);
        if (e.type == SDL_FINGERMOTION) s.fingers.move(input, e.tfinger.fingerId, at);
        if (e.type == SDL_FINGERUP) s.fingers.up(input, e.tfinger.fingerId, at);
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        input.set_pointer_position(window_to_interface({float(e.motion.x), float(e.motion.y)}, window_size()));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        const glm::vec2 at = window_to_interface({float(e.button.x), float(e.button.y)}, window_size());
        input.set_pointer_position(at);
        input.set_pointer_held(down);
        if (down) s.press_at = at;
        input.push_pointer({down ? engine::PointerEvent::Kind::Down : engine::PointerEvent::Kind::Up, at});
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        if (!s.pad) s.open_first_pad();
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (s.pad && e.cdevice.which == SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(s.pad))) {
          s.release_pad(input);
          s.open_first_pad();
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (s.pad && e.cbutton.which == SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(s.pad)))
          s.pad_input.button(input, pad_button(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (s.pad && e.caxis.which == SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(s.pad)))
          s.pad_input.axis(pad_axis(e.caxis.axis), float(e.caxis.value) / 32767.0f);
        break;
      default: break;
    }
  }
  // The pad owns the analogue axes only while one is connected, so a script's or the autopilot's axes
  // are not overwritten every frame; unplugging it lets go of them once.
  if (s.pad) s.pad_input.apply_axes(input);
  return open;
}

void DesktopFrontEnd::render(engine::World& world, const FrameOverlay& overlay) {
  Impl& s = *impl_;
  if (!s.window) return;
  const glm::ivec2 size = drawable_size();
  const glm::ivec2 window = window_size();
  // Without a camera there is no view to draw from: the frame shows the background alone.
  const bool has_camera = engine::gather_render_list(world, float(size.x) / float(std::max(size.y, 1)), s.list);
  if (!has_camera) s.list.items.clear();
  if (has_camera && overlay.ghost_of) s.add_ghost(*overlay.ghost_of, overlay.ghost_pose);
  const std::vector<engine::UiDrawItem> items = engine::ui_draw_list(world);

  std::vector<const engine::SceneObject*> pressed = overlay.pressed;
  std::vector<glm::vec2> held = s.fingers.held();
  if (world.input().pointer_held() && held.empty()) held.push_back(s.press_at);
  for (const glm::vec2& at : held)
    if (engine::SceneObject* hit = engine::ui_hit_test(world, at))
      pressed.push_back(engine::pointer_receiver(*hit));

  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(std::max(window.x, 1)), float(std::max(window.y, 1)));
  io.DisplayFramebufferScale = ImVec2(float(size.x) / io.DisplaySize.x, float(size.y) / io.DisplaySize.y);
  io.DeltaTime = 1.0f / 60.0f;  // nothing of ImGui animates; it only has to be positive
  const glm::vec2 pixels_per_unit = glm::vec2(io.DisplaySize.x, io.DisplaySize.y) / engine::interface_screen();
  auto paint_pass = [&](auto&& paint) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    paint(*ImGui::GetBackgroundDrawList());
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  };

  const bool backdrop = std::any_of(items.begin(), items.end(), [](const engine::UiDrawItem& i) {
    return i.render_mode == engine::UiSpace::camera;
  });
  if (backdrop) {
    s.renderer.clear(s.list.environment.clear_colour, size);
    paint_pass([&](ImDrawList& list) {
      InterfacePainter painter(list, s.fonts, pixels_per_unit);
      painter.set_pressed(pressed);
      painter.paint(items, engine::UiSpace::camera);
    });
  }
  if (s.renderer.settings().render_scale != s.scale.scale()) {
    engine::RendererSettings drawing = s.renderer.settings();
    drawing.render_scale = s.scale.scale();
    s.renderer.set_settings(drawing);
  }
  s.renderer.draw(s.list, size, !backdrop);
  for (std::string& line : s.renderer.take_messages()) world.log(std::move(line));

  paint_pass([&](ImDrawList& list) {
    InterfacePainter painter(list, s.fonts, pixels_per_unit);
    painter.set_pressed(pressed);
    // Guidance sits on the view, under the interface's dialogs; a stopped clock (pause, result) hides it.
    if (has_camera && world.clock().time_scale > 0.0) paint_markers(list, s.fonts, pixels_per_unit, world, s.list.camera);
    painter.paint(items, engine::UiSpace::screen);
    if (overlay.focused) {
      // A bright ring with a dark edge reads on light and dark buttons alike.
      const engine::UiBox r = engine::screen_rect(*overlay.focused);
      const ImVec2 lo((r.min.x - 6) * pixels_per_unit.x, (r.min.y - 6) * pixels_per_unit.y);
      const ImVec2 hi((r.max().x + 6) * pixels_per_unit.x, (r.max().y + 6) * pixels_per_unit.y);
      const float round = 14.0f * pixels_per_unit.y;
      list.AddRect(lo, hi, IM_COL32(15, 18, 30, 255), round, 0, 8.0f * pixels_per_unit.y);
      list.AddRect(lo, hi, IM_COL32(255, 214, 64, 255), round, 0, 4.0f * pixels_per_unit.y);
    }
    if (overlay.ads) s.adverts.paint(list, s.fonts, pixels_per_unit, *overlay.ads, world.clock().real_time);
  });
  // A driver that queues its drawing would hand the time to present(), which also waits for the display.
  if (s.scale.settings().automatic) s.renderer.finish();
}

void DesktopFrontEnd::add_frame_time(double seconds) { impl_->scale.add_frame(seconds); }

const engine::RenderScaleController& DesktopFrontEnd::render_scale() const { return impl_->scale; }

void DesktopFrontEnd::set_render_scale(const engine::RenderScaleSettings& settings) {
  impl_->scale.set_settings(settings);
}

void DesktopFrontEnd::filter_advert_input(engine::Input& input, pkg::AdNetwork& ads) {
  impl_->adverts.filter_input(input, ads);
}

engine::Status DesktopFrontEnd::screenshot(const std::string& path) {
  if (!impl_->window) return engine::Error{path, "", "no window to take a screenshot of"};
  return impl_->renderer.screenshot(path, drawable_size());
}

void DesktopFrontEnd::present() {
  if (impl_->window) SDL_GL_SwapWindow(impl_->window);
}

void DesktopFrontEnd::close() {
  Impl& s = *impl_;
  if (s.imgui) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    s.imgui = false;
  }
  if (s.context) {
    s.renderer.shutdown();  // GL objects go while their context is still current
    SDL_GL_DeleteContext(s.context);
    s.context = nullptr;
  }
  if (s.pad) {
    SDL_GameControllerClose(s.pad);
    s.pad = nullptr;
  }
  s.pad_input = {};
  s.fingers = {};
  if (s.window) {
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
  }
  if (s.sdl) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    s.sdl = false;
  }
  s.keyboard = {};
  s.fonts = {};
}

void DesktopFrontEnd::set_fullscreen(bool on) {
  if (impl_->window) SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool DesktopFrontEnd::fullscreen() const {
  return impl_->window && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

glm::ivec2 DesktopFrontEnd::drawable_size() const {
  glm::ivec2 size(0);
  if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, &size.x, &size.y);
  return size;
}

glm::ivec2 DesktopFrontEnd::window_size() const {
  glm::ivec2 size(0);
  if (impl_->window) SDL_GetWindowSize(impl_->window, &size.x, &size.y);
  return size;
}

engine::Renderer& DesktopFrontEnd::renderer() { return impl_->renderer; }

}  // namespace app
