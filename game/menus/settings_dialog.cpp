/*
 * Runs the settings dialog: a button operation alters one value in the PlayerSettings that
 * settings() returns, then calls changed(), which saves, applies and redraws in that order.
 * Rebinding is spread over frames: Rebind() records the action in waiting_ and stops the buttons,
 * and on_frame() takes the next key, or a cancel, and ends the wait. show() writes the labels anew
 * from the settings, waiting_ and status_, so no operation has to update its own label.
 */
#include "game/menus/settings_dialog.h"

#include <algorithm>

#include "engine/scene/components_of.h"
#include "engine/scene/world.h"
#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace game {

namespace {
constexpr const char* kHint = "Arrow keys, Enter and Escape stay with the menus.";
}

// The shared service is looked up on each call and wins over the dialog's own copy, which is read
// once, on first need, and kept in own_. With neither a service nor a store, own_ holds the
// default settings.
PlayerSettings& SettingsDialog::settings() {
  if (auto* shared = world().service<PlayerSettings>()) return *shared;
  if (!own_) {
    auto* store = world().service<engine::SettingsStore>();
    own_ = store ? PlayerSettings::read(*store, [this](std::string line) { world().log(std::move(line)); })
                 : PlayerSettings{};
  }
  return *own_;
}

void SettingsDialog::Open(std::string over) {
  over_.reset();
  if (!over.empty()) {
    // An object that is already hidden is not remembered, since Close() would then bring up
    // something that was not showing before.
    if (engine::SceneObject* under = world().find(over); under && under->active_in_tree()) {
      over_ = engine::Ref<engine::SceneObject>(under);
      under->set_active(false);
    }
  }
  waiting_.reset();
  status_ = kHint;
  object().set_active(true);
  show();
}

void SettingsDialog::Close() {
  waiting_.reset();
  // Matters when the dialog is closed during a wait for a key: its buttons would otherwise still
  // be dead at the next Open().
  set_buttons_clickable(true);
  object().set_active(false);
  if (engine::SceneObject* under = over_.get()) under->set_active(true);
  over_.reset();
}

void SettingsDialog::ToggleSound() {
  settings().sound = !settings().sound;
  changed();
}

void SettingsDialog::VolumeDown() {
  // When a full step would pass the limit, the value lands on the limit, so a further press there
  // changes nothing.
  settings().volume = std::max(kMinVolume, settings().volume - kVolumeStep);
  changed();
}

void SettingsDialog::VolumeUp() {
  settings().volume = std::min(kMaxVolume, settings().volume + kVolumeStep);
  changed();
}

void SettingsDialog::SteeringDown() {
  settings().steering = std::max(kMinSteering, settings().steering - kSteeringStep);
  changed();
}

void SettingsDialog::SteeringUp() {
  settings().steering = std::min(kMaxSteering, settings().steering + kSteeringStep);
  changed();
}

void SettingsDialog::ToggleCamera() {
  settings().camera = settings().camera == CameraView::chase ? CameraView::high : CameraView::chase;
  changed();
}

void SettingsDialog::ToggleGhost() {
  settings().ghost = !settings().ghost;
  changed();
}

void SettingsDialog::CyclePicture() {
  // The remainder wraps the last size, kPictureSizeCount - 1, round to 0.
  settings().picture =
      static_cast<PictureSize>((static_cast<int>(settings().picture) + 1) % kPictureSizeCount);
  changed();
}

void SettingsDialog::Rebind(std::string action) {
  // An unknown name leaves a wait already running, and the buttons, as they were.
  const std::optional<Action> a = action_named(action);
  if (!a) {
    world().log("SettingsDialog: no action named \"" + action + "\"");
    return;
  }
  waiting_ = a;
  armed_ = false;
  status_ = "Press a key for " + std::string(action_info(*a).label) + " (Escape cancels).";
  set_buttons_clickable(false);
  show();
}

bool SettingsDialog::is_up(const engine::World& world) {
  for (const SettingsDialog* d : engine::components_of<SettingsDialog>(world))
    if (d->active_and_enabled()) return true;
  return false;
}

void SettingsDialog::on_frame() {
  engine::Input& input = world().input();
  if (!waiting_) {
    if (input.back_pressed()) {
      // Swallowed so that the press that closes this dialog is not also taken by the screen
      // beneath it.
      input.swallow_back();
      Close();
    }
    return;
  }
  if (!armed_) {
    armed_ = true;
    return;
  }
  const std::optional<engine::Key> typed = input.typed_pressed();
  // A back press cancels only if no key was typed in the same frame; otherwise the typed key
  // decides.
  if (typed == engine::Key::Escape || (!typed && input.back_pressed())) {
    input.swallow_back();
    status_ =
        std::string(action_info(*waiting_).label) + " keeps " + key_label(settings().key(*waiting_)) + ".";
  } else if (typed) {
    status_ = rebind(settings(), *waiting_, *typed).message;
    // This redraws while waiting_ is still set, so the row goes on reading "Press a key" until the
    // show() after the reset below.
    changed();
  } else {
    return;
  }
  waiting_.reset();
  set_buttons_clickable(true);
  show();
}

void SettingsDialog::changed() {
  // Without a store the change is still applied, just not saved.
  if (auto* store = world().service<engine::SettingsStore>()) settings().write(*store);
  apply_player_settings(world(), settings());
  show();
}

void SettingsDialog::set_label(const std::string& path, const std::string& text) {
  engine::SceneObject* o = object().find(path);
  engine::Text* t = o ? o->find_component<engine::Text>() : nullptr;
  // A label missing from the scene is passed over, so a dialog may leave out rows.
  if (t) t->set_text(text);
}

void SettingsDialog::show() {
  const PlayerSettings& s = settings();
  set_label("Box/Sound/Button/Label", s.sound ? "On" : "Off");
  set_label("Box/Volume/Value", std::to_string(s.volume) + "%");
  set_label("Box/Steering/Value", std::to_string(s.steering) + "%");
  set_label("Box/Camera/Button/Label", s.camera == CameraView::high ? "High" : "Chase");
  set_label("Box/Ghost/Button/Label", s.ghost ? "On" : "Off");
  set_label("Box/Picture/Button/Label", std::string(picture_size_label(s.picture)));
  for (std::size_t i = 0; i < kActionCount; ++i) {
    const Action a = static_cast<Action>(i);
    const std::string row = "Box/Keys/" + std::string(action_info(a).name);
    set_label(row + "/Name", std::string(action_info(a).label));
    set_label(row + "/Button/Label", waiting_ == a ? "Press a key" : key_label(s.key(a)));
  }
  set_label("Box/Status", status_);
}

void SettingsDialog::set_buttons_clickable(bool clickable) {
  // Objects still to visit are kept in a list instead of recursing; hidden children are reached
  // too.
  std::vector<engine::SceneObject*> todo{&object()};
  while (!todo.empty()) {
    engine::SceneObject* o = todo.back();
    todo.pop_back();
    if (auto* b = o->find_component<engine::Button>()) b->interactive = clickable;
    for (const auto& child : o->children()) todo.push_back(child.get());
  }
}

}  // namespace game
