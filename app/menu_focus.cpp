#include "app/menu_focus.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/autopilot/button_choice.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/components_of.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_rect.h"
#include "packages/vehicle/vehicle_controller.h"

namespace app {
namespace {

using engine::Key;

// The cart is in the player's hands: the clock runs and an enabled cart is free to move.
bool driving(const engine::World& world) {
  if (world.clock().time_scale <= 0.0) return false;
  for (const pkg::VehicleController* c : engine::components_of<pkg::VehicleController>(world)) {
    if (!c->active_and_enabled() || !c->controls_enabled) continue;
    if (const engine::RigidBody* body = c->body(); body && !body->is_kinematic()) return true;
  }
  return false;
}

bool is_back(PressableButtons& pressable, const engine::Button& button) {
  for (const std::string& w : pressable.words(button))
    if (w == "back" || w == "later" || w == "resume") return true;
  return false;
}

// The button nearest to `from` in direction `dir` (screen units, y down), within a 60 degree cone either side.
engine::Button* neighbour(const std::vector<engine::Button*>& buttons, const engine::Button* from, glm::vec2 dir) {
  const glm::vec2 at = engine::screen_rect(from->object()).center();
  engine::Button* best = nullptr;
  float best_cost = 0.0f;
  for (engine::Button* b : buttons) {
    if (b == from) continue;
    const glm::vec2 d = engine::screen_rect(b->object()).center() - at;
    const float along = glm::dot(d, dir);
    if (along <= 1.0f) continue;
    const float across = std::abs(d.x * dir.y - d.y * dir.x);
    if (across > along * 1.8f) continue;
    const float cost = along + 2.0f * across;  // straight ahead first
    if (!best || cost < best_cost) {
      best = b;
      best_cost = cost;
    }
  }
  return best;
}

// The best-ranked button, ties going to the first in reading order (the first level of a row, not the last).
// Where none ranks (the settings dialog), the first in reading order that carries no word to avoid, so a
// screen of plain controls still shows where the keys are; the pause button of play never takes it.
engine::Button* first_choice(const std::vector<engine::Button*>& buttons, PressableButtons& pressable,
                             const AutopilotConfig& words) {
  engine::Button* best = nullptr;
  std::size_t best_rank = 0;
  for (engine::Button* b : buttons)
    if (const auto rank = button_rank(pressable.words(*b), words); rank && (!best || *rank < best_rank)) {
      best = b;
      best_rank = *rank;
    }
  if (best) return best;
  auto avoided = [&words, &pressable](const engine::Button& b) {
    for (const std::string& w : pressable.words(b))
      if (std::find(words.avoid.begin(), words.avoid.end(), w) != words.avoid.end()) return true;
    return false;
  };
  auto before = [](const engine::Button* a, const engine::Button* b) {
    const glm::vec2 pa = engine::screen_rect(a->object()).center(),
                    pb = engine::screen_rect(b->object()).center();
    return pa.y < pb.y - 1.0f || (std::abs(pa.y - pb.y) <= 1.0f && pa.x < pb.x);
  };
  for (engine::Button* b : buttons)
    if (!avoided(*b) && (!best || before(b, best))) best = b;
  return best;
}

}  // namespace

engine::Result<MenuFocus> MenuFocus::load(const std::string& asset_root) {
  auto config =
      AutopilotConfig::load((std::filesystem::path(asset_root) / "config" / "autopilot.json").string());
  if (!config) return config.errors();
  return MenuFocus(std::move(*config));
}

void MenuFocus::apply(engine::World& world, PressableButtons& pressable) {
  engine::Input& input = world.input();
  const std::vector<engine::Button*>& buttons = pressable.of(world);
  auto find = [&](const engine::SceneObject* o) -> engine::Button* {
    for (engine::Button* b : buttons)
      if (&b->object() == o) return b;
    return nullptr;
  };
  auto focus_on = [&](engine::Button* b) {
    focus_ = b ? engine::Ref<engine::SceneObject>(&b->object()) : engine::Ref<engine::SceneObject>();
  };
  engine::Button* current = find(focus_.get());
  // With no button to press (a dialog waiting for a key) the focus stays where it was, for when they return.
  // A dialog opened over the focused button takes the focus and gives it back when it closes.
  if (!current && !buttons.empty()) {
    if (engine::Button* before = find(covered_.get())) {
      focus_on(current = before);
      covered_.reset();
    } else {
      if (focus_) covered_ = focus_;
      focus_on(current = first_choice(buttons, pressable, words_));
    }
  }
  // The arrows steer while the cart is driven; a dialog's own button still takes Enter.
  const bool steering = steering_ = driving(world);

  const struct {
    Key key;
    glm::vec2 dir;
  } moves[] = {{Key::Up, {0, -1}}, {Key::Down, {0, 1}}, {Key::Left, {-1, 0}}, {Key::Right, {1, 0}}};
  for (const auto& m : moves) {
    if (steering || !input.key_pressed(m.key) || buttons.empty()) continue;
    if (engine::Button* next = current ? neighbour(buttons, current, m.dir) : buttons.front()) focus_on(current = next);
  }
  // The pad's A button arrives as Space; in a menu it takes the focus like Enter.
  const Key take = input.key_pressed(Key::Enter) ? Key::Enter : Key::Space;
  if (current && input.key_pressed(take) && (take == Key::Enter || !steering)) {
    input.swallow_key(take);
    const std::string path = current->object().path();
    pressable.forget();
    engine::press_by_path(world, path);
    return;
  }
  if (!steering && input.key_pressed(Key::Escape)) {
    for (engine::Button* b : buttons)
      if (is_back(pressable, *b)) {
        input.swallow_key(Key::Escape);
        const std::string path = b->object().path();
        pressable.forget();
        engine::press_by_path(world, path);
        return;
      }
  }
}

}  // namespace app
