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
// A focus_lost entry may instead call an operation, {"target": "UIManager", "component": "UIManager",
// "operation": "OnFocusLost"}: the first entry whose target is active (for a call) or reachable (for a
// press) is the one taken. Where several targets of a key are reachable, the one drawn on top takes it, so
// Enter answers the dialog in front.
//
// The keys also stay ordinary engine keys (Space still holds the cart's handbrake).
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/ref.h"
#include "engine/scene/input.h"

namespace engine {
class SceneObject;
class World;
}  // namespace engine

namespace app {

class KeyBindings {
 public:
  // On failure an error naming the file, the JSON pointer and what is wrong.
  static engine::Result<KeyBindings> load(const std::string& path);
  static engine::Result<KeyBindings> parse(const nlohmann::json& doc, const std::string& source);

  // Presses and releases bound controls for the keys that went down or up since the last frame; call it after
  // the frame's input is in and before the World runs the frame.
  void apply(engine::World& world);
  struct FocusTarget {
    std::string path;
    std::string component;  // with operation: a call instead of a press
    std::string operation;
  };

  // The window lost focus: presses or calls the first focus target that can take it (a level's pause). True
  // when one was taken.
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
  std::vector<FocusTarget> focus_targets_;
};

// Of `paths`, the control drawn topmost that a tap on its centre would reach now, or nullptr.
engine::SceneObject* reachable_control(const engine::World& world, const std::vector<std::string>& paths);

}  // namespace app
