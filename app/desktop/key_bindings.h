#pragma once
// Keys that press on-screen controls, and what the window presses when it loses focus, read from
// assets/config/keys.json. A bound key acts like a finger on the control's centre: key down is the pointer
// press, key up the release (and the click of a Button or flip of a Toggle). A binding names several
// object paths; the first one a tap could reach now (active, interactive, not covered by another element)
// takes the key, so one key serves the scenes and dialogs that carry different controls.
//
//   {"press": [{"key": "Space", "targets": ["Canvas/ParkingBtn"]},
//              {"key": "P", "targets": ["Canvas/PauseDg/ResumeBtn", "Canvas/GeneralUI/PauseBtn"]}],
//    "focus_lost": ["Canvas/GeneralUI/PauseBtn"]}
//
// The keys also stay ordinary engine keys (Space still holds the cart's handbrake).
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/input.h"
#include "engine/scene/ref.h"

namespace engine {
class SceneObject;
class World;
}  // namespace engine

namespace app {

class KeyBindings {
 public:
  // nullopt with "<file>: <json pointer>: <what is wrong>" in `error`.
  static std::optional<KeyBindings> load(const std::string& path, std::string& error);
  static std::optional<KeyBindings> parse(const nlohmann::json& doc, const std::string& source, std::string& error);

  // Presses and releases bound controls for the keys that went down or up since the last frame; call it after
  // the frame's input is in and before the World runs the frame.
  void apply(engine::World& world);
  // The window lost focus: presses the first reachable focus target (a level's pause button). True when one
  // was pressed.
  bool focus_lost(engine::World& world);
  // Controls a held key is pressing now, for the pressed look.
  std::vector<const engine::SceneObject*> held() const;

 private:
  struct Binding {
    engine::Key key;
    std::vector<std::string> targets;
    engine::Ref<engine::SceneObject> holding;  // the control this key pressed and has not released
  };
  std::vector<Binding> bindings_;
  std::vector<std::string> focus_targets_;
};

// The first of `paths` that a tap on its centre would reach now, or nullptr.
engine::SceneObject* reachable_control(const engine::World& world, const std::vector<std::string>& paths);

}  // namespace app
