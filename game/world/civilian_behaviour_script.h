#pragma once
// CivilianBehaviourScript: sits on a direct child of a civilian's root, on the object whose collider takes
// the player's vehicle's contacts and whose trigger slows the civilian while the player is close. A hit
// counts on the GameManager, raises the alert dialog and downs the civilian; it gets up after 3.9 s of real
// time, so it also gets up while a result dialog holds the game clock.
#include <vector>

#include "engine/render/model.h"
#include "engine/scene/component.h"
#include "game/world/world_parts.h"

namespace game {

class CivilianBehaviourScript : public engine::Component {
  MALLCART_COMPONENT(CivilianBehaviourScript)
 public:
  static constexpr double kGetUpSeconds = 3.9;
  static constexpr float kFastHit = 10.0f;
  static constexpr float kWalkSpeed = 1.5f;
  static constexpr float kSlowSpeed = 0.09f;

  // Bound to an animation event of the civilian's clips.
  void isWalkTrue();

  engine::Sequence CivilianHitted(engine::Ref<engine::SceneObject> obj);
  engine::Sequence CivilianDied(engine::Ref<engine::SceneObject> obj);
  engine::Sequence GameObjectFalse(engine::Ref<engine::SceneObject> obj);

  void on_contact_enter(engine::SceneObject& other) override;
  void on_sensor_enter(engine::SceneObject& other) override;
  void on_sensor_exit(engine::SceneObject& other) override;

 private:
  void vehicle_hit(bool fast);
  bool slows_for(const engine::SceneObject& other) const;
  static void hide_drawn_parts(engine::SceneObject& figure, std::vector<engine::Ref<engine::Model>>& hidden);
  void set_root_speed(float speed);

  WarnOnce warn_;
  // Down from a counted hit until the get-up ends (real time, like the get-up itself).
  bool down_ = false;
  double down_until_ = 0.0;
};

}  // namespace game
