#pragma once
// AmbienceManagerScript: one component type for both the mall entrance and exit triggers, told apart by the
// trigger object's name. Driving in brings the mall ambience up and the gameplay music down; driving out
// does the reverse.
#include <string>

#include "engine/scene/component.h"
#include "game/world/world_parts.h"

namespace engine {
class SoundEmitter;
}

namespace game {

class AmbienceManagerScript : public engine::Component {
  MALLCART_COMPONENT(AmbienceManagerScript)
 public:
  std::string GameObjectInsideAmbienceName;
  std::string GameObjectOutsideAmbienceName;
  engine::Ref<engine::SceneObject> AmbienceMallSoundObject;
  std::string AmbienceMallAudioClip;
  engine::Ref<engine::SoundEmitter> AmbienceMall;
  engine::Ref<engine::SoundEmitter> GamePlayBGAudioSource;

  void on_sensor_enter(engine::SceneObject& other) override;

 private:
  void set_volumes(float ambience, float music);
  WarnOnce warn_;
};

}  // namespace game
