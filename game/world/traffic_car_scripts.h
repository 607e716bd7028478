#pragma once
// TrafficCarScripts: the obstacle sensor of a traffic car, on a child of the car in front of it. Anything of
// the player's or another traffic car entering halts the car's path mover; leaving sends it on after one
// second of game time. Any halt drops a resume still waiting, so a car never drives into something that
// came in during that second. The sensor also stops and starts every AutoRotate in the scene.
#include "engine/scene/component.h"

namespace pkg {
class PathMover;
}

namespace game {

class TrafficCarScripts : public engine::Component {
  MALLCART_COMPONENT(TrafficCarScripts)
 public:
  static constexpr float kResumeDelay = 1.0f;

  // The tests a collider's object passes to halt the car, in the order they are tried.
  static bool qualifies(const engine::SceneObject& other);

  void on_sensor_enter(engine::SceneObject& other) override;
  void on_sensor_exit(engine::SceneObject& other) override;

 private:
  pkg::PathMover* mover() const;
  bool counts(const engine::SceneObject& other) const;
};

}  // namespace game
