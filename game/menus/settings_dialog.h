#pragma once
// SettingsDialog: the player's settings on one dialog, opened from the main menu or from the pause dialog.
// Sound on/off and volume, steering sensitivity, the camera view, the ghost, the picture size and the keys
// of the driving actions. Each change is saved at once (PlayerSettings::write) and put to work
// (apply_player_settings).
//
// A key button waits for the next key typed (from the frame after it was pressed, so the Enter that pressed
// it is not taken): the other buttons stop clicking meanwhile, Escape (or the back key) cancels, and the
// key's rules are those of rebind(). Otherwise the back key closes the dialog. The dialog finds its parts by
// name below its own object (Box/Sound/Button
// ...) and knows the dialog it was opened over: Open hides that one, Close brings it back.
#include <optional>
#include <string>

#include "engine/base/ref.h"
#include "engine/scene/component.h"
#include "game/menus/player_settings.h"

namespace game {

class SettingsDialog : public engine::Component {
  MALLCART_COMPONENT(SettingsDialog)
 public:
  // The object path of the dialog under this one (hidden while this one shows), or "" over a screen.
  void Open(std::string over);
  void Close();
  void ToggleSound();
  void VolumeDown();
  void VolumeUp();
  void SteeringDown();
  void SteeringUp();
  void ToggleCamera();
  void ToggleGhost();
  // Auto, Full, 3/4, 1/2 and round again.
  void CyclePicture();
  // Waits for the key of the action named (ActionInfo::name).
  void Rebind(std::string action);

  void on_frame() override;
  // A settings dialog is up in `world`: the screen under it leaves the back key to it.
  static bool is_up(const engine::World& world);

  // The settings the dialog works on: the run's (a World service) or, without one, its own copy read from
  // the store.
  PlayerSettings& settings();
  std::optional<Action> waiting_for() const { return waiting_; }
  const std::string& status() const { return status_; }

 private:
  void changed();
  void show();
  void set_label(const std::string& path, const std::string& text);
  void set_buttons_clickable(bool clickable);
  engine::Ref<engine::SceneObject> over_;
  std::optional<PlayerSettings> own_;
  std::optional<Action> waiting_;
  bool armed_ = false;  // false until the frame the key button was pressed in has passed
  std::string status_;
};

}  // namespace game
