#pragma once
// AudioManager: the sound controls of a screen: mute, unmute and a volume slider acting on every audio source
// of the scene gathered on the first frame (only when a slider is set).
#include <vector>

#include "engine/scene/component.h"

namespace engine {
class SoundEmitter;
class Slider;
}  // namespace engine

namespace game {

class AudioManager : public engine::Component {
  MALLCART_COMPONENT(AudioManager)
 public:
  static inline engine::Ref<AudioManager> instance;

  std::vector<engine::Ref<engine::SoundEmitter>> AllAudioSourcesInScene;
  engine::Ref<engine::Slider> VolumeSlider;

  void on_create() override;
  void on_first_frame() override;
  void Mute();
  void NotMute();
  void volumeLowHigh();
};

}  // namespace game
