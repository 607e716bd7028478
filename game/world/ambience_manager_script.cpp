/*
 * Turns the entry of a tagged vehicle into a pair of volumes, chosen by comparing this object's
 * name with two configured names.
 */
#include "game/world/ambience_manager_script.h"

#include "engine/audio/sound_emitter.h"

namespace game {

void AmbienceManagerScript::on_sensor_enter(engine::SceneObject& other) {
  if (!other.has_tag("VehiclePlayer")) return;
  if (object().name() == GameObjectInsideAmbienceName) set_volumes(1.0f, 0.3f);
  if (object().name() == GameObjectOutsideAmbienceName) set_volumes(0.0f, 0.7f);
}

void AmbienceManagerScript::set_volumes(float ambience, float music) {
  if (!AmbienceMall || !GamePlayBGAudioSource)
    warn_(*this, "sources", "AmbienceManagerScript: " + object().path() + " lacks an audio source");
  // Each source is set on its own, so a missing one does not hold back the other.
  if (AmbienceMall) AmbienceMall->set_volume(ambience);
  if (GamePlayBGAudioSource) GamePlayBGAudioSource->set_volume(music);
}

}  // namespace game
