#pragma once
// Marks where the player hears from (usually the camera). Also the home of the listener-level volume and
// mute that sound controls set; those live in the World's AudioSystem, so they need no listener object.
#include "engine/scene/component.h"

namespace engine {

class SoundListener : public Component {
  MALLCART_COMPONENT(SoundListener)

 public:
  void on_enable() override;
  void on_disable() override;

  // 0..1 (clamped). Without an AudioSystem in the world these do nothing and read 1 / false.
  static void set_volume(World& world, float volume);
  static float volume(const World& world);
  static void set_mute(World& world, bool mute);
  static bool muted(const World& world);
};

}  // namespace engine
